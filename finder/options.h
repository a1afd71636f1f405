// versalo-find's command line: argv read into what to search and how, and
// the usage text.
#ifndef VERSALO_FINDER_OPTIONS_H
#define VERSALO_FINDER_OPTIONS_H

#include <optional>
#include <string>

#include "search/query.h"

namespace versalo {

extern const char kUsage[];

// What the command line asks for.
enum class Command {
  kSearch,         // the plain search of an ending
  kRhymes,         // a search with a rhyme query's options (--order, --syllables, --sound, -p)
  kClosestRhymes,  // --rhymes
  kWordEndings,    // --word
  kHelp,
  kVersion,
  kBadUsage,  // `error` tells why
};

struct CommandLine {
  Command command = Command::kSearch;
  std::string error;
  // The ending (or word) as typed, in the locale's text, and the query's
  // options.
  RhymeQuery query;
  // The list's encoding, when --encoding gives it.
  std::optional<Encoding> encoding;
  bool count_only = false;
  // The list named on the command line; none for rym.txt in the current
  // folder.
  const char* list = nullptr;
};

// Reads `argv`: options come before the ending, so that an ending may follow
// "--" and start with '-'.
CommandLine ParseCommandLine(int argc, char** argv);

}  // namespace versalo

#endif  // VERSALO_FINDER_OPTIONS_H
