// The page's own words, as its scripts write them (index.html has the
// rest): what the message line says, and the lines and labels drawn from
// the page's state.
import { SHOWN, lastOf, shortened } from "./ending.js";
import { formatNumber } from "./number_format.js";

// Why a search could not be done, by the worker's status (protocol.js).
export const TOO_SHORT = "Какво от \">1 буква\" не разбрахте?";
export const LIST_MISSING = "rym.txt?";
export const NOT_CP1251 = "Това окончание има знак, който няма място в Windows-1251, кодировката на речника.";
export const NO_CORE = "Търсачката не можа да се зареди в този браузър. Презаредете страницата; ако не помогне, " +
  "опитайте с по-нов браузър.";
export const NO_MEMORY = "Търсенето не се побра в паметта на браузъра.";
export const COPY_FAILED = "Копирането не успя: браузърът не разреши достъп до клипборда.";
// The Bulgarian list's download could not be read (cut, broken, or no
// list at all), and the button that downloads it again.
export const LIST_UNREADABLE = "Речникът не можа да се зареди: изтеглянето му прекъсна или файлът е повреден.";
export const RETRY = "Опитай отново";

// The count line: how many entries are listed, and for which ending when
// the box holds another.
export const found = (count) => `Намерени: ${formatNumber(count)}`;
export const foundFor = (count, ending) => `${found(count)} за „${shortened(ending)}“`;
export const copied = (count) => `Копирани: ${formatNumber(count)}`;
// A box that keeps or leaves out the matches of k syllables.
export const syllables = (k, count) => `${k === 1 ? "1 сричка" : `${formatNumber(k)} срички`}: ${formatNumber(count)}`;
// A word's ending, its last `length` letters, as a button, and what a
// screen reader says of it.
// Only the letters shown are taken from the word: a long word has as many
// endings as letters.
const endingOf = (word, length) => (length > SHOWN ? `…${lastOf(word, SHOWN)}` : lastOf(word, length));
export const ending = (word, length, count) => `-${endingOf(word, length)}: ${formatNumber(count)}`;
export const endingLabel = (word, length, count) => `${endingOf(word, length)}, ${count} думи`;
// A heading row of a word's closest rhymes: the ending its group shares.
export const group = (word, length, count) => `-${endingOf(word, length)} · ${formatNumber(count)}`;
// The loading line, with how far the download is when that is known.
export const loading = (percent) => `Речникът се зарежда…${percent === null ? "" : ` ${percent}%`}`;
// A list of one's own, with the encoding it was read in.
export const listName = (name, encoding) => `Речник: ${name} (${encoding === "utf-8" ? "UTF-8" : "Windows-1251"})`;
// The name of the file the results are saved in.
export const savedAs = (text) => `рими-${shortened(text)}.txt`;
