#include "search/letters.h"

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
      {"2", {2}},   {"0", {0}},      {"1000", {1000}}, {"1,3-4", {1, 3, 4}},
      {"3-3", {3}}, {"4,2", {4, 2}}, {"002", {2}},     {"998-1000", {998, 999, 1000}},
  };
  for (const auto& [text, counts] : good) {
    std::vector<std::size_t> read = {7};
    EXPECT_TRUE(ParseSyllableCounts(text, read)) << text;
    std::vector<std::size_t> expected = {7};
    expected.insert(expected.end(), counts.begin(), counts.end());
    EXPECT_EQ(read, expected) << text;
  }
  for (const char* text : {"",
                           ",",
                           "1,",
                           ",1",
                           "1,,2",
                           "a",
                           "1a",
                           "-1",
                           "+1",
                           " 1",
                           "1 ",
                           "1-",
                           "-",
                           "4-3",
                           "1-2-3",
                           "1001",
                           "0-1001",
                           "99999999999999999999",
                           "18446744073709551617",
                           "1.5",
                           "２"}) {
    std::vector<std::size_t> read = {7};
    EXPECT_FALSE(ParseSyllableCounts(text, read)) << text;
    EXPECT_EQ(read, std::vector<std::size_t>{7}) << text;
  }
}

TEST(LettersTest, SyllablesAreVowelLetters) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"мама", 2},      {"стрък", 1}, {"ЮЛИЯ", 3},     {"ъгъл", 2},   {"бр", 0},
      {"бяла роза", 4}, {"Ева", 2},   {"аеиоуъюя", 8}, {"ЭЁЫэёы", 0},  // not Bulgarian vowels
  };
  for (const auto& [word, syllables] : cases) {
    EXPECT_EQ(SyllableCount(Cp(word), Encoding::kCp1251), syllables) << word;
    EXPECT_EQ(SyllableCount(word, Encoding::kUtf8), syllables) << word;
  }
  // In UTF-8 a vowel is its two bytes together: not a byte of another
  // letter that happens to match its second, nor its second byte alone.
  const std::vector<std::pair<std::string, std::size_t>> utf8_cases = {
      {"\xD1\xB0", 0},      // U+0470, whose second byte is а's
      {"\xB0\xB0\xD0", 0},  // stray bytes
      {"ѣа😀я", 2},
      {"\xD0\xD0\xB0", 1},
  };
  for (const auto& [text, syllables] : utf8_cases) EXPECT_EQ(SyllableCount(text, Encoding::kUtf8), syllables) << text;
}

// A letter in UTF-8 is a whole sequence; any other byte is a letter alone.
TEST(LettersTest, LettersOfUtf8Text) {
  struct Case {
    std::string text;
    std::vector<std::size_t> ends;  // bytes of the last k letters
  };
  const Case cases[] = {
      {"", {0}},
      {"ab", {0, 1, 2}},
      {"та", {0, 2, 4}},
      {"a€😀", {0, 4, 7, 8}},
      {"\xB0\xB0", {0, 1, 2}},  // continuation bytes with no lead
      {"\xD0", {0, 1}},         // a lead with nothing after it
      {"\xE2\x82"
       "a",
       {0, 1, 2, 3}},               // a sequence cut short
      {"\xD0\xB0\xB0", {0, 1, 3}},  // one continuation too many
      {"\x80\x80\x80\x80\x80", {0, 1, 2, 3, 4, 5}},
      {"\xF8\x80\x80\x80", {0, 1, 2, 3, 4}},  // no sequence starts with F8
      {"\xC0\x80", {0, 1, 2}},                // C0 starts none either
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LetterEnds(c.text, Encoding::kUtf8), c.ends) << ::testing::PrintToString(c.text);
    EXPECT_EQ(LetterCount(c.text, Encoding::kUtf8), c.ends.size() - 1) << ::testing::PrintToString(c.text);
    EXPECT_EQ(LetterCount(c.text, Encoding::kCp1251), c.text.size());
  }
}

TEST(LettersTest, ObstruentPairsInEitherEncoding) {
  const std::pair<const char*, const char*> pairs[] = {
      {"б", "п"}, {"в", "ф"}, {"г", "к"}, {"д", "т"}, {"ж", "ш"}, {"з", "с"},
      {"Б", "П"}, {"В", "Ф"}, {"Г", "К"}, {"Д", "Т"}, {"Ж", "Ш"}, {"З", "С"},
  };
  for (const auto& [one, other] : pairs) {
    EXPECT_EQ(ObstruentPair(one, Encoding::kUtf8), other);
    EXPECT_EQ(ObstruentPair(other, Encoding::kUtf8), one);
    EXPECT_EQ(ObstruentPair(Cp(one), Encoding::kCp1251), Cp(other));
  }
  for (const char* none : {"а", "м", "Є", "Ѳ", "ф\xB0", "\xD0", "b", "😀"}) {
    EXPECT_EQ(ObstruentPair(none, Encoding::kUtf8), "") << none;
  }
}

}  // namespace
}  // namespace versalo
