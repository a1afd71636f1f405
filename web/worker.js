// The worker that holds the search core and the word list, off the page's
// main thread: it takes the page's messages (protocol.js has them) and
// runs each in turn. The list is read once and held in the core's memory;
// searches run there.
//
// Timings, for the benchmark and for developers, are User Timing measures
// in the worker's own timeline (its clock starts when the worker does):
// "versalo-worker:core" (to the core compiled), "versalo-worker:list" (from
// a list asked for to the list held), of it "versalo-worker:list-hold" (the
// core finding its lines), "versalo-worker:search" (the core's part of each
// search) and "versalo-worker:index".
import { FROM_WORKER, TO_WORKER } from "./protocol.js";
import { downloaded } from "./worker_download.js";
import { notQuiet, setList } from "./worker_list.js";
import { inTurn } from "./worker_queue.js";
import { forgetResults, rows, search, stopped, wholeText } from "./worker_search.js";

// A search that a newer one has superseded by the time its turn comes is
// skipped, and one that is running stops at its next slice.
let latestSearch = null;
const isLatest = (id) => () => id === latestSearch;

onmessage = ({ data }) => {
  if (data.type === TO_WORKER.download) return downloaded(data);
  notQuiet();
  let job;
  if (data.type === TO_WORKER.list) {
    job = () => setList(data, forgetResults);
  } else if (data.type === TO_WORKER.rows) {
    job = () => rows(data);
  } else if (data.type === TO_WORKER.text) {
    job = () => wholeText(data);
  } else if (data.type === TO_WORKER.search) {
    latestSearch = data.id;
    const latest = isLatest(data.id);
    job = () => (latest() ? search(data, latest) : stopped(data.id));
  } else {
    return;
  }
  // A failure (the core could not load, say) is told, and the queue goes on.
  inTurn(job).catch((error) => postMessage({ type: FROM_WORKER.error, id: data.id, message: String(error) }));
};
