// The search core, compiled in the worker as its bytes come in from the
// page's download; where the server does not say that they are
// WebAssembly, from the whole of them. A core that cannot be compiled
// rejects.
import { coreDownload } from "./worker_download.js";

export const core = import("./versalo.mjs").then(({ default: createVersalo }) => new Promise((resolve, reject) => {
  createVersalo({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiateStreaming(coreDownload.then((response) => response.clone()), imports)
        .catch(() => coreDownload.then((response) => response.arrayBuffer())
          .then((bytes) => WebAssembly.instantiate(bytes, imports)))
        .then(({ instance }) => receive(instance), reject);
      return {};
    },
  }).then(resolve, reject);
})).finally(() => performance.measure("versalo-worker:core", { start: 0 }));
