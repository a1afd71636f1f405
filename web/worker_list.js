// The word list in the worker: the Bulgarian list or a file of one's own
// read into the core, which holds it, and the list's index, built once the
// page is quiet.
import { core } from "./worker_core.js";
import { bulgarianList } from "./worker_download.js";
import { FROM_WORKER } from "./protocol.js";
import { inTurn } from "./worker_queue.js";
import { Utf8Check } from "./utf8_check.js";

const CHUNK = 16 << 20; // bytes read at a time from a file of one's own
let heldList = null; // the id of the list the core holds

const progress = (id, done, total) => postMessage({ type: FROM_WORKER.progress, id, done, total });

// The longest Bulgarian list the core takes, whatever its header says: 26
// times the list the site ships (9.7 MB), and, with the line offsets and
// the index the core adds to a list of such words, within about 1 GB of a
// phone's memory. A download that unpacks into more is no list of ours
// (or a broken one), and is refused as it unpacks.
const MOST_LIST_BYTES = 256 << 20;

// The Bulgarian list into the core: each unpacked piece is handed to the
// core's decoder, which writes the list straight into its memory. The
// download stops as soon as the list is found bad.
async function bulgarianListInto(module, id) {
  const list = bulgarianList();
  try {
    // With more than half the download to come (a slow network), the
    // core's code for finding the list's lines and scanning it is readied
    // meanwhile.
    if (list.total > 0 && list.done < list.total / 2) module._versalo_warm_up();
    let told = -1;
    const tell = () => {
      if (list.total > 0 && list.done !== told) progress(id, list.done, list.total);
      told = list.done;
    };
    module._versalo_front_begin(MOST_LIST_BYTES);
    for (;;) {
      tell();
      for (const value of list.pieces.splice(0)) {
        const at = module._versalo_front_piece(value.length) >>> 0;
        if (at === 0 && value.length > 0) throw new Error("no memory for the list");
        module.HEAPU8.set(value, at);
        if (!module._versalo_front_feed(value.length)) throw new Error("rym.fc.gz is no front-coded list we take");
      }
      list.taken();
      if (list.failed) throw list.failed;
      if (list.ended) break;
      await new Promise((resolve) => { list.heard = resolve; });
    }
    if (!module._versalo_front_end()) throw new Error("rym.fc.gz ends part way through");
  } catch (error) {
    list.cancel();
    module._versalo_front_end(); // what was decoded goes
    throw error;
  }
}

// Reads a file into the core's memory, once, piece by piece, finding out
// its encoding on the way and telling how far it got. Throws when the file
// cannot be read (a folder, say), changes meanwhile, or memory runs out.
// Each piece is read with FileReaderSync, which a worker always has: a
// "byob" read of the file's stream can wait forever now and then (Chromium,
// a file chosen after a large search), and the worker with it; a piece read
// at once cannot.
function readInto(module, file, id) {
  const at = module._versalo_list_buffer(file.size) >>> 0;
  if (at === 0 && file.size > 0) throw new Error("no memory for the list");
  const check = new Utf8Check();
  const reader = new FileReaderSync();
  let done = 0, told = 0;
  while (done < file.size) {
    const piece = new Uint8Array(reader.readAsArrayBuffer(file.slice(done, done + CHUNK)));
    if (piece.length === 0) break;
    module.HEAPU8.set(piece, at + done);
    check.feed(piece);
    done += piece.length;
    if (done - told >= CHUNK || done === file.size) {
      progress(id, done, file.size);
      told = done;
    }
  }
  if (done !== file.size) throw new Error("the file shrank while it was read");
  return check.isUtf8();
}

// A {type: "list"} request: the list read and held, and told. `held` is
// called when the core holds it, before the answer goes.
export async function setList({ id, file }, held) {
  const start = performance.now();
  const module = await core;
  const coreAt = performance.now();
  const memory = module.HEAPU8.byteLength;
  let ok = true, utf8 = false;
  try {
    if (file) utf8 = readInto(module, file, id);
    else await bulgarianListInto(module, id);
  } catch (error) {
    // A list that cannot be read leaves the one before in place; with no
    // list at all the search says "rym.txt?", as the program does.
    console.error(error);
    ok = false;
  }
  const readAt = performance.now();
  // Converted to Windows-1251 when it can be: the page still says what the
  // file was.
  if (ok && module._versalo_list_ready(utf8 ? 1 : 0) < 0) ok = false;
  else if (ok) {
    held();
    heldList = id;
  }
  const heldAt = performance.now();
  performance.measure("versalo-worker:list-hold", { start: readAt, end: heldAt });
  performance.measure("versalo-worker:list", { start, end: heldAt });
  const ms = { core: coreAt - start, read: readAt - start, held: heldAt - readAt };
  // Memory the core took for a list it could not hold stays the worker's
  // until the worker goes.
  const spent = !ok && module.HEAPU8.byteLength > memory;
  postMessage({ type: FROM_WORKER.list, id, ok, spent, encoding: utf8 ? "utf-8" : "windows-1251",
                lines: module._versalo_list_lines(), ms });
  if (ok) indexWhenQuiet(id);
}

// Building the index holds the worker for a while, and a search asked for
// meanwhile waits for it; until it is built, searches read every line,
// which takes far less than that. So it is built once the page has asked
// for nothing for QUIET ms: the first searches, typed while the page
// loads, are answered at once, and the index comes when typing pauses.
const QUIET = 500;
let indexDue = null; // {id, timer}: the list whose index waits to be built
function indexWhenQuiet(id) {
  clearTimeout(indexDue?.timer);
  indexDue = {
    id,
    timer: setTimeout(() => {
      indexDue = null;
      inTurn(() => buildIndex(id)).catch(() => {});
    }, QUIET),
  };
}

// The page asked for something: the index waits for quiet again.
export function notQuiet() {
  if (indexDue !== null) indexWhenQuiet(indexDue.id);
}

async function buildIndex(id) {
  if (id !== heldList) return; // a newer list came meanwhile: its own follows
  const module = await core;
  const start = performance.now();
  if (module._versalo_build_index()) {
    const { duration } = performance.measure("versalo-worker:index", { start });
    postMessage({ type: FROM_WORKER.index, id, ms: duration, memory: module._versalo_index_memory() });
  }
}
