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
    for (const EndingCount& e : CountWordEndings(list, used, Cp("гладко"))) got.push_back({Utf8(e.ending), e.count});
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(CountWordEndings(list, used, Cp("о")).empty());
  }
}

}  // namespace
}  // namespace versalo
