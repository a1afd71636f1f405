// The controls above and below the list: the box, the button and the
// options; the counts by syllables and a word's endings, each a control
// that searches; the message, count and loading lines; the list of one's
// own. They are drawn from the page's state, and what the user does with
// them changes the state, searches, and goes into the address.
import { loadList, search } from "./core_client.js";
import { MIN_ENDING, cleanEnding, lastOf, lengthOf } from "./ending.js";
import { searchChanged, searchMade } from "./address.js";
import { state, update, watch } from "./state.js";
import * as texts from "./texts.js";

const $ = (id) => document.getElementById(id);
const form = $("search"), input = $("ending"), orderChoice = $("order"), soundChoice = $("sound");
const wordChoice = $("word"), syllablesBox = $("syllables"), endingsList = $("endings");
const message = $("message"), countText = $("count"), loading = $("loading"), file = $("file");
const listFailed = $("list-failed"), retry = $("retry");

// The query with `changes`, searched as typing searches: the first change
// after a search that was made starts a new entry in the history.
function changeQuery(changes, at) {
  update({ query: { ...state.query, ...changes } });
  searchChanged();
  search({ typed: true, at });
}

// The box's text as an ending: control characters typed or pasted go from
// the box too, the caret staying where it was among the rest.
function boxEnding() {
  const ending = cleanEnding(input.value);
  if (ending !== input.value) {
    const caret = cleanEnding(input.value.slice(0, input.selectionStart ?? input.value.length)).length;
    input.value = ending;
    input.setSelectionRange(caret, caret);
  }
  return ending;
}

input.addEventListener("input", (event) => {
  update({ message: "" });
  changeQuery({ ending: boxEnding() }, event.timeStamp);
});
// Enter and the button always search, and make the search one that Back
// comes back to; an ending too short is said, and is no search made.
form.addEventListener("submit", (event) => {
  event.preventDefault();
  const ending = boxEnding();
  update({ query: { ...state.query, ending } });
  if (lengthOf(ending) >= MIN_ENDING) searchMade();
  else searchChanged();
  search({ at: event.timeStamp });
});
orderChoice.addEventListener("change", () => changeQuery({ order: orderChoice.value }));
soundChoice.addEventListener("change", () => changeQuery({ sound: soundChoice.checked }));
wordChoice.addEventListener("change", () => {
  if (!wordChoice.checked) update({ endings: null }); // a word's, no longer asked for
  changeQuery({ word: wordChoice.checked });
});

function drawQuery() {
  const { ending, order, sound, word } = state.query;
  // Only what differs is set: each setting has the browser lay the page
  // out again, and the query changes at every key.
  if (input.value !== ending) input.value = ending;
  if (orderChoice.value !== order) orderChoice.value = order;
  if (soundChoice.checked !== sound) soundChoice.checked = sound;
  if (wordChoice.checked !== word) wordChoice.checked = word;
  const noEndings = !word || state.endings === null;
  if (endingsList.hidden !== noEndings) endingsList.hidden = noEndings;
  drawCountSoon();
}

// How many entries the list shows, and, while the box holds another
// ending, which ending they are for.
function drawCount() {
  clearTimeout(countDue);
  const { results } = state;
  if (!results) {
    countText.textContent = "";
    return;
  }
  countText.textContent = input.value === results.ending ? texts.found(results.count)
    : texts.foundFor(results.count, results.ending);
}

// A change of the query changes the count line only once the new results
// are a while in coming (a large list of one's own): a typist's come
// within a frame or two, and saying at every key that the list is still
// the last ending's would lay the page out once more before the results,
// and have a screen reader read out a count that is about to go.
const COUNT_WAITS_MS = 150;
let countDue = 0;
function drawCountSoon() {
  clearTimeout(countDue);
  countDue = setTimeout(drawCount, COUNT_WAITS_MS);
}

// The matches by syllables, each a box that keeps or leaves out that count:
// one line, which scrolls sideways when it is longer than the screen. The
// boxes there are stay, their counts and text changed, when new results
// come (at every key): the box just toggled keeps the focus, and no new
// elements are made.
const syllableBoxes = syllablesBox.getElementsByTagName("label");
function drawSyllables() {
  const kept = state.query.syllables;
  const counts = state.results?.bySyllables ?? [];
  while (syllableBoxes.length > counts.length) {
    const label = syllableBoxes[syllableBoxes.length - 1];
    if (label.previousSibling) label.previousSibling.remove(); // the " · " before it
    label.remove();
  }
  while (syllableBoxes.length < counts.length) {
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    label.append(box, "");
    if (syllableBoxes.length > 0) syllablesBox.append(" · ");
    syllablesBox.append(label);
  }
  for (const [i, [k, n]] of counts.entries()) {
    const label = syllableBoxes[i], box = label.firstChild;
    box.value = String(k);
    box.checked = kept === null || kept.includes(k);
    label.lastChild.data = texts.syllables(k, n);
  }
}
syllablesBox.addEventListener("change", () => {
  const boxes = [...syllablesBox.querySelectorAll("input")];
  const kept = boxes.filter((box) => box.checked).map((box) => Number(box.value));
  changeQuery({ syllables: kept.length === boxes.length ? null : kept });
});

// A word's endings, each a button that searches it as an ending. A button
// holds its ending's length, and shows its last letters: a long word's
// endings, each written out, would cost the square of its length. Of more
// than MOST_ENDINGS (a long word of a list of one's own that has lines for
// them all), the shortest and the longest show, and "…" between them.
const MOST_ENDINGS = 48;
function drawEndings() {
  endingsList.hidden = !state.query.word || state.endings === null;
  const { word = "", endings = [] } = state.endings ?? {};
  const shown = endings.length <= MOST_ENDINGS ? endings
    : [...endings.slice(0, MOST_ENDINGS / 2), null, ...endings.slice(-MOST_ENDINGS / 2)];
  endingsList.replaceChildren(...shown.map((ending) => {
    const item = document.createElement("li");
    if (ending === null) {
      item.textContent = "…";
      return item;
    }
    const [length, count] = ending;
    const button = document.createElement("button");
    button.type = "button";
    button.value = String(length);
    button.textContent = texts.ending(word, length, count);
    button.setAttribute("aria-label", texts.endingLabel(word, length, count));
    item.appendChild(button);
    return item;
  }));
}
endingsList.addEventListener("click", (event) => {
  const button = event.target.closest("button");
  if (!button) return;
  const ending = lastOf(state.endings.word, Number(button.value));
  update({ query: { ...state.query, ending, word: false }, endings: null, message: "" });
  searchMade();
  search({ at: event.timeStamp });
});

function drawList() {
  const { name, encoding, progress, failed } = state.list;
  if (progress === null) loading.textContent = "";
  else loading.textContent = texts.loading(progress[1] > 0 ? Math.floor((100 * progress[0]) / progress[1]) : null);
  // The Bulgarian list could not be downloaded or read: said until a list
  // is in, with a button that downloads it again.
  if (listFailed.hidden === failed) {
    listFailed.firstChild.data = `${texts.LIST_UNREADABLE} `;
    retry.textContent = texts.RETRY;
    listFailed.hidden = !failed;
  }
  // A list of one's own is named, with the encoding it was read in, once
  // it is in.
  if (name !== null) {
    $("list-name").textContent = texts.listName(name, encoding);
  }
}

watch(["query"], drawQuery);
watch(["results"], () => { drawCount(); drawSyllables(); });
watch(["endings"], drawEndings);
watch(["message"], () => {
  if (message.textContent !== state.message) message.textContent = state.message;
});
watch(["list"], drawList);
retry.addEventListener("click", () => loadList(null));

// A list of the user's own, from the picker or dropped on the page. It is
// read in the browser, by the worker, where it lies, and goes nowhere else.
function useFile(chosen) {
  if (!chosen) return;
  update({ message: "" });
  loadList(chosen);
}
file.addEventListener("change", () => {
  const chosen = file.files[0];
  file.value = ""; // so that choosing the same file again reads it again
  useFile(chosen);
});
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dragging");
  useFile(event.dataTransfer.files[0]);
});
