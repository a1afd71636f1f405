// Turns a front-coded word list (web/front_code.py writes it; the format is
// in search/front_coding.h) back into the list's own bytes, for the tests
// and the benchmark: the page's worker has the core decode it.
const MAGIC = [0x56, 0x46, 0x43]; // "VFC", then the version: "1" or "2"
const LF = 0x0a;

// `coded`: a Uint8Array. Returns the list as a Uint8Array; throws on bytes
// that are not a front-coded list.
export function frontDecode(coded) {
  if (coded.length < 5 || MAGIC.some((byte, i) => coded[i] !== byte) || (coded[3] !== 0x31 && coded[3] !== 0x32)) {
    throw new Error("not a front-coded list");
  }
  // "VFC1" counts the bytes a line keeps of the line before, in one byte;
  // "VFC2" those it drops of its end, in 7-bit groups, least significant
  // first.
  const keeps = coded[3] === 0x31;
  const flags = coded[4];
  if (flags > 3 || ((flags & 2) !== 0 && coded.length < 13)) throw new Error("not a front-coded list");
  const endsWithLf = (flags & 1) !== 0;
  // The list's size, when it is given.
  let expected = -1;
  let at = 5;
  if ((flags & 2) !== 0) {
    expected = 0;
    for (let i = 7; i >= 0; --i) expected = expected * 256 + coded[5 + i];
    at = 13;
  }
  // Lines are short: byte by byte beats the typed-array calls per line.
  let out = new Uint8Array(Math.max(1024, expected >= 0 ? expected + 1 : coded.length * 8));
  let size = 0;
  let previous = 0; // where the line before starts in `out`
  let previousSize = 0;
  const length = coded.length;
  while (at < length) {
    let shared;
    if (keeps) {
      shared = coded[at++];
    } else {
      let dropped = 0;
      for (let shift = 0, group = 0x80; group & 0x80; shift += 7) {
        if (at === length || shift > 49) throw new Error("not a front-coded list");
        group = coded[at++];
        dropped += (group & 0x7f) * 2 ** shift;
      }
      shared = previousSize - dropped;
    }
    if (shared < 0 || shared > previousSize) throw new Error("not a front-coded list");
    if (size + shared + (length - at) + 1 > out.length) {
      const grown = new Uint8Array(Math.max(out.length * 2, size + shared + (length - at) + 1));
      grown.set(out.subarray(0, size));
      out = grown;
    }
    const start = size;
    for (let i = 0; i < shared; ++i) out[size++] = out[previous + i];
    let byte;
    while (at < length && (byte = coded[at++]) !== LF) out[size++] = byte;
    if (byte !== LF) throw new Error("a front-coded line without its end");
    out[size++] = LF;
    previous = start;
    previousSize = size - 1 - start;
  }
  if (!endsWithLf && size > 0) --size; // the last line had no line feed
  if (expected >= 0 && size !== expected) throw new Error("a front-coded list of another size than it says");
  return out.slice(0, size);
}
