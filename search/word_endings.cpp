#include "search/word_endings.h"

#include "search/ending_pattern.h"
#include "search/query.h"

namespace versalo {

std::vector<EndingCount> CountWordEndings(const LineList& list, const ReverseIndex* index, std::string_view word) {
  std::vector<EndingCount> endings;
  for (std::size_t length = kMinEndingLength; length <= word.size(); ++length) {
    endings.push_back({std::string(word.substr(word.size() - length)), 0});
  }
  if (endings.empty()) return endings;
  if (index != nullptr) {
    for (EndingCount& ending : endings) {
      const EndingPattern pattern(ending.ending, false, false);
      IndexWalk walk(list, index->order(), pattern.from_end());
      walk.Walk();
      ending.count = walk.found();
    }
    return endings;
  }
  // One pass: a line that shares its last k bytes with the word counts for
  // every ending up to k.
  for (std::size_t i = 0, at = 0; i < list.size(); ++i) {
    const std::string_view line = list.line(i, at);
    at += line.size() + 1;
    std::size_t shared = 0;
    while (shared < word.size() && shared < line.size() &&
           line[line.size() - 1 - shared] == word[word.size() - 1 - shared]) {
      ++shared;
    }
    for (std::size_t length = kMinEndingLength; length <= shared; ++length) {
      ++endings[length - kMinEndingLength].count;
    }
  }
  return endings;
}

}  // namespace versalo
