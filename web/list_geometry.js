// Where the result list's rows stand: which entry or group heading each row
// shows, the row height, and the scroll position that stands for a row.
// The other list_*.js files draw, select and copy by it.
//
// A word's closest rhymes come in groups, by the ending they share with the
// word, longest first: each group has a heading row before its entries
// ("-лбище · 3"). Heading rows are not entries: the keys skip them, and they
// are never selected, copied or saved. Rows are counted on screen, heading
// rows among them; entries are counted among the entries alone.
import { CHUNK_ROWS } from "./core_client.js";
import { state } from "./state.js";

export const list = document.getElementById("results");

// The row height, which style.css sets (in rem, so it follows the user's
// text size), in px, taken once from a row laid out.
export const ROW = (() => {
  const probe = document.createElement("div");
  probe.className = "row";
  probe.textContent = "x";
  list.appendChild(probe);
  const height = probe.getBoundingClientRect().height || 24;
  probe.remove();
  return height;
})();

// Browsers cap an element's height (Chromium at 33,554,428 px, Firefox
// lower): past this, the spacer stays this tall and a scroll position
// stands for a fraction of the way through the rows.
export const MAX_HEIGHT = 15_000_000;

// Where the groups' heading rows stand: group g's heading is row
// headings[g], and its entries follow it.
export let headings = [];
// Places the headings of `groups` ([{count}], in order; [] for none).
export function placeHeadings(groups) {
  headings = [];
  let entries = 0;
  for (const { count } of groups) {
    headings.push(entries + headings.length);
    entries += count;
  }
}

export const entryCount = () => state.results?.count ?? 0;
export const rowCount = () => entryCount() + headings.length;
// The group of entry i: the last whose first entry is at or before it.
export function groupOf(i) {
  let lo = 0, hi = headings.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (headings[mid] - mid <= i) lo = mid; else hi = mid - 1;
  }
  return lo;
}
export const rowOfEntry = (i) => (headings.length === 0 ? i : i + groupOf(i) + 1);
// What row r shows: {entry: i} or {group: g}.
export function atRow(r) {
  if (headings.length === 0) return { entry: r };
  let lo = 0, hi = headings.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (headings[mid] <= r) lo = mid; else hi = mid - 1;
  }
  return headings[lo] === r ? { group: lo } : { entry: r - lo - 1 };
}
// Entry i's text, once its chunk has come from the worker: the end of its
// line when entryCut(i), else the whole line.
const chunkOf = (i) => state.results?.chunks.get(Math.floor(i / CHUNK_ROWS));
export const entryText = (i) => chunkOf(i)?.lines[i % CHUNK_ROWS];
export const entryCut = (i) => chunkOf(i)?.cut.has(i % CHUNK_ROWS) ?? false;

// The view: its top row, a fraction, and the scroll position a move set,
// for which it stands while the browser keeps its scroll there (it may
// round); whether the list has scrolled since topRow was last taken from
// it, and its height when it was last laid out (list_draw.js keeps it): new
// results are drawn without asking the browser for either, which would
// make it lay the page out at once, and again in the frame once the rows
// are in.
export const view = { topRow: 0, wantedScrollTop: null, scrolled: false, height: null };

// Past the cap, the view's top row, a fraction, runs from 0 to the last row
// that can be at the top as the scroll position runs over its range.
const scaled = () => rowCount() * ROW > MAX_HEIGHT;
const topRows = () => Math.max(1, rowCount() - list.clientHeight / ROW);
const scrollRange = () => Math.max(1, MAX_HEIGHT - list.clientHeight);
export const topRowAt = (scrollTop) => (scaled() ? (scrollTop / scrollRange()) * topRows() : scrollTop / ROW);
const scrollTopFor = (row) => (scaled() ? (row / topRows()) * scrollRange() : row * ROW);
// Where row r's element goes in the list.
export const rowTop = (r) => (scaled() ? list.scrollTop + (r - view.topRow) * ROW : r * ROW);

// Scrolls so that the view starts at row `row` (a fraction).
export function scrollToRow(row) {
  list.scrollTop = scrollTopFor(row);
  view.topRow = row;
  view.wantedScrollTop = list.scrollTop;
}
