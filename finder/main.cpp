// versalo-find: the ending search on the command line. Reads the command
// line, runs the command, and tells how it went by its exit status.
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "finder/commands.h"
#include "finder/memory.h"
#include "finder/options.h"

namespace {

constexpr int kListed = 0;
constexpr int kListMissing = 1;
constexpr int kBadEnding = 2;
constexpr int kWriteFailed = 3;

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

// Runs the search the command line asks for. The results go to the
// descriptor itself (StdoutOutput): nothing of theirs waits in stdio's
// buffer, and each write's failure is in the result.
versalo::FinderResult Run(const versalo::CommandLine& line, const versalo::FinderOptions& options) {
  versalo::StdoutOutput out;
  switch (line.command) {
    case versalo::Command::kWordEndings: return versalo::ListWordEndings(line.query.ending, out, options);
    case versalo::Command::kClosestRhymes:
      return versalo::SearchClosestRhymes(line.query, line.count_only, out, options);
    case versalo::Command::kRhymes: return versalo::SearchRhymes(line.query, line.count_only, out, options);
    default: return versalo::SearchList(line.query.ending, line.count_only, out, options);
  }
}

}  // namespace

int main(int argc, char** argv) {
  versalo::ReturnLargeBlocks();
  std::setlocale(LC_ALL, "");
  versalo::FinderOptions options;
  options.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const versalo::CommandLine line = versalo::ParseCommandLine(argc, argv, options.utf8);
  switch (line.command) {
    case versalo::Command::kHelp: return Say(versalo::kUsage);
    case versalo::Command::kVersion: return Say(std::string("versalo-find ") + VERSALO_VERSION + "\n");
    case versalo::Command::kBadUsage: return Fail(kBadEnding, line.error);
    default: break;
  }
  if (line.list != nullptr) options.path = line.list;
  const versalo::FinderResult result = Run(line, options);
  const bool takes_a_word =
      line.command == versalo::Command::kWordEndings || line.command == versalo::Command::kClosestRhymes;
  switch (result.outcome) {
    case versalo::SearchOutcome::EndingTooShort:
      return Fail(kBadEnding, takes_a_word ? "the word needs at least 2 bytes in Windows-1251"
                                           : "the ending needs at least 2 bytes in Windows-1251");
    case versalo::SearchOutcome::ListMissing:
      if (line.list != nullptr) {
        std::fprintf(stderr, "versalo-find: %s: cannot be opened\n", options.path);
      } else {
        std::fputs("rym.txt?\n", stderr);
      }
      return kListMissing;
    case versalo::SearchOutcome::ListCutShort:
      std::fprintf(stderr, "versalo-find: reading %s failed part way; the lines after that were not searched\n",
                   options.path);
      return kListMissing;
    case versalo::SearchOutcome::Listed: break;
  }
  return result.write_failed ? Fail(kWriteFailed, "cannot write the results") : kListed;
}
