// The selected entries copied (the button, or Ctrl+C in the list), and the
// results saved as a text file; the entries not in the page whole come from
// the worker, as a Blob that the page hands on without reading it, so that
// a line of any length costs the page's thread nothing.
import { wholeText } from "./core_client.js";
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

// The selected entries' text, one per line, from the worker: a Blob, or
// null when newer results came meanwhile.
async function selectedBlob() {
  const { selected } = state.selection;
  const first = selected.indexOf(1), last = selected.lastIndexOf(1);
  const lines = await wholeText(first, selected.slice(first, last + 1));
  return lines && lines.slice(0, Math.max(0, lines.size - 1)); // no LF after the last
}

const copied = () => update({ copied: state.selection.count });
watch(["copied"], () => {
  copiedText.textContent = state.copied === null ? "" : copiedCount(state.copied);
});

async function copyToClipboard() {
  try {
    const now = selectedNow();
    if (now !== null) {
      await navigator.clipboard.writeText(now);
    } else {
      // Read as text only here, for the clipboard (a ClipboardItem of the
      // Blob held Chromium's page thread longer still).
      const blob = await selectedBlob();
      if (blob === null) return;
      await navigator.clipboard.writeText(await blob.text());
    }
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
  const lines = results.count === 0 ? new Blob() : await wholeText(0, new Uint8Array(results.count).fill(1));
  if (lines === null) return; // newer results came meanwhile
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([lines], { type: "text/plain;charset=utf-8" }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
});
