// The selected entries copied (the button, or Ctrl+C in the list), and the
// results saved as a text file; the entries not yet in the page come from
// the worker.
import { rowsOf } from "./core_client.js";
import { entryCut, entryText, list } from "./list_geometry.js";
import { state, update, watch } from "./state.js";
import { COPY_FAILED, copied as copiedCount, savedAs } from "./texts.js";

const copyButton = document.getElementById("copy"), saveButton = document.getElementById("save");
const copiedText = document.getElementById("copied");

// The selected entries' text, one per line: at once when every one has come
// to the page whole, else null.
function selectedNow() {
  const { selected } = state.selection;
  const lines = [];
  for (let i = 0; i < selected.length; ++i) {
    if (!selected[i]) continue;
    const text = entryText(i);
    if (text === undefined || entryCut(i)) return null;
    lines.push(text);
  }
  return lines.join("\n");
}

// The same, from the worker when some have not come.
async function selectedText() {
  const now = selectedNow();
  if (now !== null) return now;
  const { selected } = state.selection;
  const first = selected.indexOf(1), last = selected.lastIndexOf(1);
  const texts = await rowsOf(first, last - first + 1);
  if (texts === null) return "";
  return texts.filter((_, k) => selected[first + k]).join("\n");
}

const copied = () => update({ copied: state.selection.count });
watch(["copied"], () => {
  copiedText.textContent = state.copied === null ? "" : copiedCount(state.copied);
});

async function copyToClipboard() {
  try {
    await navigator.clipboard.writeText(await selectedText());
    update({ message: "" });
    copied();
  } catch (error) {
    update({ message: COPY_FAILED });
  }
}
copyButton.addEventListener("click", copyToClipboard);

// Ctrl+C in the list copies the selected entries, one per line.
document.addEventListener("copy", (event) => {
  if (document.activeElement !== list || state.selection.count === 0) return;
  event.preventDefault();
  const now = selectedNow();
  if (now !== null) {
    event.clipboardData.setData("text/plain", now);
    copied();
  } else {
    copyToClipboard(); // entries still in the worker: written once they come
  }
});

// The results as a UTF-8 text file, one entry a line.
saveButton.addEventListener("click", async () => {
  const { results } = state;
  const name = savedAs(results.ending);
  const texts = results.count === 0 ? [] : await rowsOf(0, results.count);
  if (texts === null) return; // newer results came meanwhile
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([texts.map((text) => `${text}\n`).join("")],
                                           { type: "text/plain;charset=utf-8" }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
});
