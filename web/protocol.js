// The worker's protocol: the messages the page and the worker send each
// other, the statuses a search ends with, and how the core's text travels.
// The page's side (core_client.js, worker_start.js) and the worker's side
// (worker*.js) both take them from here; the core's own codes, which
// versalo_web.cpp returns, are pinned to these by a test.
//
// Messages to the worker; every one but "download" has an id that its
// answer carries back:
//   {type: "list", id, file}     file: the user's own list, a File, or null
//                                for the Bulgarian list, which the worker
//                                takes from the page's download
//   {type: "search", id, ending, word, patterns, sound, order, syllables,
//    firstRows, chars}           ending: the text typed; word: it is a
//                                whole word, whose endings and closest
//                                rhymes are asked for; patterns: "?" is
//                                any one letter; sound: rhymes by sound;
//                                order: one of ORDERS; syllables: the
//                                counts kept, [] for all; firstRows: how
//                                many rows come with the results; chars:
//                                the most characters of a line a row
//                                holds, its last (0: whole lines)
//   {type: "rows", id, search, first, count, chars}
//                                the text of results [first, first + count)
//                                of search `search`, chars as a search's
//   {type: "text", id, search, first, selected}
//                                the whole lines of results [first, first +
//                                selected.length) of search `search` whose
//                                flag in `selected` (a Uint8Array) is set,
//                                for copying and saving
//   {type: "download", name, status, headers, body | bytes | failed}
//                                the core ("core") or the Bulgarian list
//                                ("list"), as the page downloaded it
//                                (worker_start.js tells how)
// Messages of any other type are ignored.
//
// Answers:
//   {type: "progress", id, done, total}
//                                bytes of a list read (or downloaded) so far
//   {type: "started", id}        a search begins that may take a while:
//                                one that reads the list in slices, or a
//                                word's, whose rhymes are found in one go
//                                (one the index answers at once says
//                                nothing: the page has a task less before
//                                its result)
//   {type: "list", id, ok, spent, encoding, lines, ms}
//                                ok: false when the list could not be read
//                                (the one before stays); spent: it could
//                                not, and the core's memory grew for it,
//                                which a WebAssembly memory never gives
//                                back: the page drops this worker for a
//                                new one (and has it read the list held
//                                again); encoding:
//                                "windows-1251" or "utf-8"; ms: {core, read,
//                                held}, when the core and the list were in,
//                                and how long holding the list took
//   {type: "index", id, ms, memory}
//                                the list's index is built: searches look
//                                endings up instead of reading every line
//   {type: "error", id, message} the request failed outright
//   {type: "result", id, status, count, text, cut, bySyllables, groups, ms}
//     status: one of STATUSES but "running", or STOPPED when a newer search
//     came first; count: the matches; text: the first firstRows of them,
//     as ROWS; cut: which of those rows hold only their line's end, as
//     NUMBERS; bySyllables: the matches by syllables, before any were left
//     out, as COUNTS (k, and how many have k); groups: for a word, its
//     closest rhymes' groups
//     in the order of the matches, as COUNTS (the ending each group shares
//     with the word, and how many matches it has); ms: how long the core
//     took.
//   {type: "rows", id, search, first, text, cut}
//     text: the rows asked for, as ROWS, cut as a result's; null when
//     search `search` is no longer the latest.
//   {type: "text", id, search, blob}
//     blob: the lines asked for, each followed by LF, as UTF-8 in a Blob
//     (made in the worker: a line may be of any length, and the page only
//     hands it on); null when search `search` is no longer the latest.
//   {type: "endings", id, status, endings}
//     before a word's result: status: as a result's; endings: [[length,
//     count], ...], from two letters up, each ending as the word's last
//     `length` characters
//
// Text from the core:
//   ROWS     one line each, each followed by LF
//   COUNTS   one "KEY\tCOUNT" line each, each followed by LF: how many
//            matches or lines have KEY, which is a number of syllables, or
//            an ending of the word searched as the word's last KEY
//            characters (never written out: a long word's endings together
//            would cost the square of its length); only keys that some have
//   NUMBERS  "N,N,...": the rows cut, each counted from the first row

export const TO_WORKER = Object.freeze({ list: "list", search: "search", rows: "rows", text: "text",
                                        download: "download" });
export const FROM_WORKER = Object.freeze({
  progress: "progress", started: "started", list: "list", index: "index", error: "error", result: "result",
  rows: "rows", text: "text", endings: "endings",
});

// What a search ended with, at the code the core returns for it
// (versalo_web.cpp's Status): "listed"; "list-missing", no list is held
// ("rym.txt?"); "too-short", fewer than two letters; "not-cp1251", a
// character Windows-1251 cannot write; "cut-short", only part of the list
// could be held; "running", a scan goes on (the worker's alone: the page
// never sees it); "no-memory", memory ran out on the way, and the results
// before are gone too.
export const STATUSES = Object.freeze(["listed", "list-missing", "too-short", "not-cp1251", "cut-short", "running",
                                       "no-memory"]);
// A search that a newer one replaced before it ended: the worker's, not the
// core's.
export const STOPPED = "stopped";
// Whether a status comes with matches.
export const hasMatches = (status) => status === "listed" || status === "cut-short";

// The orders of the results, at the code the core takes for each.
export const ORDERS = Object.freeze(["file", "reverse", "syllables"]);

// ROWS as an array of lines.
export const linesOf = (text) => (text === "" ? [] : text.slice(0, -1).split("\n"));
// COUNTS as [[key, count], ...].
export const countsOf = (text) => linesOf(text).map((line) => line.split("\t").map(Number));
// NUMBERS as an array of numbers.
export const numbersOf = (text) => (text === "" ? [] : text.split(",").map(Number));
