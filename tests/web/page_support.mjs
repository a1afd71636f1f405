// What the page's browser tests share beyond driving the browser
// (tools/browser.mjs): lists of one's own, text in Windows-1251, what the
// page shows, and versalo-find's answers to hold it against.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before } from "node:test";
import { gunzipSync } from "node:zlib";

import { frontDecode } from "../../web/front_coding.mjs";
import { launch, open, serve } from "../../tools/browser.mjs";

export const SITE = process.env.VERSALO_SITE && resolve(process.env.VERSALO_SITE);
export const FIND = process.env.VERSALO_FIND && resolve(process.env.VERSALO_FIND);

// A folder for one test file's lists and sites, which it removes after.
export const workFolder = () => mkdtempSync(join(tmpdir(), "versalo-web-"));

// The page, for a test file's tests: the site served, a browser, and a tab
// with the page open and its list in, handed to `ready` in the file's
// `before`; and, in `work`, the Bulgarian list as rym.txt in a folder of
// its own, for versalo-find. All of it goes after the file's tests.
export function pageSession(work, ready) {
  const session = { bulgarian: join(work, "bulgarian") };
  before(async () => {
    assert.ok(SITE && FIND, "VERSALO_SITE and VERSALO_FIND name the site and versalo-find");
    mkdirSync(session.bulgarian);
    writeFileSync(join(session.bulgarian, "rym.txt"), frontDecode(gunzipSync(readFileSync(join(SITE, "rym.fc.gz")))));
    session.server = await serve(SITE, "/versalo/");
    session.browser = await launch();
    session.page = await open(session.browser, session.server.url);
    ready(session);
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
    rmSync(work, { recursive: true, force: true });
  });
  return session;
}

// A list of the user's own, as bytes, in a folder of its own under `work`.
export function ownList(work, name, bytes) {
  const folder = mkdtempSync(join(work, `${name}-`));
  writeFileSync(join(folder, "rym.txt"), bytes);
  return folder;
}

// What versalo-find lists for its arguments `args` in a folder's rym.txt,
// in UTF-8; for `ending` alone by find().
export function findIn(folder, args) {
  const out = execFileSync(FIND, args, { cwd: folder, env: { ...process.env, LC_ALL: "C.UTF-8" },
                                         maxBuffer: 1 << 28 }).toString();
  return out === "" ? [] : out.slice(0, -1).split("\n");
}
export const find = (folder, ending) => findIn(folder, ["--", ending]);

export { cp1251 } from "../../tools/hostile_lists.mjs";

export const text = (page, selector) => page.$eval(selector, (element) => element.textContent);
// The rows the list has drawn, by index.
export const rows = (page) => page.$$eval("#results .row", (all) =>
  Object.fromEntries(all.map((row) => [row.dataset.index, row.textContent])));
