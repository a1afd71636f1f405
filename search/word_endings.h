// The endings of a whole word, each with how many lines end with it.
#ifndef VERSALO_SEARCH_WORD_ENDINGS_H
#define VERSALO_SEARCH_WORD_ENDINGS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/line_list.h"
#include "search/reverse_index.h"

namespace versalo {

struct EndingCount {
  std::string ending;
  std::size_t count = 0;  // lines that end with it
};

// The endings of `word` from kMinEndingLength bytes up to the whole word,
// shortest first, each with how many lines end with it (plain bytes: no
// pattern, no sound). Empty for a word shorter than that. With an index of
// the list, each is looked up; without one (null), every line is looked at
// once.
std::vector<EndingCount> CountWordEndings(const LineList& list, const ReverseIndex* index, std::string_view word);

}  // namespace versalo

#endif  // VERSALO_SEARCH_WORD_ENDINGS_H
