// The worker's jobs (lists, searches, rows, the index) run in the order
// they came, one at a time: the core holds one list and one set of results.
let queue = Promise.resolve();

// Runs `job` once the jobs before it are done; its promise tells how it
// went, and a failure does not stop the jobs after it.
export function inTurn(job) {
  const done = queue.then(job);
  queue = done.catch(() => {});
  return done;
}
