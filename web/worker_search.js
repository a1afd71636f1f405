// Searches in the worker, on the list the core holds: an ending's matches,
// read in slices when the list has no index yet; a word's endings and its
// closest rhymes; and the rows of the latest results, as the page asks for
// them.
import { core } from "./worker_core.js";
import { FROM_WORKER, ORDERS, STATUSES, STOPPED, countsOf, hasMatches, numbersOf } from "./protocol.js";

// Bytes of the list a scan looks at between two looks at the page's
// messages: a few milliseconds' work, so that a newer ending is taken up at
// once.
const SLICE = 8 << 20;
let resultOf = null; // the search whose results the core holds

// The core's results were another list's.
export function forgetResults() {
  resultOf = null;
}

// Lets the messages that came meanwhile be taken, then goes on.
const messagesTaken = () => new Promise((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = resolve;
  channel.port2.postMessage(null);
});

// `text` in the core's memory, as UTF-8 with a closing zero, for a search:
// on its heap, not its stack (as ccall would put it), which a word pasted
// of a few million letters would overrun. Throws when memory runs out.
const encoder = new TextEncoder();
function input(module, text) {
  const bytes = encoder.encode(text);
  const at = module._versalo_input(bytes.length) >>> 0;
  if (at === 0) throw new Error("no memory for the ending");
  module.HEAPU8.set(bytes, at);
  return at;
}

export const stopped = (id) => postMessage({ type: FROM_WORKER.result, id, status: STOPPED });

// A {type: "search"} request. `latest()` tells whether it is still the
// latest search: a running scan stops at its next slice once it is not.
export async function search({ id, ending, word, patterns, sound, order, syllables, firstRows, chars }, latest) {
  const module = await core;
  const start = performance.now();
  const options = [sound ? 1 : 0, Math.max(0, ORDERS.indexOf(order)), (syllables ?? []).join(",")];
  if (word) {
    postMessage({ type: FROM_WORKER.started, id });
    const status = wordEndings(module, id, ending);
    if (status !== "listed") return answer(id, start, { status, count: 0, text: "", bySyllables: [] });
    const found = STATUSES[module.ccall("versalo_closest_rhymes", "number",
                                        ["number", "number", "number", "string"], [input(module, ending), ...options])];
    const groups = module.UTF8ToString(module._versalo_rhyme_groups() >>> 0);
    return answer(id, start, { ...results(module, id, found, firstRows, chars), groups });
  }
  let status = STATUSES[module.ccall("versalo_search", "number",
                                     ["number", "number", "number", "number", "string"],
                                     [input(module, ending), patterns ? 1 : 0, ...options])];
  if (status === "running") postMessage({ type: FROM_WORKER.started, id });
  while (status === "running") {
    await messagesTaken();
    if (!latest()) return stopped(id);
    status = STATUSES[module._versalo_search_step(SLICE)];
  }
  answer(id, start, results(module, id, status, firstRows, chars));
}

// Rows [first, first + count) of the results the core holds, each of at
// most `chars` characters (0: whole): {text, cut}, as ROWS and the rows cut.
function rowsText(module, first, count, chars) {
  const text = module.UTF8ToString(module._versalo_rows(first, count, chars) >>> 0);
  return { text, cut: numbersOf(module.UTF8ToString(module._versalo_rows_cut() >>> 0)) };
}

// What a search found, with its first rows, for its "result".
function results(module, id, status, firstRows, chars) {
  let rows = { text: "", cut: [] }, count = 0, bySyllables = [];
  if (hasMatches(status)) {
    resultOf = id;
    count = module._versalo_result_count();
    rows = rowsText(module, 0, firstRows, chars);
    bySyllables = countsOf(module.UTF8ToString(module._versalo_by_syllables() >>> 0));
  }
  return { status, count, ...rows, bySyllables };
}

// Sends a search's result, with the time the core took since `start`.
function answer(id, start, found) {
  if (found.status === "no-memory") resultOf = null; // the core let its results go
  const { duration } = performance.measure("versalo-worker:search", { start });
  postMessage({ type: FROM_WORKER.result, id, ...found, ms: duration });
}

// Tells a word's endings with their counts; returns the status.
function wordEndings(module, id, word) {
  const status = STATUSES[module._versalo_word_endings(input(module, word))];
  const endings = status !== "listed" ? [] : countsOf(module.UTF8ToString(module._versalo_text() >>> 0));
  postMessage({ type: FROM_WORKER.endings, id, status, endings });
  return status;
}

// A {type: "rows"} request.
export async function rows({ id, search: of, first, count, chars }) {
  const module = await core;
  const { text, cut } = of === resultOf ? rowsText(module, first, count, chars) : { text: null, cut: [] };
  postMessage({ type: FROM_WORKER.rows, id, search: of, first, text, cut });
}

// A {type: "text"} request: the selected lines, whole, as a UTF-8 Blob made
// from the core's bytes, each line followed by LF.
export async function wholeText({ id, search: of, first, selected }) {
  const module = await core;
  let blob = null;
  if (of === resultOf) {
    const at = module._versalo_rows(first, selected.length, 0) >>> 0;
    const bytes = module.HEAPU8.subarray(at, module.HEAPU8.indexOf(0, at));
    const parts = [];
    for (let from = 0, k = 0; from < bytes.length; ++k) {
      const end = bytes.indexOf(10, from) + 1;
      if (selected[k]) parts.push(bytes.subarray(from, end));
      from = end;
    }
    blob = new Blob(parts);
  }
  postMessage({ type: FROM_WORKER.text, id, search: of, blob });
}
