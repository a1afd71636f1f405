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

TEST(WordEndingsTest, WordEndingsAndTheirCounts) {
  const LineList list = ListOf("сладко\nгладко\nкратко\nко\nдалеко\nо\nглад\n");
  const ReverseIndex index(list);
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"ко", 5}, {"дко", 2}, {"адко", 2}, {"ладко", 2}, {"гладко", 1}};
  for (const ReverseIndex* used : {static_cast<const ReverseIndex*>(nullptr), &index}) {
    std::vector<std::pair<std::string, std::size_t>> got;
    const std::string word = Cp("гладко");  // outlives the endings, views of it
    for (const EndingCount& e : CountWordEndings(list, used, word)) got.push_back({Utf8(e.ending), e.count});
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(CountWordEndings(list, used, Cp("о")).empty());
  }
}

// The endings stop at the first that no line has, which is given, through
// the index and without: a word that goes on past what the list shares, a
// word no line shares two bytes with, and a word of ten thousand letters,
// each as the plainest count of every ending gives them.
TEST(WordEndingsTest, StopAtTheFirstEndingNoLineHas) {
  const std::string long_line(50, 'a');
  const LineList list(std::string("a\naa\naaa\nbaa\n") + long_line + "\nsladko\ngladko\nko\n");
  const ReverseIndex index(list);
  // Every ending from two bytes up, counted line by line, up to the first
  // with none.
  const auto model = [&list](const std::string& word) {
    std::vector<std::pair<std::string, std::size_t>> endings;
    for (std::size_t length = 2; length <= word.size(); ++length) {
      const std::string ending = word.substr(word.size() - length);
      std::size_t count = 0;
      for (std::size_t i = 0; i < list.size(); ++i) count += list.line(i).ends_with(ending);
      endings.push_back({ending, count});
      if (count == 0) break;
    }
    return endings;
  };
  const struct {
    std::string word;
    std::size_t endings;
  } cases[] = {
      {"pradko", 4},                 // ko, dko, adko, radko (none)
      {"xy", 1},                     // xy (none)
      {std::string(10000, 'a'), 50},  // aa … a×50, then a×51 (none)
      {"gladko", 5},                 // every ending, the whole word included
  };
  for (const auto& c : cases) {
    const auto expected = model(c.word);
    EXPECT_EQ(expected.size(), c.endings) << c.word.substr(0, 20);
    for (const ReverseIndex* used : {static_cast<const ReverseIndex*>(nullptr), &index}) {
      std::vector<std::pair<std::string, std::size_t>> got;
      for (const EndingCount& e : CountWordEndings(list, used, c.word)) got.emplace_back(e.ending, e.count);
      EXPECT_EQ(got, expected) << c.word.substr(0, 20) << (used ? " index" : " scan");
    }
  }
}

}  // namespace
}  // namespace versalo
