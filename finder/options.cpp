// Reading versalo-find's command line.
#include "finder/options.h"

#include <getopt.h>

#include <cstring>
#include <utility>

#include "finder/list_encoding.h"
#include "search/letters.h"

namespace versalo {

// The help text for versalo-find; the option names it lists are those of kOptions below, and an
// unknown option's message points to the '--' form it describes.
const char kUsage[] =
    "Usage: versalo-find [OPTION]... [--] ENDING [LIST]\n"
    "Lists, in file order, every line of LIST (rym.txt in the current folder\n"
    "when none is given) that ends with exactly ENDING (at least 2 letters).\n"
    "\n"
    "LIST is read as UTF-8 when it starts with a byte order mark, or when the\n"
    "64 KiB from its first byte beyond ASCII (looked for in its first MiB) are\n"
    "valid UTF-8; else as Windows-1251. Every rule counts letters: a byte in\n"
    "Windows-1251, a character in UTF-8.\n"
    "The ending is converted from the locale's text to the list's and each line\n"
    "back, in a UTF-8 or Windows-1251 (CP1251) locale; in any other (C) bytes\n"
    "pass through unchanged.\n"
    "\n"
    "Options:\n"
    "  --order=ORDER      list the lines in this order: file (the default);\n"
    "                     reverse, by the letters read from the end of the line,\n"
    "                     so that the longest shared endings stand together;\n"
    "                     syllables, by syllable count, then in file order\n"
    "  --syllables=LIST   keep only lines of these syllable counts (one per vowel\n"
    "                     letter: а е и о у ъ ю я), e.g. 2 or 1,3-4\n"
    "  --sound            rhymes by sound: the voiced and voiceless consonants of\n"
    "                     the ending's final run (б/п, в/ф, г/к, д/т, ж/ш, з/с)\n"
    "                     also match their pairs, as 'град' sounds like 'брат'\n"
    "  -p, --pattern      '?' in ENDING stands for any one letter\n"
    "  --word             ENDING is a whole word: list its endings from 2 letters\n"
    "                     up, each with how many lines end so (ENDING<TAB>COUNT)\n"
    "  --rhymes           ENDING is a whole word: list its closest rhymes, every\n"
    "                     line that ends with at least its last 2 letters except\n"
    "                     the word itself, the longest shared ending first (the\n"
    "                     order chosen within each); takes --order, --syllables,\n"
    "                     --sound and -c\n"
    "  -c, --count        print only how many lines would be listed\n"
    "  --encoding=ENC     read LIST as ENC, whatever its bytes: cp1251 (also\n"
    "                     windows-1251) or utf-8 (also utf8), in any case\n"
    "  --help             print this help and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Exit status: 0 after listing (also when nothing matches), 1 when the list\n"
    "cannot be opened or read to its end, 2 for a bad ending or usage, 3 when\n"
    "output fails.\n";

namespace {

// Codes of options with no short form start at 256, above any byte value, so getopt_long never
// returns one that could be read as a short letter such as 'p' or 'c'; the default case below
// relies on this, since an optopt at or above kOrder can only be a long option.
enum LongOnly { kOrder = 256, kSyllables, kSound, kWord, kRhymes, kEncoding, kHelp, kVersion };

// With a null flag, getopt_long returns each entry's last field when that option is met; the
// all-null entry ends the table, as getopt_long requires.
constexpr option kOptions[] = {
    {"order", required_argument, nullptr, kOrder},
    {"syllables", required_argument, nullptr, kSyllables},
    {"sound", no_argument, nullptr, kSound},
    {"pattern", no_argument, nullptr, 'p'},
    {"word", no_argument, nullptr, kWord},
    {"rhymes", no_argument, nullptr, kRhymes},
    {"count", no_argument, nullptr, 'c'},
    {"encoding", required_argument, nullptr, kEncoding},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// Every parse error goes through here: the command becomes kBadUsage with the message, and the
// other fields stay at their defaults.
CommandLine Bad(std::string error) {
  CommandLine line;
  line.command = Command::kBadUsage;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  RhymeQuery& query = line.query;
  bool query_options = false;  // an option of a rhyme query beyond the plain ending
  bool word = false, rhymes = false;
  opterr = 0;  // the messages are ours
  optind = 0;  // from the start, also when parsed before
  // "+": options come before the ending.
  for (int c; (c = getopt_long(argc, argv, "+pc", kOptions, nullptr)) != -1;) {
    switch (c) {
      case kOrder:
        // Exact, case-sensitive names: 'File' or 'rev' fall through to the error.
        if (std::strcmp(optarg, "file") == 0) {
          query.order = ResultOrder::kFile;
        } else if (std::strcmp(optarg, "reverse") == 0) {
          query.order = ResultOrder::kReverse;
        } else if (std::strcmp(optarg, "syllables") == 0) {
          query.order = ResultOrder::kSyllables;
        } else {
          return Bad("--order is file, reverse or syllables, not '" + std::string(optarg) + "'");
        }
        // Only a non-file order counts as a query option, and |= keeps what an earlier option set:
        // --order=file alone stays a plain search, while --sound --order=file stays kRhymes.
        query_options |= query.order != ResultOrder::kFile;
        break;
      case kSyllables:
        // Counts from an earlier --syllables are dropped first, so the last one given is the one
        // that stands.
        query.syllables.clear();
        if (!ParseSyllableCounts(optarg, query.syllables)) {
          return Bad("--syllables takes counts and ranges such as 2 or 1,3-4, not '" + std::string(optarg) + "'");
        }
        query_options = true;
        break;
      case kSound:
        query.sound = query_options = true;
        break;
      case 'p':
        query.patterns = query_options = true;
        break;
      case kWord:
        // --word and --rhymes are only noted here; their clashes with other options are checked
        // after the loop, so the order they come in does not matter.
        word = true;
        break;
      case kRhymes:
        rhymes = true;
        break;
      case 'c':
        line.count_only = true;
        break;
      case kEncoding:
        line.encoding = ParseEncodingName(optarg);
        if (!line.encoding) return Bad("--encoding is cp1251 or utf-8, not '" + std::string(optarg) + "'");
        break;
      case kHelp:
        // --help and --version return at once: later options and the operands are not checked, so
        // 'versalo-find --help' with no ending is not a usage error, but a bad option before it
        // still is.
        line.command = Command::kHelp;
        return line;
      case kVersion:
        line.command = Command::kVersion;
        return line;
      default: {
        // A long option without its value: getopt gives its code in
        // optopt, which is no character.
        if (optopt >= kOrder) return Bad("option '" + std::string(argv[optind - 1]) + "' needs a value");
        // A short option is named by optopt: inside a cluster such as
        // "-ta", optind has not moved past it yet.
        const std::string unknown = optopt != 0 ? std::string{'-', static_cast<char>(optopt)} : argv[optind - 1];
        return Bad("unknown option '" + unknown + "' (an ending that starts with '-' goes after --)");
      }
    }
  }
  // --encoding and --order=file set none of these flags, so --word still takes them; -p, --sound,
  // --syllables, a non-file order, -c or --rhymes make it an error.
  if (word && (query_options || line.count_only || rhymes)) return Bad("--word takes no other option");
  if (rhymes && query.patterns) return Bad("--rhymes takes a word, not a pattern: no -p");
  // With '+', getopt_long stopped at the first operand, so everything from optind on is ENDING and
  // LIST, even words that start with '-'.
  const int operands = argc - optind;
  if (operands < 1 || operands > 2) return Bad("give exactly one ENDING, and at most one LIST");

  query.ending = argv[optind];
  if (operands == 2) line.list = argv[optind + 1];
  // --word wins over --rhymes, which wins over the query options, though the checks above leave
  // only --rhymes alongside them: --rhymes --sound gives kClosestRhymes with sound set in the
  // query.
  line.command = word            ? Command::kWordEndings
                 : rhymes        ? Command::kClosestRhymes
                 : query_options ? Command::kRhymes
                                 : Command::kSearch;
  return line;
}

}  // namespace versalo
