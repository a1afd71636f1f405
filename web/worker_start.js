// Starts the worker that holds the search core and the word list, and
// downloads both for it. The page takes this module on its own, "async",
// so that it runs as soon as it comes, before the page's other modules
// have come and run. The downloads start here rather than in the worker:
// a worker takes a while to start, and first fetches its own script, on a
// slow network a round trip or more. core_client.js takes the same worker
// from here, and has a new one started in its place when the old one's
// memory is to go. The worker speaks only when spoken to, so nothing it
// says is lost before the page listens.
import { TO_WORKER } from "./protocol.js";

const newWorker = () => new Worker(new URL("worker.js", import.meta.url), { type: "module" });
export let worker = newWorker();

// The downloads start once the page's scripts have run and the frame that
// shows what they drew has been painted, so that on a slow network they do
// not take the bandwidth that the page's own first paints need (a tab out
// of sight paints nothing: there they start as soon as the scripts have
// run). Each download goes to the worker as a {type: "download", name,
// status, headers, body} message as soon as its answer starts: body is the
// answer's stream, handed over, not copied; where a browser cannot hand a
// stream over, the whole answer's bytes follow instead (bytes). A download
// that fails sends {type: "download", name, failed}.
function download(worker, name, file) {
  const failed = (error) => worker.postMessage({ type: TO_WORKER.download, name, failed: String(error) });
  fetch(new URL(file, import.meta.url)).then((response) => {
    const answer = { type: TO_WORKER.download, name, status: response.status,
                     headers: [...response.headers].filter(([key]) => /^content-(type|length)$/.test(key)) };
    try {
      worker.postMessage({ ...answer, body: response.body }, [response.body]);
    } catch {
      response.arrayBuffer().then((bytes) => worker.postMessage({ ...answer, bytes }, [bytes]), failed);
    }
  }, failed);
}

const downloadBoth = (to = worker) => {
  download(to, "core", "versalo.wasm");
  download(to, "list", "rym.fc.gz");
};
const afterPaint = () => {
  if (document.visibilityState === "hidden") downloadBoth();
  else requestAnimationFrame(() => setTimeout(() => downloadBoth()));
};
if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", afterPaint, { once: true });
else afterPaint();

// Ends the worker, and the memory it took with it (a WebAssembly memory
// never shrinks), and starts a new one, with its downloads at once: the
// page is drawn by now. It holds no list until one is asked for; the
// Bulgarian list waits for that, unpacked no further than a few pieces.
export function restartWorker() {
  worker.terminate();
  worker = newWorker();
  downloadBoth();
  return worker;
}
