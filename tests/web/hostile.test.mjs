// The page against hostile and huge input, in Debian's Chromium (or, with
// VERSALO_BROWSER=firefox, in Debian's firefox-esr): downloads of the list
// that cannot be read or unpack into gigabytes, a line of 50 MB, a word of
// 10,000 letters, long addresses, control characters, a byte order mark.
//   VERSALO_SITE=build/wasm/site VERSALO_FIND=build/native/versalo-find node --test hostile.test.mjs
import assert from "node:assert/strict";
import { cpSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { get } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { browserName, drawn, entries, lastDrawn, listIn, newPagesMemory, pageProcesses, serve, setEnding,
         shownCount, typeEnding, useList } from "../../tools/browser.mjs";
import { BROKEN_DOWNLOADS, cp1251, longLineList } from "../../tools/hostile_lists.mjs";
import { SITE, find, ownList as ownListIn, pageSession, text, workFolder } from "./page_support.mjs";

const work = workFolder();
const ownList = (name, bytes) => ownListIn(work, name, bytes);
const chromiumOnly = (why) => browserName !== "chromium" && `Chromium only: ${why}`;
const MB = 1 << 20;

let server, browser, page;
const { bulgarian } = pageSession(work, (session) => ({ server, browser, page } = session));

describe("a download of the list that cannot be read", () => {
  const shipped = () => readFileSync(join(SITE, "rym.fc.gz"));
  // A site whose list is `bytes`, served from an address of its own.
  const broken = join(work, "broken-site");
  let site;
  before(async () => {
    cpSync(SITE, broken, { recursive: true });
    site = await serve(broken, "/broken/");
  });
  after(() => site?.close());

  // A first visit, in a profile of its own (no service worker has the
  // list), until the list could not be read.
  async function visit() {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    await tab.goto(site.url);
    await listIn(tab, { timeout: 60000 });
    return { tab, context };
  }
  const notice = (tab) => tab.waitForSelector("#list-failed:not([hidden])");

  for (const [name, bytes] of BROKEN_DOWNLOADS) {
    test(`${name}: the page says the list could not be read, gives its memory back, and takes a list of one's own`,
         async () => {
      writeFileSync(join(broken, "rym.fc.gz"), bytes(shipped()));
      const before = pageProcesses(browser);
      const { tab, context } = await visit();
      await notice(tab);
      assert.match(await text(tab, "#list-failed"), /^Речникът не можа да се зареди.*Опитай отново$/);
      assert.equal(await text(tab, "#message"), "");
      assert.equal(await tab.$eval("#loading", (line) => line.textContent), "");
      // What the core took for it goes with its worker: the tab's processes
      // hold what a tab with a list does, well within the bound, which a
      // count bomb's worker, kept, is past by far.
      let held = newPagesMemory(browser, before);
      for (let wait = 0; wait < 20 && held > 400 * MB; ++wait) {
        await new Promise((resolve) => setTimeout(resolve, 250));
        held = newPagesMemory(browser, before);
      }
      assert.ok(held <= 400 * MB, `${Math.round(held / MB)} MB held after the list failed`);
      // A list of one's own is read and searched, and the notice goes.
      await useList(tab, join(ownList("after", cp1251("котка\nлодка\nмечка\n")), "rym.txt"));
      await typeEnding(tab, "дка");
      assert.deepEqual(await entries(tab), ["лодка"]);
      assert.equal(await tab.$eval("#list-failed", (notice) => notice.hidden), true);
      await context.close();
    });
  }

  test("the button downloads the list again, and it is searched", async () => {
    writeFileSync(join(broken, "rym.fc.gz"), shipped().subarray(0, 1000));
    const { tab, context } = await visit();
    await notice(tab);
    // Searching meanwhile says nothing more than the notice does.
    await setEnding(tab, "ище");
    await tab.keyboard.press("Enter");
    assert.equal(await text(tab, "#message"), "");
    cpSync(join(SITE, "rym.fc.gz"), join(broken, "rym.fc.gz"));
    const before = await shownCount(tab);
    await tab.click("#retry");
    // The search asked for before is made on the list once it is in.
    await drawn(tab, "ище", before);
    assert.deepEqual(await entries(tab), find(bulgarian, "ище"));
    assert.equal(await tab.$eval("#list-failed", (notice) => notice.hidden), true);
    await context.close();
  });
});

describe("a line of 50 MB", () => {
  const LONG = 50e6;
  let folder;
  before(async () => {
    folder = ownList("long", longLineList(LONG));
    await useList(page, join(folder, "rym.txt"), { timeout: 120000 });
  });
  after(() => rmSync(folder, { recursive: true, force: true }));

  test("is found and drawn as its end, marked cut; the page holds a row's worth of it", async () => {
    await typeEnding(page, "бота");
    assert.equal((await lastDrawn(page)).count, 2);
    const row = await page.$eval("#row-0", (row) => ({ text: row.textContent, cut: row.classList.contains("cut"),
                                                       mark: row.querySelector("mark").textContent }));
    assert.equal(row.cut, true);
    assert.match(row.text, /^…а+бота$/);
    assert.ok(row.text.length <= 200, `a row of ${row.text.length} characters`);
    assert.equal(row.mark, "бота");
    assert.equal(await page.$eval("#row-1", (row) => [row.textContent, row.classList.contains("cut")].join()),
                 "работа,false");
    // The end of the line shows, however narrow the list: the mark is in
    // the list's box.
    const inside = await page.$eval("#row-0 mark", (mark) => {
      const box = mark.getBoundingClientRect(), list = document.querySelector("#results").getBoundingClientRect();
      return box.right <= list.right + 1 && box.left >= list.left - 1;
    });
    assert.ok(inside);
    // All the text the list holds is a few rows' worth.
    assert.ok((await text(page, "#results")).length < 1000);
  });

  test("is saved whole", async () => {
    const saved = await page.evaluate(async () => {
      const make = URL.createObjectURL, click = HTMLAnchorElement.prototype.click;
      const file = await new Promise((resolve) => {
        URL.createObjectURL = (blob) => { resolve(blob); return make.call(URL, blob); };
        HTMLAnchorElement.prototype.click = () => {};
        document.querySelector("#save").click();
      }).finally(() => { URL.createObjectURL = make; HTMLAnchorElement.prototype.click = click; });
      const whole = await file.text();
      return { size: whole.length, start: whole.slice(0, 3), end: whole.slice(-20) };
    });
    assert.deepEqual(saved, { size: LONG + 4 + 1 + 7, start: "ааа", end: `${"а".repeat(20)}бота\nработа\n`.slice(-20) });
  });

  test("is copied whole", { skip: chromiumOnly("the clipboard's permission is granted through DevTools") },
       async () => {
    await browser.defaultBrowserContext().overridePermissions(new URL(server.url).origin,
      ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    await page.evaluate(() => navigator.clipboard.writeText(""));
    await page.click("#row-0");
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyC");
    await page.keyboard.up("Control");
    await page.waitForFunction(() => document.querySelector("#copied").textContent !== "", { timeout: 60000 });
    const copied = await page.evaluate(async () => {
      const whole = await navigator.clipboard.readText();
      return { size: whole.length, start: whole.slice(0, 3), end: whole.slice(-6) };
    });
    assert.deepEqual(copied, { size: LONG + 4, start: "ааа", end: "аабота" });
  });
});

describe("a word of 10,000 letters", () => {
  const WORD = "а".repeat(10000);
  // Buttons and headings: the texts the page drew for the word.
  const drawnTexts = (tab) => tab.evaluate(() => ({
    buttons: [...document.querySelectorAll("#endings button")].map((button) => button.textContent),
    headings: [...document.querySelectorAll("#results .row.heading")].map((row) => row.textContent),
    count: document.querySelector("#count").textContent,
  }));

  test("on the Bulgarian list: searched, bounded buttons, and left out of the address", async () => {
    await useList(page, join(bulgarian, "rym.txt"));
    if (!(await page.$eval("#word", (box) => box.checked))) await page.click("#word");
    const before = await shownCount(page);
    await setEnding(page, WORD, { input: true });
    await drawn(page, WORD, before);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => location.search === "?word=1");
    const shown = await drawnTexts(page);
    for (const button of shown.buttons) assert.ok(button.length < 60, button);
    assert.ok(shown.count.length < 60, shown.count);
  });

  test("whose every ending has lines: a bounded button each, and the last searches the whole word", async () => {
    // The new list searches the word the box holds again, as typing does.
    const before = await shownCount(page);
    await useList(page, join(ownList("word", cp1251(`${WORD}\n${"а".repeat(5000)}\nба\n`)), "rym.txt"));
    await drawn(page, WORD, before);
    // The endings come after the results, in a message of their own: until
    // then the buttons are the Bulgarian list's.
    await page.waitForFunction(() => document.querySelectorAll("#endings button").length > 3);
    const shown = await drawnTexts(page);
    // The shortest endings and the longest, not all 9,999.
    assert.equal(shown.buttons.length, 48);
    assert.equal(shown.buttons[0], "-аа: 2");
    assert.equal(shown.buttons.at(-1), `-…${"а".repeat(40)}: 1`);
    assert.deepEqual(shown.headings, [`-…${"а".repeat(40)} · 1`]); // the line of 5,000
    assert.ok(shown.count.length < 40, shown.count);
    const searched = await shownCount(page);
    await page.click("#endings li:last-child button");
    await drawn(page, WORD, searched);
    assert.equal(await page.$eval("#ending", (box) => box.value), WORD);
    assert.equal((await lastDrawn(page)).count, 1);
    assert.equal(await page.$eval("#word", (box) => box.checked), false); // an ending, not a word
  });
});

describe("the address", () => {
  // The answer of the page's server to `address` as a browser asks for it.
  const status = (address) => new Promise((resolve, reject) => {
    get(address, { headers: { "user-agent": "Mozilla/5.0 (X11; Linux x86_64)", accept: "text/html,*/*;q=0.8",
                              "accept-language": "bg-BG,bg;q=0.9", "accept-encoding": "gzip" } }, (answer) => {
      answer.resume();
      resolve(answer.statusCode);
    }).on("error", reject);
  });

  test("the page writes none its server refuses; a longer ending is searched, and left out", async () => {
    await useList(page, join(bulgarian, "rym.txt"));
    const cases = [["ъ".repeat(512), true], ["😀".repeat(512), true], ["ъ".repeat(513), false],
                   ["ъ".repeat(3000), false]];
    for (const [ending, held] of cases) {
      const before = await shownCount(page);
      await setEnding(page, ending, { input: true });
      if (!ending.startsWith("😀")) await drawn(page, ending, before);
      await page.keyboard.press("Enter");
      await page.waitForFunction((q) => new URLSearchParams(location.search).get("q") === q, {}, held ? ending : null);
      const address = await page.evaluate(() => location.href);
      assert.equal(await status(address), 200, `${address.length} characters`);
    }
  });
});

describe("control characters", () => {
  before(() => useList(page, join(bulgarian, "rym.txt")));

  test("in the address are taken out, as they are everywhere", async () => {
    for (const [query, ending] of [["?q=та%00ище", "таище"], ["?q=та%0A", "та"], ["?q=%1B%09и%0D%0Aще%7F", "ище"]]) {
      const tab = await browser.newPage();
      await tab.goto(server.url + query);
      await drawn(tab, ending, 0);
      assert.equal(await tab.$eval("#ending", (box) => box.value), ending, query);
      assert.equal((await lastDrawn(tab)).count, find(bulgarian, ending).length, query);
      await tab.waitForFunction((ending) => new URLSearchParams(location.search).get("q") === ending, {}, ending);
      await tab.waitForFunction(() => /^Намерени: [\d\s]+$/.test(document.querySelector("#count").textContent));
      await tab.close();
    }
  });

  test("typed or pasted are taken out of the box, the search, the mark and the count line", async () => {
    const before = await shownCount(page);
    await setEnding(page, "и\u0000щ\tе\u001b", { input: true });
    await drawn(page, "ище", before);
    assert.equal(await page.$eval("#ending", (box) => box.value), "ище");
    assert.deepEqual(await entries(page), find(bulgarian, "ище"));
    const marks = await page.$$eval("#results mark", (all) => all.map((mark) => mark.textContent));
    assert.ok(marks.length > 0 && marks.every((mark) => mark === "ище"), marks.join());
    await page.waitForFunction(() => document.querySelector("#count").textContent === "Намерени: 111");
  });
});

describe("a list of one's own in UTF-8 with a byte order mark", () => {
  test("is read as without it, in Windows-1251, whatever its line ends", async () => {
    const lines = "котка\r\nлодка\rка\nмечка\r\n";
    await useList(page, join(ownList("bom", Buffer.from(`\uFEFF${lines}`, "utf8")), "rym.txt"));
    assert.equal(await text(page, "#list-name"), "Речник: rym.txt (UTF-8)");
    await typeEnding(page, "ка");
    const expected = find(ownList("no-bom", cp1251(lines)), "ка");
    assert.equal(expected[0], "котка");
    assert.deepEqual(await entries(page), expected);
    // Letters, as Windows-1251 has them: the syllables are counted.
    assert.match(await text(page, "#syllables"), /сричк/);
  });
});
