// The result list's selection, as a multi-select listbox has it: the keys,
// the mouse and taps move the active entry and change which entries are
// selected, in the page's state; list_draw.js shows it.
import { ROW, atRow, entryCount, headings, list, rowCount, rowOfEntry, scrollToRow, view } from "./list_geometry.js";
import { state, update } from "./state.js";

// Changes the selection, and what was said of copying goes with it. The
// flags change in place (a list may hold millions of entries), by `change`,
// which returns how many are now selected; the change still goes through
// the state.
function select(active, anchor, change = (selected, count) => count) {
  const { selected, count } = state.selection;
  update({ selection: { selected, count: change(selected, count), active, anchor }, copied: null });
}
const only = (i) => (selected) => {
  selected.fill(0);
  selected[i] = 1;
  return 1;
};
const range = (from, to) => (selected) => {
  const [lo, hi] = from < to ? [from, to] : [to, from];
  selected.fill(0);
  selected.fill(1, lo, hi + 1);
  return hi - lo + 1;
};
const toggle = (i) => (selected, count) => {
  selected[i] ^= 1;
  return count + (selected[i] ? 1 : -1);
};
const all = (selected) => selected.fill(1).length;

// Moves the active entry to `i`: selecting only it, extending the selection
// from the anchor to it, or, with `focusOnly`, leaving the selection as it
// is (Ctrl with the keys, as the WAI-ARIA multi-select listbox has it). The
// view scrolls only as far as needed to show it, with its group's heading
// when it is the group's first entry.
function moveTo(i, { extend = false, focusOnly = false } = {}) {
  const count = entryCount();
  if (count === 0) return;
  i = Math.max(0, Math.min(count - 1, i));
  const row = rowOfEntry(i);
  const top = row > 0 && atRow(row - 1).group !== undefined ? row - 1 : row;
  const rows = list.clientHeight / ROW;
  if (top < view.topRow) scrollToRow(top);
  else if (row + 1 > view.topRow + rows) scrollToRow(row + 1 - rows);
  const { anchor } = state.selection;
  if (focusOnly) select(i, anchor);
  else if (extend && anchor >= 0) select(i, anchor, range(anchor, i));
  else select(i, i, only(i));
}

// Entering the list names an entry at once: the active one, or the first
// in view.
list.addEventListener("focus", () => {
  const { active, anchor } = state.selection;
  if (active >= 0 || entryCount() === 0) return;
  let r = Math.ceil(view.topRow);
  if (atRow(r).group !== undefined) ++r;
  select(Math.min(entryCount() - 1, atRow(Math.min(r, rowCount() - 1)).entry ?? 0), anchor);
});

// A finger has no Shift or Ctrl: a tap adds an entry to the selection, or
// takes it out, and a swipe only scrolls (taps are clicks; swipes are not).
let touching = false;
list.addEventListener("pointerdown", (event) => {
  touching = event.pointerType === "touch" || event.pointerType === "pen";
}, { capture: true });
const entryAt = (event) => {
  const row = event.target.closest(".row[data-index]");
  return row ? Number(row.dataset.index) : -1;
};
list.addEventListener("click", (event) => {
  const i = entryAt(event);
  if (touching && i >= 0) select(i, i, toggle(i));
});

list.addEventListener("mousedown", (event) => {
  const i = entryAt(event);
  if (i < 0 || touching) return;
  const { anchor } = state.selection;
  if (event.shiftKey && anchor >= 0) select(i, anchor, range(anchor, i));
  else if (event.ctrlKey || event.metaKey) select(i, i, toggle(i));
  else select(i, i, only(i));
  list.focus();
});

list.addEventListener("keydown", (event) => {
  const { active } = state.selection;
  const count = entryCount();
  const page = Math.max(1, Math.floor(list.clientHeight / ROW) - 1);
  const control = event.ctrlKey || event.metaKey;
  // A page moves by rows on screen; landing on a heading, it takes the
  // group's first entry.
  const byPage = (rows) => {
    if (active < 0) return 0;
    const at = atRow(Math.max(0, Math.min(rowCount() - 1, rowOfEntry(active) + rows)));
    return at.entry ?? headings[at.group] - at.group;
  };
  const moves = { ArrowDown: active + 1, ArrowUp: active - 1, PageDown: byPage(page), PageUp: byPage(-page),
                  Home: 0, End: count - 1 };
  if (event.key in moves) {
    moveTo(active < 0 && event.key.startsWith("Arrow") ? 0 : moves[event.key],
           { extend: event.shiftKey, focusOnly: control && !event.shiftKey });
    event.preventDefault();
  } else if (event.key === " " && count > 0) {
    // Space toggles the active entry, and it becomes the anchor.
    const i = Math.max(0, active);
    select(i, i, toggle(i));
    event.preventDefault();
  } else if (event.code === "KeyA" && control) { // any layout
    select(active, state.selection.anchor, all);
    event.preventDefault();
  }
});
