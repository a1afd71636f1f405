#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "search/arrange.h"
#include "search/block_scan.h"
#include "search/closest_rhymes.h"
#include "search/cp1251.h"
#include "search/letters.h"
#include "search/line_list.h"
#include "search/line_scan.h"
#include "search/reverse_index.h"
#include "search/rhyme_search.h"
#include "search/word_endings.h"
#include "tests/search/line_model.h"
#include "tests/search/rhyme_model.h"
#include "tests/support/temp_dir.h"

namespace versalo {
namespace {

// Syllable counts as versalo-find's --syllables and the page take them.
TEST(LettersTest, ReadCountsAndRangesAndNothingElse) {
  const struct {
    const char* text;
    std::vector<std::size_t> counts;
  } good[] = {
      {"2", {2}}, {"0", {0}}, {"1000", {1000}}, {"1,3-4", {1, 3, 4}}, {"3-3", {3}},
      {"4,2", {4, 2}}, {"002", {2}}, {"998-1000", {998, 999, 1000}},
  };
  for (const auto& [text, counts] : good) {
    std::vector<std::size_t> read = {7};
    EXPECT_TRUE(ParseSyllableCounts(text, read)) << text;
    std::vector<std::size_t> expected = {7};
    expected.insert(expected.end(), counts.begin(), counts.end());
    EXPECT_EQ(read, expected) << text;
  }
  for (const char* text : {"", ",", "1,", ",1", "1,,2", "a", "1a", "-1", "+1", " 1", "1 ", "1-",
                           "-", "4-3", "1-2-3", "1001", "0-1001", "99999999999999999999",
                           "18446744073709551617", "1.5", "２"}) {
    std::vector<std::size_t> read = {7};
    EXPECT_FALSE(ParseSyllableCounts(text, read)) << text;
    EXPECT_EQ(read, std::vector<std::size_t>{7}) << text;
  }
}

TEST(LettersTest, SyllablesAreVowelLetters) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"мама", 2}, {"стрък", 1}, {"ЮЛИЯ", 3}, {"ъгъл", 2}, {"бр", 0}, {"бяла роза", 4},
      {"Ева", 2}, {"аеиоуъюя", 8}, {"ЭЁЫэёы", 0},  // not Bulgarian vowels
  };
  for (const auto& [word, syllables] : cases) EXPECT_EQ(SyllableCount(Cp(word), Encoding::kCp1251), syllables) << word;
}

}  // namespace
}  // namespace versalo
