// The worker's protocol (web/protocol.js) against the core as the site
// ships it: each status the protocol names is the code the core returns for
// that case, each order the code the core takes for it, and the core's
// text reads as the protocol says it travels. Drifting apart, the worker
// would tell the page one thing for another.
//   VERSALO_SITE=build/wasm/site node --test protocol.test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { ORDERS, STATUSES, countsOf, hasMatches, linesOf, numbersOf } from "../../web/protocol.js";

const SITE = process.env.VERSALO_SITE && resolve(process.env.VERSALO_SITE);
const CORE_STATUSES = fileURLToPath(new URL("../../web/versalo_web.h", import.meta.url));

// The core, as the worker starts it: the site's glue, handed the site's
// WebAssembly. Each call is a core of its own, holding no list.
let createVersalo, wasm;
before(async () => {
  ({ default: createVersalo } = await import(join(SITE, "versalo.mjs")));
  wasm = readFileSync(join(SITE, "versalo.wasm"));
});
const newCore = () => createVersalo({
  instantiateWasm(imports, receive) {
    WebAssembly.instantiate(wasm, imports).then(({ instance }) => receive(instance));
    return {};
  },
});

// та, кота, работа, парата, тата, in Windows-1251, one a line.
const LIST = Buffer.from("f2e00aeaeef2e00af0e0e1eef2e00aefe0f0e0f2e00af2e0f2e00a", "hex");
function hold(core, bytes = LIST) {
  const at = core._versalo_list_buffer(bytes.length) >>> 0;
  core.HEAPU8.set(bytes, at);
  assert.equal(core._versalo_list_ready(0), 0);
}
const indexed = (core) => { hold(core); assert.equal(core._versalo_build_index(), 1); };
const search = (core, ending, order = 0) =>
  core.ccall("versalo_search", "number", ["string", "number", "number", "number", "string"], [ending, 1, 0, order, ""]);
const closest = (core, word, order = 0) =>
  core.ccall("versalo_closest_rhymes", "number", ["string", "number", "number", "string"], [word, 0, order, ""]);
const endings = (core, word) => core.ccall("versalo_word_endings", "number", ["string"], [word]);
const text = (core, pointer) => core.UTF8ToString(pointer >>> 0);

// Each status the protocol names: the core's enumerator for it, and the
// calls that end with it, each on a core made ready by its first step.
const CASES = [
  { status: "listed", enumerator: "kListed",
    calls: [[indexed, (core) => search(core, "та")], [hold, (core) => closest(core, "кота")],
            [hold, (core) => endings(core, "кота")]] },
  { status: "list-missing", enumerator: "kListMissing",
    calls: [[() => {}, (core) => search(core, "та")], [() => {}, (core) => closest(core, "кота")],
            [() => {}, (core) => endings(core, "кота")], [hold, (core) => core._versalo_search_step(1 << 20)]] },
  { status: "too-short", enumerator: "kTooShort",
    calls: [[hold, (core) => search(core, "т")], [hold, (core) => closest(core, "а")], [hold, (core) => endings(core, "")]] },
  { status: "not-cp1251", enumerator: "kNotCp1251",
    calls: [[hold, (core) => search(core, "та中")], [hold, (core) => closest(core, "€€中")],
            [hold, (core) => endings(core, "中та")]] },
  // Only a list of more than 4,294,967,295 lines is held in part: past the
  // memory a browser gives. Its code is held against the core's header
  // alone.
  { status: "cut-short", enumerator: "kListCutShort", calls: [] },
  { status: "running", enumerator: "kRunning", calls: [[hold, (core) => search(core, "та")]] },
  // Memory runs out past the 4 GiB a browser gives: held against the core's
  // header here, and made to run out in the core's own tests.
  { status: "no-memory", enumerator: "kNoMemory", calls: [] },
];

test("each status the protocol names is the code the core returns for it", async () => {
  for (const { status, calls } of CASES) {
    for (const [ready, call] of calls) {
      const core = await newCore();
      ready(core);
      assert.equal(STATUSES[call(core)], status, `${status}: ${call}`);
    }
  }
});

test("the statuses are the core's, every one, at the core's codes", () => {
  const [, body] = /enum Status : int \{([^}]*)\}/.exec(readFileSync(CORE_STATUSES, "utf8"));
  const codes = new Map([...body.matchAll(/(k\w+) = (\d+)/g)].map(([, name, code]) => [name, Number(code)]));
  assert.deepEqual([...codes.keys()].sort(), CASES.map(({ enumerator }) => enumerator).sort());
  assert.equal(STATUSES.length, codes.size);
  for (const { status, enumerator } of CASES) assert.equal(STATUSES[codes.get(enumerator)], status, enumerator);
});

test("a scan runs until it ends with a status that comes with matches", async () => {
  const core = await newCore();
  hold(core);
  let status = STATUSES[search(core, "та")];
  while (status === "running") status = STATUSES[core._versalo_search_step(4)];
  assert.equal(status, "listed");
  assert.ok(hasMatches(status));
  assert.equal(core._versalo_result_count(), 5);
});

test("each order the protocol names is the order the core lists for its code", async () => {
  const core = await newCore();
  indexed(core);
  const listed = {
    file: ["та", "кота", "работа", "парата", "тата"],
    reverse: ["та", "парата", "тата", "работа", "кота"], // by the words written backwards
    syllables: ["та", "кота", "тата", "работа", "парата"],
  };
  assert.deepEqual([...ORDERS].sort(), Object.keys(listed).sort());
  for (const order of ORDERS) {
    assert.equal(STATUSES[search(core, "та", ORDERS.indexOf(order))], "listed");
    assert.deepEqual(linesOf(text(core, core._versalo_rows(0, 100, 0))), listed[order], order);
  }
});

test("rows, counts, groups and counts by syllables read as the protocol says they travel", async () => {
  const core = await newCore();
  indexed(core);
  assert.equal(STATUSES[endings(core, "работа")], "listed");
  // та, ота, бота, абота, работа: each as the word's last letters.
  assert.deepEqual(countsOf(text(core, core._versalo_text())), [[2, 5], [3, 2], [4, 1], [5, 1], [6, 1]]);
  assert.equal(STATUSES[closest(core, "работа")], "listed");
  const groups = countsOf(text(core, core._versalo_rhyme_groups()));
  assert.deepEqual(groups, [[3, 1], [2, 3]]); // ота, та
  const rows = linesOf(text(core, core._versalo_rows(0, 100, 0)));
  assert.deepEqual(rows, ["кота", "та", "парата", "тата"]);
  assert.equal(groups.reduce((sum, [, count]) => sum + count, 0), core._versalo_result_count());
  assert.deepEqual(countsOf(text(core, core._versalo_by_syllables())), [[1, 1], [2, 2], [3, 1]]);
  // Rows of at most 4 characters: the ends of the longer lines, which the
  // rows cut tell, counted from the first row asked for.
  assert.deepEqual(linesOf(text(core, core._versalo_rows(1, 100, 4))), ["та", "рата", "тата"]);
  assert.deepEqual(numbersOf(text(core, core._versalo_rows_cut())), [1]);
  assert.deepEqual(linesOf(text(core, core._versalo_rows(0, 100, 6))), rows);
  assert.deepEqual(numbersOf(text(core, core._versalo_rows_cut())), []);
  // No matches: no rows, and no counts.
  assert.equal(STATUSES[search(core, "щщ")], "listed");
  assert.deepEqual(linesOf(text(core, core._versalo_rows(0, 100, 0))), []);
  assert.equal(core._versalo_result_count(), 0);
});
