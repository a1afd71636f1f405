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

TEST(ArrangeTest, OrdersAndSyllables) {
  const LineList list = ListOf("ната\nрата\nата\nзаплата\nта\nната\nбата\nкарта\n");
  const ReverseIndex index(list);
  struct Case {
    ResultOrder order;
    std::vector<std::size_t> kept;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {ResultOrder::kFile, {}, {"ната", "рата", "ата", "заплата", "та", "ната", "бата", "карта"}},
      // Read from the end: "та" is the end of all the others, "ата" of the
      // next five (б < л < н < р); equal lines keep file order.
      {ResultOrder::kReverse, {}, {"та", "ата", "бата", "заплата", "ната", "ната", "рата", "карта"}},
      {ResultOrder::kSyllables, {}, {"та", "ната", "рата", "ата", "ната", "бата", "карта", "заплата"}},
      {ResultOrder::kFile, {1, 3}, {"заплата", "та"}},
      {ResultOrder::kReverse, {2}, {"ата", "бата", "ната", "ната", "рата", "карта"}},
      {ResultOrder::kFile, {7}, {}},
  };
  const std::vector<std::size_t> counts = {0, 1, 6, 1};
  for (const Case& c : cases) {
    RhymeQuery query = QueryFor(Cp("та"));
    query.order = c.order;
    query.syllables = c.kept;
    for (const ReverseIndex* used : {static_cast<const ReverseIndex*>(nullptr), &index}) {
      const RhymeResult result = FindRhymes(list, used, query);
      EXPECT_EQ(Texts(list, result.lines), c.found) << static_cast<int>(c.order);
      // Counted before any are left out.
      EXPECT_EQ(result.by_syllables, counts);
    }
    // The matches held apart and ordered: the same lines, and without the
    // counts asked for, no counts.
    LineList held;
    for (const LineNumber line : FindRhymes(list, nullptr, QueryFor(Cp("та"))).lines) held.Add(list.line(line));
    for (const bool by_syllables : {true, false}) {
      const RhymeResult result = OrderHeld(held, query, by_syllables);
      EXPECT_EQ(Texts(held, result.lines), c.found) << static_cast<int>(c.order) << " " << by_syllables;
      EXPECT_EQ(result.by_syllables, by_syllables ? counts : std::vector<std::size_t>());
    }
  }
}

}  // namespace
}  // namespace versalo
