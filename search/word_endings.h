// The endings of a whole word, each with how many lines end with it.
#ifndef VERSALO_SEARCH_WORD_ENDINGS_H
#define VERSALO_SEARCH_WORD_ENDINGS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/line_list.h"
#include "search/query.h"
#include "search/reverse_index.h"

namespace versalo {

struct EndingCount {
  // The word's last letters: a view of the word given, which it must
  // outlive, so that the endings of a long word take no copy each.
  std::string_view ending;
  std::size_t count = 0;  // lines that end with it
};

// The endings of `word` from kMinEndingLength letters up (letters.h; the
// list and the word in `encoding`), shortest first, each with how many
// lines end with it (plain bytes: no pattern, no sound), up to the whole
// word or to the first ending that no line has, which is the last one
// given. Empty for a word shorter than that. With an index of the list (of
// a Windows-1251 list only), each length is found among the lines of the
// one before; without one (null), every line is looked at once. Either way
// the time is linear in the word's length, whatever the endings' counts.
std::vector<EndingCount> CountWordEndings(const LineList& list, const ReverseIndex* index, std::string_view word,
                                          Encoding encoding = Encoding::kCp1251);

}  // namespace versalo

#endif  // VERSALO_SEARCH_WORD_ENDINGS_H
