// Draws the result list: only the rows in view, and the active entry's,
// from the page's state, whenever the results, the selection, the scroll
// position or the list's size change. The entries' text, the selection and
// the active entry live in the state; the rows only show them.
import { CHUNK_ROWS, askChunk } from "./core_client.js";
import { MAX_HEIGHT, ROW, atRow, entryCount, entryCut, entryText, groupOf, list, placeHeadings, rowCount,
         rowOfEntry, rowTop, topRowAt, view } from "./list_geometry.js";
import { state, watch } from "./state.js";
import { group } from "./texts.js";

const spacer = document.getElementById("spacer");
const copyButton = document.getElementById("copy"), saveButton = document.getElementById("save");

let shownId = null; // the search whose rows the list shows
const drawn = new Map(); // row number: its element
// Rows that still show older results: each is drawn again for the new
// results, or goes, the next time the rows are drawn.
let stale = new Set();

// A row element for what row `at` shows. An entry's row is drawn again in
// place for another entry (new results show in the rows there were): its
// element and its mark stay, and only their text and the attributes that
// name the entry change, so that a key does not make the browser build and
// style a screenful of new elements.
function makeRow(at) {
  const row = document.createElement("div");
  row.className = "row";
  if (at.group !== undefined) {
    const { length, count } = state.results.groups[at.group];
    row.classList.add("heading");
    row.id = `group-${at.group}`;
    row.setAttribute("role", "presentation");
    row.textContent = group(state.results.ending, length, count);
    return row;
  }
  row.setAttribute("role", "option");
  const line = document.createElement("span");
  line.className = "line";
  line.append("", document.createElement("mark"));
  row.append(line);
  fillEntryRow(row, at.entry);
  return row;
}

function fillEntryRow(row, entry) {
  const text = entryText(entry);
  row.dataset.index = String(entry);
  row.id = `row-${entry}`;
  // The matched ending stands out, one character a byte of it: the shared
  // ending of its group for closest rhymes. A row of a line's end alone
  // starts with "…", and shows that end however narrow the list.
  const { results } = state;
  const marked = results.word ? results.groups[groupOf(entry)].length : results.length;
  const from = Math.max(0, text.length - marked);
  const cut = entryCut(entry);
  row.classList.toggle("cut", cut);
  const line = row.firstChild;
  line.firstChild.data = (cut ? "…" : "") + text.slice(0, from);
  line.lastChild.textContent = text.slice(from);
}

// Draws the rows in view, and the active entry's, and nothing else: the
// view as the list has it now, unless told.
function drawRows({ scrollTop = list.scrollTop, height = list.clientHeight } = {}) {
  view.scrolled = false;
  if (scrollTop !== view.wantedScrollTop) {
    view.wantedScrollTop = null;
    view.topRow = topRowAt(scrollTop);
  }
  const { selected, active } = state.selection;
  const rows = rowCount();
  const first = Math.max(0, Math.floor(view.topRow) - 5);
  const last = Math.min(rows, Math.ceil(view.topRow + height / ROW) + 5);
  const wanted = new Set();
  for (let r = first; r < last; ++r) wanted.add(r);
  if (active >= 0) wanted.add(rowOfEntry(active));
  for (const [r, row] of drawn) {
    if (!wanted.has(r)) { row.remove(); drawn.delete(r); }
  }
  for (const r of wanted) {
    const at = atRow(r);
    let row = drawn.get(r);
    // A row whose text has not come yet is drawn once it comes; one of
    // older results that stood there goes meanwhile.
    if (at.entry !== undefined && entryText(at.entry) === undefined) {
      if (stale.delete(row)) { row.remove(); drawn.delete(r); }
      askChunk(Math.floor(at.entry / CHUNK_ROWS));
      continue;
    }
    if (stale.delete(row)) {
      if (at.entry !== undefined && row.getAttribute("role") === "option") {
        fillEntryRow(row, at.entry);
      } else {
        row.remove();
        row = null;
      }
    }
    if (!row) {
      row = makeRow(at);
      list.appendChild(row);
      drawn.set(r, row);
    }
    row.style.top = `${rowTop(r)}px`;
    if (at.entry === undefined) continue;
    row.setAttribute("aria-selected", selected[at.entry] ? "true" : "false");
    row.setAttribute("aria-setsize", String(entryCount()));
    row.setAttribute("aria-posinset", String(at.entry + 1));
    row.classList.toggle("active", at.entry === active);
  }
  if (active >= 0) list.setAttribute("aria-activedescendant", `row-${active}`);
  else list.removeAttribute("aria-activedescendant");
}

// Runs `callback` once the next frame has been painted: a task queued from
// that frame's animation callback runs after its paint.
function afterNextPaint(callback) {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = callback;
    channel.port2.postMessage(null);
  });
}

// New results: the rows there were show them, the view is at the top. Once
// the next frame is painted, the time from the key to the results seen is
// measured, with the time from the key to their rows drawn into the page
// (readyMs: the rest is the wait for that frame, and the frame).
function drawResults() {
  const { results } = state;
  if (results?.id === shownId) return drawRows();
  shownId = results?.id ?? null;
  placeHeadings(results?.groups ?? []);
  stale = new Set(drawn.values());
  spacer.style.height = `${Math.min(rowCount() * ROW, MAX_HEIGHT)}px`;
  // Setting the scroll position lays the page out at once: while one
  // types, the view is at the top already, and is left alone.
  if (view.topRow !== 0 || view.scrolled) list.scrollTop = 0;
  view.topRow = 0;
  view.wantedScrollTop = null;
  drawRows({ scrollTop: 0, height: view.height ?? list.clientHeight });
  saveButton.disabled = entryCount() === 0;
  if (!results) return;
  const { ending, word, count, at, coreMs } = results;
  const readyMs = performance.now() - at;
  afterNextPaint(() => performance.measure("versalo:drawn", { start: at,
                                                             detail: { ending, word, count, coreMs, readyMs } }));
}

// New results come with a new selection, drawn with their rows: drawing
// the rows again would lay the page out once more before its frame.
function drawSelection(changed) {
  copyButton.disabled = state.selection.count === 0;
  if (!changed.has("results")) drawRows();
}

watch(["results"], drawResults);
watch(["selection"], drawSelection);
watch(["busy"], () => {
  if (state.busy) list.setAttribute("aria-busy", "true");
  else list.removeAttribute("aria-busy");
});

list.addEventListener("scroll", () => {
  view.scrolled = true;
  requestAnimationFrame(() => drawRows());
}, { passive: true });
new ResizeObserver(() => {
  view.height = list.clientHeight;
  drawRows();
}).observe(list);
