// versalo-find: the ending search on the command line. Reads the command
// line, runs the command, and tells how it went by its exit status.
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "finder/commands.h"
#include "finder/conversion.h"
#include "finder/list_encoding.h"
#include "finder/list_file.h"
#include "finder/memory.h"
#include "finder/options.h"

namespace {

constexpr int kListed = 0;
constexpr int kListMissing = 1;
constexpr int kBadEnding = 2;
constexpr int kWriteFailed = 3;

// Debian's Bulgarian word list (package wbulgarian), named when no list is.
constexpr char kSystemList[] = "/usr/share/dict/bulgarian";

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "versalo-find: %s\n", message.c_str());
  if (status == kBadEnding) std::fputs("Try 'versalo-find --help'.\n", stderr);
  return status;
}

// Writes what --help or --version tells; a text that cannot be written is
// a failure, as results that cannot be are.
int Say(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    return Fail(kWriteFailed, "cannot write the results");
  }
  return kListed;
}

// Says that the list cannot be opened: for rym.txt, also how to name one.
int ListMissing(const versalo::CommandLine& line, const versalo::FinderOptions& options, versalo::LocaleText locale) {
  if (line.list != nullptr) {
    std::fprintf(stderr, "versalo-find: %s: cannot be opened\n", options.path);
  } else {
    std::fprintf(stderr, "rym.txt?\nversalo-find: give a word list after the ending, such as: versalo-find %s %s\n",
                 locale == versalo::LocaleText::kUtf8 ? "та" : "ENDING", kSystemList);
  }
  return kListMissing;
}

// Says that the ending (or the word) is too short.
int TooShort(const versalo::CommandLine& line) {
  const bool takes_a_word =
      line.command == versalo::Command::kWordEndings || line.command == versalo::Command::kClosestRhymes;
  return Fail(kBadEnding, takes_a_word ? "the word needs at least 2 letters" : "the ending needs at least 2 letters");
}

// Runs the search the command line asks for. The results go to the
// descriptor itself (StdoutOutput): nothing of theirs waits in stdio's
// buffer, and each write's failure is in the result.
versalo::FinderResult Run(const versalo::CommandLine& line, const versalo::FinderOptions& options) {
  versalo::StdoutOutput out;
  switch (line.command) {
    case versalo::Command::kWordEndings:
      return versalo::ListWordEndings(line.query, out, options);
    case versalo::Command::kClosestRhymes:
      return versalo::SearchClosestRhymes(line.query, line.count_only, out, options);
    case versalo::Command::kRhymes:
      return versalo::SearchRhymes(line.query, line.count_only, out, options);
    default:
      return versalo::SearchList(line.query, line.count_only, out, options);
  }
}

}  // namespace

int main(int argc, char** argv) {
  versalo::ReturnLargeBlocks();
  std::setlocale(LC_ALL, "");
  const versalo::LocaleText locale = versalo::LocaleTextOf(nl_langinfo(CODESET));
  versalo::CommandLine line = versalo::ParseCommandLine(argc, argv);
  switch (line.command) {
    case versalo::Command::kHelp:
      return Say(versalo::kUsage);
    case versalo::Command::kVersion:
      return Say(std::string("versalo-find ") + VERSALO_VERSION + "\n");
    case versalo::Command::kBadUsage:
      return Fail(kBadEnding, line.error);
    default:
      break;
  }
  // Fewer than two bytes are fewer than two letters in any encoding: said
  // before the list is looked for, as the dialog does.
  if (line.query.ending.size() < versalo::kMinEndingLength) return TooShort(line);
  // The list is opened once, before the search, for its encoding: the
  // ending is converted into it, and its letters counted in it.
  versalo::FinderOptions options;
  if (line.list != nullptr) options.path = line.list;
  versalo::ListFile list;
  if (!list.Open(options.path)) return ListMissing(line, options, locale);
  options.opened = &list;
  line.query.encoding = versalo::FindListEncoding(list, line.encoding);
  options.conversion = versalo::OutputConversion(locale, line.query.encoding);
  std::string error;
  if (!versalo::EndingForList(line.query.ending, locale, line.query.encoding, line.query.ending, error)) {
    return Fail(kBadEnding, error);
  }
  const versalo::FinderResult result = Run(line, options);
  switch (result.outcome) {
    case versalo::SearchOutcome::EndingTooShort:
      return TooShort(line);
    case versalo::SearchOutcome::ListMissing:
      return ListMissing(line, options, locale);
    case versalo::SearchOutcome::ListCutShort:
      std::fprintf(stderr, "versalo-find: reading %s failed part way; the lines after that were not searched\n",
                   options.path);
      return kListMissing;
    case versalo::SearchOutcome::Listed:
      break;
  }
  return result.write_failed ? Fail(kWriteFailed, "cannot write the results") : kListed;
}
