// Arranging a search's matches: counted by syllables, kept by the syllable
// counts asked for, and put in the query's order.
//
// The rules:
//  - Orders: file order; reverse-dictionary order (reverse_sort.h); by
//    syllable count (letters.h), then file order.
//  - Syllable counts kept: every line when none are asked for, otherwise
//    the lines of the counts asked for.
//  - The matches are counted by syllables before any are left out.
#ifndef VERSALO_SEARCH_ARRANGE_H
#define VERSALO_SEARCH_ARRANGE_H

#include <cstddef>
#include <numeric>
#include <span>
#include <vector>

#include "search/line_list.h"
#include "search/query.h"
#include "search/reverse_index.h"
#include "search/reverse_sort.h"

namespace versalo {

// Whether `query` keeps a line of `syllables` syllables.
bool KeepsSyllables(const RhymeQuery& query, std::size_t syllables);
// Whether `query` leaves lines out or orders them by their syllables.
bool CountsSyllables(const RhymeQuery& query);

// Counts the matches' syllables (unless neither `by_syllables` nor the
// query needs them), keeps the counts asked for, and puts the lines in
// syllables order when the query asks for it; `result.lines` come in file
// order, or in reverse order. Each line's count comes from `index` when
// given. `starts`, when given, tells where each line starts, so that a
// sparse list need not look its lines up; it is kept beside the lines.
void OrderAndCount(const LineList& list, const ReverseIndex* index, const RhymeQuery& query, RhymeResult& result,
                   std::vector<std::size_t>* starts = nullptr, bool by_syllables = true);

// Puts the matches in `result.lines`, which come in file order, in the
// query's order, and keeps the syllable counts it asks for. `starts` as
// for OrderAndCount; `both` as for SortFromEnd.
void Arrange(const LineList& list, const RhymeQuery& query, RhymeResult& result,
             std::vector<std::size_t>* starts = nullptr, bool by_syllables = true, const BothRunner* both = nullptr);

// Sorts distinct line numbers of a list of `list_size` lines.
void ToFileOrder(std::size_t list_size, std::span<LineNumber> lines);

// A counting sort: calls place(i, at) with the place `at` that each of
// `count` items takes when they stand by their keys, key(i), in the order
// they come within each key; an item whose key is `kinds` or more is left
// out. Returns where each key's items begin, and one more: where they end.
template <typename KeyOf, typename Place>
std::vector<std::size_t> SortByKey(std::size_t count, std::size_t kinds, const KeyOf& key, const Place& place) {
  std::vector<std::size_t> start(kinds + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t k = key(i);
    if (k < kinds) ++start[k + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t k = key(i);
    if (k < kinds) place(i, next[k]++);
  }
  return start;
}

}  // namespace versalo

#endif  // VERSALO_SEARCH_ARRANGE_H
