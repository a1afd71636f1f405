// An ending (or a word) as the page takes it in and shows it. Control
// characters (C0 and DEL: NUL, TAB, LF, CR, ESC...) are in no word: they
// are taken out wherever an ending comes in (typed, pasted, from the
// address), so that the box, the search, the marked ending, the count line
// and the address all hold the same text. An ending of any length is
// shown by its last letters.

export const MIN_ENDING = 2;
// Characters of an ending shown at most, where a long one is shown (its
// buttons, headings, the count line, a file's name).
export const SHOWN = 40;

const CONTROLS = /[\u0000-\u001f\u007f]/g;
export const cleanEnding = (text) => text.replace(CONTROLS, "");

// An ending's length in characters: one Windows-1251 byte each.
export const lengthOf = (ending) => [...ending].length;

// The last `n` characters of `text`, in time of `n`, whatever its length.
export function lastOf(text, n) {
  let at = text.length;
  for (let k = 0; k < n && at > 0; ++k) {
    const low = text.charCodeAt(at - 1);
    const pair = low >= 0xdc00 && low <= 0xdfff && at >= 2 && (text.charCodeAt(at - 2) & 0xfc00) === 0xd800;
    at -= pair ? 2 : 1;
  }
  return text.slice(at);
}

// `text`, or, past `most` characters, "…" and its last `most`.
export function shortened(text, most = SHOWN) {
  const end = lastOf(text, most);
  return end.length < text.length ? `…${end}` : text;
}
