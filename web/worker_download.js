// The worker's downloads: the core and the Bulgarian list, which the page
// starts as it starts this worker (worker_start.js) and hands over as
// answers whose bodies come as they download; and the list's unpacking,
// which begins as soon as its download does, while the core compiles.

const downloads = {};
for (const name of ["core", "list"]) {
  downloads[name] = {};
  downloads[name].answer = new Promise((resolve, reject) => Object.assign(downloads[name], { resolve, reject }));
}

// A {type: "download"} message from the page, as an answer.
export function downloaded({ name, failed, status, headers, body, bytes }) {
  const download = downloads[name];
  if (!download) return;
  if (failed !== undefined) download.reject(new Error(`${name}: ${failed}`));
  else download.resolve(new Response(body ?? bytes, { status, headers }));
}

// The core's answer.
export const coreDownload = downloads.core.answer;
coreDownload.catch(() => {}); // told when the core is awaited

// The Bulgarian list, front coded and gzipped, unpacked as it downloads,
// from the moment the download starts: the unpacked pieces wait in
// `pieces` until the core takes them. `done` and `total`: the bytes
// downloaded so far, of how many (0: not said); `heard` is called as more
// come, and whenever a piece, the end or a failure does. Unpacking waits
// while more than WAITING bytes wait (a few bytes of gzip can unpack into
// gigabytes), and `taken()` says the core took them; `cancel()` stops the
// download and the unpacking for good.
const WAITING = 16 << 20;
function unpacking(download) {
  const list = { pieces: [], waiting: 0, ended: false, failed: null, done: 0, total: 0, heard: () => {} };
  let resume = () => {}, cancelled = false, reader = null;
  list.taken = () => {
    list.waiting = 0;
    resume();
  };
  list.cancel = () => {
    cancelled = true;
    reader?.cancel().catch(() => {});
    resume();
  };
  (async () => {
    const response = await download;
    if (!response.ok) throw new Error(`rym.fc.gz: ${response.status}`);
    list.total = Number(response.headers.get("content-length")) || 0;
    const counted = new TransformStream({
      transform(piece, onward) {
        list.done += piece.length;
        list.heard();
        onward.enqueue(piece);
      },
    });
    reader = response.body.pipeThrough(counted).pipeThrough(new DecompressionStream("gzip")).getReader();
    while (!cancelled) {
      if (list.waiting > WAITING) {
        await new Promise((resolve) => { resume = resolve; });
        continue;
      }
      const { value, done } = await reader.read();
      if (done) break;
      list.pieces.push(value);
      list.waiting += value.length;
      list.heard();
    }
    if (cancelled) reader.cancel().catch(() => {});
    list.ended = true;
  })().catch((error) => { list.failed = error; }).finally(() => list.heard());
  return list;
}

// The page's download serves the first Bulgarian list asked for; any later
// one is downloaded again, here.
let shippedList = unpacking(downloads.list.answer);
export function bulgarianList() {
  const list = shippedList ?? unpacking(fetch(new URL("rym.fc.gz", import.meta.url)));
  shippedList = null;
  return list;
}
