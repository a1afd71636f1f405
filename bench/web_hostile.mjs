// The page against hostile and huge input, measured: for each case, in a
// tab of its own, what the page ended with, the peak memory of the tab's
// processes and what they held after (resident, the page's worker
// included), and the longest task of the page's main thread (Chromium's
// long tasks, over 50 ms; "none" when there was none).
//   node bench/web_hostile.mjs build/wasm/site
import { mkdtempSync, readFileSync, rmSync, writeFileSync, cpSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { drawn, launch, listIn, newPagesMemory, pageProcesses, serve, setEnding, shownCount,
         useList, watchLongestTask } from "../tools/browser.mjs";
import { BROKEN_DOWNLOADS, cp1251, longLineList } from "../tools/hostile_lists.mjs";

const SITE = resolve(process.argv[2] ?? "build/wasm/site");
const work = mkdtempSync(join(tmpdir(), "versalo-hostile-"));
const MB = 1 << 20;
const site = join(work, "site");
cpSync(SITE, site, { recursive: true });
const server = await serve(site, "/h/");
const browser = await launch();

// Runs `act` in a fresh profile's tab, sampling the browser's memory.
async function measure(name, act) {
  const before = pageProcesses(browser);
  let peak = 0;
  const sampler = setInterval(() => { peak = Math.max(peak, newPagesMemory(browser, before)); }, 50);
  const context = await browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.evaluateOnNewDocument(watchLongestTask, true);
  const start = Date.now();
  const said = await act(tab);
  const ms = Date.now() - start;
  await new Promise((done) => setTimeout(done, 1000)); // a worker dropped meanwhile goes
  clearInterval(sampler);
  const after = newPagesMemory(browser, before);
  peak = Math.max(peak, after);
  const longest = await tab.evaluate(() => window.longestTask);
  console.log(`${name}: ${said}; ${ms} ms; tab's processes: peak ${Math.round(peak / MB)} MB, ` +
              `after ${Math.round(after / MB)} MB; longest main-thread task ` +
              `${longest > 0 ? `${Math.round(longest)} ms` : "none"}`);
  await context.close();
}

const shipped = readFileSync(join(SITE, "rym.fc.gz"));
const notice = async (tab) => {
  await tab.goto(server.url);
  await listIn(tab, { timeout: 120000 });
  await tab.waitForSelector("#list-failed:not([hidden])", { timeout: 5000 });
  return `"${await tab.$eval("#list-failed", (element) => element.textContent)}"`;
};
await measure("the list the site ships (for comparison)", async (tab) => {
  await tab.goto(server.url);
  await listIn(tab);
  return "the list is in";
});
for (const [name, bytes] of BROKEN_DOWNLOADS) {
  writeFileSync(join(site, "rym.fc.gz"), bytes(shipped));
  await measure(name, notice);
}
writeFileSync(join(site, "rym.fc.gz"), shipped);

// Searches `ending` (a word with `word`) in a list of one's own.
const ownSearch = (bytes, ending, word) => async (tab) => {
  await tab.goto(server.url);
  await listIn(tab);
  writeFileSync(join(work, "rym.txt"), bytes);
  await useList(tab, join(work, "rym.txt"), { timeout: 120000 });
  if (word) await tab.click("#word");
  const before = await shownCount(tab);
  await setEnding(tab, ending, { input: true });
  await drawn(tab, ending, before, { timeout: 120000 });
  return tab.evaluate(() => `${document.querySelector("#count").textContent}, ` +
    `${document.querySelectorAll("#endings button").length} buttons, ` +
    `${document.querySelector("#results").textContent.length} characters in the list`);
};
await measure("a line of 50 MB, бота", ownSearch(longLineList(50e6), "бота", false));
const WORD = "а".repeat(10000);
await measure("a word of 10,000 letters, every ending with lines",
              ownSearch(cp1251(`${WORD}\n${"а".repeat(5000)}\nба\n`), WORD, true));
await measure("a word of 10,000 letters, the Bulgarian list", async (tab) => {
  await tab.goto(server.url);
  await listIn(tab);
  await tab.click("#word");
  const before = await shownCount(tab);
  await setEnding(tab, WORD, { input: true });
  await drawn(tab, WORD, before);
  return tab.evaluate(() => `${document.querySelector("#count").textContent}, ` +
    `${document.querySelectorAll("#endings button").length} buttons`);
});

await browser.close();
await server.close();
rmSync(work, { recursive: true, force: true });
