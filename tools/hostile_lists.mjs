// Word lists that attack the page, as its tests and its measurements use
// them: downloads of the Bulgarian list that cannot be read (cut, flipped,
// garbage, empty, a size past any memory, gzip bombs that unpack into
// gigabytes of list), and lists of one's own with a line of any length.
import { gzipSync } from "node:zlib";

// Text in Windows-1251, for the Cyrillic letters А to я and ASCII.
export const cp1251 = (text) => Buffer.from([...text].map((c) => {
  const code = c.codePointAt(0);
  return code >= 0x410 && code <= 0x44f ? code - 0x410 + 0xc0 : code;
}));

// A "VFC2" header: flags, and the list's size when given.
function header(size) {
  const bytes = Buffer.alloc(size === undefined ? 5 : 13);
  bytes.write("VFC2");
  bytes[4] = size === undefined ? 1 : 3;
  if (size !== undefined) bytes.writeBigUInt64LE(BigInt(size), 5);
  return bytes;
}
// A line of `length` bytes, then `times` lines that repeat the line before
// whole ("drop 0 bytes"): 2 bytes each, a few of gzip, `length` + 1 of list.
const bomb = (length, times) => Buffer.concat([Buffer.from([0]), Buffer.alloc(length, 0x61), Buffer.from("\n"),
                                               Buffer.alloc(2 * times, Buffer.from([0, 10]))]);
// 3 GB of list from a few kilobytes.
const [LINE, TIMES] = [10000, 300000];

// [name, bytes of rym.fc.gz made from the site's own, `shipped`].
export const BROKEN_DOWNLOADS = [
  ["cut at half", (shipped) => shipped.subarray(0, shipped.length >> 1)],
  ["20 bytes flipped inside the gzip stream", (shipped) => {
    const bytes = Buffer.from(shipped);
    for (let k = 0; k < 20; ++k) bytes[(bytes.length >> 1) + 97 * k] ^= 0xff;
    return bytes;
  }],
  ["valid gzip of garbage", () => gzipSync(Buffer.from(Array.from({ length: 100000 }, (_, k) => (k * 7919) % 251)))],
  ["empty", () => Buffer.alloc(0)],
  ["a header claiming 2^40 bytes, then a few lines",
   () => gzipSync(Buffer.concat([header(2 ** 40), Buffer.from("\0кот\n\0ка\n")]))],
  ["a count bomb with no size", () => gzipSync(Buffer.concat([header(), bomb(LINE, TIMES)]))],
  ["a count bomb with its size", () => gzipSync(Buffer.concat([header((LINE + 1) * (TIMES + 1)), bomb(LINE, TIMES)]))],
];

// A list of one's own whose second line is `length` letters а ending in
// "бота", between кот and работа (Windows-1251).
export const longLineList = (length) =>
  Buffer.concat([cp1251("кот\n"), Buffer.alloc(length, cp1251("а")), cp1251("бота\nработа\n")]);
