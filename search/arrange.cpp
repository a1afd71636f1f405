#include "search/arrange.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "search/ending_pattern.h"
#include "search/letters.h"

namespace versalo {

void OrderAndCount(const LineList& list, const ReverseIndex* index, const RhymeQuery& query, RhymeResult& result,
                   std::vector<std::size_t>* starts, bool by_syllables) {
  std::vector<LineNumber>& lines = result.lines;
  // Each line's count, only when lines are left out or sorted by it (no
  // line that a list can hold has 2^32 vowels).
  const bool kept_by_count = CountsSyllables(query);
  std::vector<std::uint32_t> counts(kept_by_count ? lines.size() : 0);
  for (std::size_t i = 0; i < lines.size() && (kept_by_count || by_syllables); ++i) {
    const std::size_t count =
        index != nullptr && index->syllables(lines[i]) < 255
            ? index->syllables(lines[i])
            : SyllableCount(starts == nullptr ? list.line(lines[i]) : list.line(lines[i], (*starts)[i]),
                            query.encoding);
    if (kept_by_count) counts[i] = static_cast<std::uint32_t>(count);
    if (count >= result.by_syllables.size()) result.by_syllables.resize(count + 1);
    ++result.by_syllables[count];
  }
  if (!query.syllables.empty()) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!KeepsSyllables(query, counts[i])) continue;
      lines[kept] = lines[i];
      if (starts != nullptr) (*starts)[kept] = (*starts)[i];
      counts[kept++] = counts[i];
    }
    lines.resize(kept);
    if (starts != nullptr) starts->resize(kept);
    counts.resize(kept);
  }
  if (query.order == ResultOrder::kSyllables) {
    std::vector<LineNumber> sorted(lines.size());
    SortByKey(
        lines.size(), result.by_syllables.size(),
        [&](std::size_t i) {
          return std::pair<std::size_t, LineNumber>{counts[i], lines[i]};
        },
        std::span<LineNumber>(sorted));
    lines = std::move(sorted);
  }
}

void Arrange(const LineList& list, const RhymeQuery& query, RhymeResult& result, std::vector<std::size_t>* starts,
             bool by_syllables, const BothRunner* both) {
  // Counted and kept in file order, which reads the lines in turn.
  OrderAndCount(list, nullptr, query, result, starts, by_syllables);
  if (query.order != ResultOrder::kReverse) return;
  const std::size_t shared = EndingPattern(query).fixed();
  if (starts == nullptr) {
    SortFromEnd(result.lines, SortedLines{list, nullptr, nullptr, query.encoding}, shared, both);
    return;
  }
  // Each match's place, sorted by its line, which even a sparse list
  // reaches at once through where it starts.
  std::vector<std::uint32_t> order(result.lines.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  SortFromEnd(order, SortedLines{list, result.lines.data(), starts->data(), query.encoding}, shared, both);
  std::vector<LineNumber> lines(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) lines[i] = result.lines[order[i]];
  result.lines = std::move(lines);
}

void ToFileOrder(std::size_t list_size, std::span<LineNumber> lines) {
  // Many are marked in a bitmap of the list's lines and read back; few
  // are sorted.
  if (lines.size() < list_size / 64) {
    std::sort(lines.begin(), lines.end());
    return;
  }
  std::vector<std::uint64_t> marked((list_size + 63) / 64);
  for (const LineNumber line : lines) marked[line / 64] |= std::uint64_t{1} << (line % 64);
  std::size_t at = 0;
  for (std::size_t word = 0; word < marked.size(); ++word) {
    for (std::uint64_t bits = marked[word]; bits != 0; bits &= bits - 1) {
      lines[at++] = static_cast<LineNumber>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }
  }
}

}  // namespace versalo
