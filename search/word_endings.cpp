#include "search/word_endings.h"

#include <algorithm>

#include "search/ending_pattern.h"
#include "search/letters.h"
#include "search/query.h"

namespace versalo {

namespace {

// How many lines end with each of the word's last kMinEndingLength bytes
// or more, shortest first, up to the first ending no line has: through the
// index, where the lines that end with k of the word's bytes stand in runs
// within those that end with k - 1, each length found in the runs of the
// one before.
std::vector<std::size_t> CountIndexed(const LineList& list, const ReverseIndex& index, std::string_view word) {
  const EndingPattern pattern(word, false, false);
  std::vector<std::size_t> counts;
  IndexWalk::Runs runs, longer;
  for (std::size_t length = kMinEndingLength; length <= word.size(); ++length) {
    longer.clear();
    IndexWalk walk(list, index.order(), pattern.from_end().first(length), nullptr, &longer);
    if (length == kMinEndingLength) {
      walk.Walk();
    } else {
      for (const auto& [first, last] : runs) walk.Walk(first, last, length - 1);
    }
    counts.push_back(walk.found());
    if (walk.found() == 0) break;
    runs.swap(longer);
  }
  return counts;
}

// The same from one pass over the list: a line that shares its last k
// letters with the word counts for every ending up to k. `ends` as
// LetterEnds gives them for the word.
std::vector<std::size_t> CountScanned(const LineList& list, std::string_view word,
                                      const std::vector<std::size_t>& ends) {
  const std::size_t letters = ends.size() - 1;
  // The whole letters in the word's last b bytes, [b]: a line that shares
  // bytes with the word shares the letters those bytes hold whole, as the
  // word's letters start where its own do.
  std::vector<std::size_t> whole(word.size() + 1);
  for (std::size_t k = 0; k < letters; ++k) {
    std::fill(whole.begin() + static_cast<std::ptrdiff_t>(ends[k]),
              whole.begin() + static_cast<std::ptrdiff_t>(ends[k + 1]), k);
  }
  whole[word.size()] = letters;
  std::vector<std::size_t> sharing(letters + 1);  // [k]: lines that share exactly k
  for (std::size_t i = 0, at = 0; i < list.size(); ++i) {
    const std::string_view line = list.line(i, at);
    at += line.size() + 1;
    std::size_t shared = 0;
    while (shared < word.size() && shared < line.size() &&
           line[line.size() - 1 - shared] == word[word.size() - 1 - shared]) {
      ++shared;
    }
    ++sharing[whole[shared]];
  }
  std::vector<std::size_t> at_least(letters + 2);  // [k]: lines that share k or more
  for (std::size_t k = letters + 1; k-- > 0;) at_least[k] = at_least[k + 1] + sharing[k];
  std::vector<std::size_t> counts;
  for (std::size_t length = kMinEndingLength; length <= letters; ++length) {
    counts.push_back(at_least[length]);
    if (at_least[length] == 0) break;
  }
  return counts;
}

}  // namespace

std::vector<EndingCount> CountWordEndings(const LineList& list, const ReverseIndex* index, std::string_view word,
                                          Encoding encoding) {
  std::vector<EndingCount> endings;
  const std::vector<std::size_t> ends = LetterEnds(word, encoding);
  if (ends.size() - 1 < kMinEndingLength) return endings;
  // An index is of a Windows-1251 list, whose letters are bytes.
  const std::vector<std::size_t> counts = index != nullptr && encoding == Encoding::kCp1251
                                              ? CountIndexed(list, *index, word)
                                              : CountScanned(list, word, ends);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    endings.push_back({word.substr(word.size() - ends[kMinEndingLength + i]), counts[i]});
  }
  return endings;
}

}  // namespace versalo
