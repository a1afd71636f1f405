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

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "search/line_list.h"
#include "search/query.h"
#include "search/reverse_index.h"
#include "search/reverse_sort.h"

namespace versalo {

// Whether `query` keeps a line of `syllables` syllables. Asked of every
// match, so inline.
inline bool KeepsSyllables(const RhymeQuery& query, std::size_t syllables) {
  return query.syllables.empty() ||
         std::find(query.syllables.begin(), query.syllables.end(), syllables) != query.syllables.end();
}
// Whether `query` leaves lines out or orders them by their syllables.
inline bool CountsSyllables(const RhymeQuery& query) {
  return !query.syllables.empty() || query.order == ResultOrder::kSyllables;
}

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

// A counting sort of items that keyed(i) tells as {key, value}: each
// item's value goes to `out`, in the order of the keys and, within a key,
// of the items; an item whose key is `kinds` or more is left out. Returns
// where each key's values begin in `out`, and one more: where they end.
// PlaceByKey is its second half, given how many items each key has,
// counts[k] (kinds is counts.size()): for a caller that counted them on
// its own pass. Both are inlined where they are used: called, the
// compiler reads each item's captures from memory again.
template <typename Keyed, typename T>
[[gnu::always_inline]] inline std::vector<std::size_t> PlaceByKey(const std::vector<std::size_t>& counts,
                                                                  std::size_t count, const Keyed& keyed,
                                                                  std::span<T> out) {
  std::vector<std::size_t> start(counts.size() + 1);
  std::partial_sum(counts.begin(), counts.end(), start.begin() + 1);
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const auto [key, value] = keyed(i);
    if (key < counts.size()) out[next[key]++] = value;
  }
  return start;
}

template <typename Keyed, typename T>
[[gnu::always_inline]] inline std::vector<std::size_t> SortByKey(std::size_t count, std::size_t kinds,
                                                                 const Keyed& keyed, std::span<T> out) {
  std::vector<std::size_t> counts(kinds);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t key = keyed(i).first;
    if (key < kinds) ++counts[key];
  }
  return PlaceByKey(counts, count, keyed, out);
}

}  // namespace versalo

#endif  // VERSALO_SEARCH_ARRANGE_H
