// The page's side of the worker that holds the search core and the word
// list (protocol.js has the messages): sends it lists, searches and
// requests for rows, and turns its answers into changes of the page's
// state. Answers to requests that newer ones have replaced are dropped.
import { MIN_ENDING, lengthOf } from "./ending.js";
import { FROM_WORKER, STOPPED, TO_WORKER, countsOf, linesOf } from "./protocol.js";
import { noSelection, state, update } from "./state.js";
import { LIST_MISSING, NOT_CP1251, NO_CORE, NO_MEMORY, TOO_SHORT } from "./texts.js";
import { restartWorker, worker } from "./worker_start.js";

const SAID = { "too-short": TOO_SHORT, "not-cp1251": NOT_CP1251, "list-missing": LIST_MISSING,
               "no-memory": NO_MEMORY };
// Rows that come with the results: more than a screen holds. The rest come
// a chunk at a time, as they come into view, so that a search costs what is
// shown, not what is found.
export const CHUNK_ROWS = 256;
// Characters of a line that a row holds at most: its end, where the ending
// is. A longer line is drawn cut (its whole text comes from the worker for
// copying and saving), so that a line of any length costs the page what a
// row shows.
const ROW_CHARS = 120;

let nextId = 1;
// The latest search asked for: its query, and when the key that asked came.
// Answers to older ones are dropped.
let latest = { id: 0, ending: "", word: false, at: 0 };
let searched = null; // what typing last searched, so as not to repeat it
let listRequest = 0; // the latest list handed to the worker
let pending = null; // the list on its way: a File of one's own, or null
let held; // the list the worker holds: a File, null for the Bulgarian list,
          // undefined for none
let listAskedAt = 0;
const waitingText = new Map(); // request id: what waits for its text
const askedChunks = new Set(); // chunks of the results asked for, not yet come
const listIn = []; // what waits for the first list

// Searches the query, as the state holds it. Typing (`typed`) does not
// repeat the search it made last, and says nothing of an ending too short;
// Enter, the button and the address always search. `at`: when the key or
// click came, for the time from it to the results drawn.
export function search({ typed = false, at = performance.now() } = {}) {
  const query = state.query;
  const key = JSON.stringify(query);
  if (lengthOf(query.ending) < MIN_ENDING) {
    if (!typed) update({ message: TOO_SHORT });
    searched = null; // typed again, it searches again
    return;
  }
  if (typed && key === searched) return;
  searched = key;
  latest = { id: nextId++, ending: query.ending, word: query.word, query: key, at };
  // In the page "?" is always a pattern: no word of a list holds one.
  worker.postMessage({ type: TO_WORKER.search, id: latest.id, ending: query.ending, word: query.word, patterns: true,
                       sound: query.sound, order: query.order, syllables: query.syllables ?? [],
                       firstRows: CHUNK_ROWS, chars: ROW_CHARS });
}

// Hands a list to the worker: a File is passed, not copied; null is the
// Bulgarian list, which the worker downloads.
export function loadList(file) {
  pending = file;
  listRequest = nextId++;
  update({ list: { ...state.list, progress: [0, 0], failed: false } });
  listAskedAt = performance.now();
  worker.postMessage({ type: TO_WORKER.list, id: listRequest, file });
}

// Resolves once the first list is in (or could not be read).
export const firstListIn = () => new Promise((resolve) => {
  if (state.list.loaded) resolve();
  else listIn.push(resolve);
});

const progress = (done, total) => update({ list: { ...state.list, progress: [done, total] } });

// Asks for the text of a chunk of the results listed; it is drawn once it
// comes.
export function askChunk(chunk) {
  if (askedChunks.has(chunk) || !state.results) return;
  askedChunks.add(chunk);
  worker.postMessage({ type: TO_WORKER.rows, id: nextId++, search: state.results.id, first: chunk * CHUNK_ROWS,
                       count: CHUNK_ROWS, chars: ROW_CHARS });
}

// The whole lines of the entries of the results listed that `selected`
// flags (a Uint8Array, from entry `first` on), from the worker, each
// followed by LF: a UTF-8 Blob, for copying and saving, which the page
// hands on without reading. Null when newer results came meanwhile or the
// worker failed to make it.
export function wholeText(first, selected) {
  const id = nextId++;
  worker.postMessage({ type: TO_WORKER.text, id, search: state.results?.id, first, selected });
  return new Promise((resolve) => waitingText.set(id, resolve));
}

// Hands `blob` to what waits for request `id`'s text, if anything does.
function settled(id, blob) {
  waitingText.get(id)?.(blob);
  waitingText.delete(id);
}

// Says why a search could not be done, when it could not: no list, while
// the notice says why the Bulgarian list is not in, goes unsaid.
function saidInstead(status) {
  const why = status === "list-missing" && state.list.failed ? "" : SAID[status];
  if (why !== undefined) update({ message: why });
  return why !== undefined;
}

const groupsOf = (text) => countsOf(text).map(([length, count]) => ({ length, count }));
// A chunk of rows as it comes: its lines, and which of them are cut.
const chunkOf = (text, cut) => ({ lines: linesOf(text), cut: new Set(cut) });

function listed({ id, status, count, text, cut, bySyllables, groups, ms }) {
  if (saidInstead(status)) return;
  askedChunks.clear();
  update({
    // A list read only in part still shows what was found before the fault.
    message: status === "cut-short" ? LIST_MISSING : "",
    results: { id, ending: latest.ending, length: lengthOf(latest.ending), word: latest.word, query: latest.query,
               count, bySyllables, at: latest.at, coreMs: ms,
               groups: groups === undefined ? [] : groupsOf(groups), chunks: new Map([[0, chunkOf(text, cut)]]) },
    selection: noSelection(count),
    copied: null,
  });
}

function listAnswered({ id, ok, spent, encoding, lines, ms }) {
  performance.measure("versalo:list", { start: listAskedAt, detail: { ok, encoding, lines, ...ms } });
  if (id === listRequest) {
    const own = pending !== null;
    if (ok) held = pending;
    update({ list: { name: ok && own ? pending.name : state.list.name,
                     encoding: ok && own ? encoding : state.list.encoding,
                     progress: null, loaded: true, failed: !ok && !own } });
    // A list of one's own that could not be read leaves the one before,
    // and says so; the Bulgarian list's has a notice of its own.
    if (!ok && own) update({ message: LIST_MISSING });
    // The last search, again, on the new list, unless it was asked for
    // after the list (the worker takes them in order).
    if (ok && latest.id !== 0 && latest.id < id) {
      searched = null;
      search({ typed: true });
    }
    if (spent) startAgain();
  }
  for (const resolve of listIn.splice(0)) resolve();
}

// The worker's memory grew for a list it could not hold: a new worker
// takes its place, and reads again the list it held, if any. What waited
// for the old one gets nothing.
function startAgain() {
  listen(restartWorker());
  for (const resolve of waitingText.values()) resolve(null);
  waitingText.clear();
  askedChunks.clear();
  update({ busy: false });
  if (held !== undefined) loadList(held);
}

const heard = ({ data }) => {
  switch (data.type) {
    case FROM_WORKER.started:
      update({ busy: true });
      break;
    case FROM_WORKER.result:
      if (data.status === STOPPED) performance.mark("versalo:stopped", { detail: { id: data.id } });
      if (data.id === latest.id) update({ busy: false });
      if (data.id === latest.id && data.status !== STOPPED) listed(data);
      break;
    case FROM_WORKER.endings:
      if (data.id === latest.id && !saidInstead(data.status)) {
        update({ endings: { word: latest.ending, endings: data.endings } });
      }
      break;
    case FROM_WORKER.text:
      settled(data.id, data.blob);
      break;
    case FROM_WORKER.rows:
      if (data.search === state.results?.id && data.text !== null) {
        const chunk = data.first / CHUNK_ROWS;
        askedChunks.delete(chunk);
        const chunks = new Map(state.results.chunks).set(chunk, chunkOf(data.text, data.cut));
        update({ results: { ...state.results, chunks } });
      }
      break;
    case FROM_WORKER.progress:
      if (data.id === listRequest && data.total > 0) progress(data.done, data.total);
      break;
    case FROM_WORKER.list:
      listAnswered(data);
      break;
    case FROM_WORKER.index:
      // The list's index is built: searches look endings up from now on.
      performance.measure("versalo:index", { start: performance.now() - data.ms, duration: data.ms,
                                             detail: { memory: data.memory } });
      break;
    case FROM_WORKER.error:
      // The worker's own words are for developers: the console has them.
      // Text asked for and lost to the failure comes as none, as stale text does.
      console.error(data.message);
      settled(data.id, null);
      update({ message: NO_CORE });
      break;
  }
};
const listen = (to) => { to.onmessage = heard; };
listen(worker);
