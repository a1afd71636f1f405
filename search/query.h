// What every search is asked and how it answers: the query, the outcome and
// the sink the matches go to. Bytes are compared as unsigned char; a list
// and its ending are in Windows-1251, a letter a byte, or in UTF-8, where
// the rules count letters (code points, letters.h).
#ifndef VERSALO_SEARCH_QUERY_H
#define VERSALO_SEARCH_QUERY_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/line_list.h"

namespace versalo {

// The shortest ending searched, in letters.
inline constexpr std::size_t kMinEndingLength = 2;

// How a list's text, and an ending searched in it, are written.
enum class Encoding { kCp1251, kUtf8 };

enum class SearchOutcome {
  EndingTooShort,  // nothing was opened, read or changed
  ListMissing,     // the word list could not be opened; the sink is untouched
  Listed,          // the sink was cleared and got every match, maybe none
  ListCutShort,    // as Listed, but a read error or a line too long to hold
                   // ended the list early: later lines were not searched
};

// Receives the results of one search.
//
// A search that ends with EndingTooShort or ListMissing makes no call at all,
// so the previous results stay. Otherwise (Listed, ListCutShort) Clear comes exactly once, after the
// word list has opened and before its first line is read, and then Add once
// for each matching line, in file order, the moment the line is read.
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  // Removes every entry.
  virtual void Clear() = 0;
  // Appends `line` as a new entry after the others; duplicates stay. The
  // bytes are valid only during the call. Nothing is reported back: an entry
  // the sink cannot take is lost, and the search goes on.
  virtual void Add(std::string_view line) = 0;
};

enum class ResultOrder { kFile, kReverse, kSyllables };

// A search beyond the plain one (ending_pattern.h has the rules of its
// patterns and sound, arrange.h those of its orders and syllables).
struct RhymeQuery {
  std::string ending;
  Encoding encoding = Encoding::kCp1251;  // the list's, and the ending's
  bool patterns = false;                  // '?' stands for any one letter
  bool sound = false;     // the final obstruents match their pairs
  ResultOrder order = ResultOrder::kFile;
  // The syllable counts kept; empty keeps every line.
  std::vector<std::size_t> syllables;
};

struct RhymeResult {
  // EndingTooShort (nothing else is set), Listed, or ListCutShort when the
  // list was held only in part.
  SearchOutcome outcome = SearchOutcome::Listed;
  // The lines kept, in the query's order.
  std::vector<LineNumber> lines;
  // by_syllables[k]: the matches of k syllables, before any were left out.
  std::vector<std::size_t> by_syllables;
};

}  // namespace versalo

#endif  // VERSALO_SEARCH_QUERY_H
