// The box's text to the worker and back, written into a line; once the next
// frame is painted, the page's own measure, versalo:drawn, from the key.
const worker = new Worker("echo_worker.js");
const box = document.getElementById("ending"), out = document.getElementById("out");
let at = 0;
box.addEventListener("input", (event) => {
  at = event.timeStamp;
  worker.postMessage(box.value);
});
worker.onmessage = ({ data: ending }) => {
  out.textContent = ending;
  const start = at, readyMs = performance.now() - at;
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => performance.measure("versalo:drawn", { start, detail: { ending, count: 1, coreMs: 0, readyMs } });
    channel.port2.postMessage(null);
  });
};
