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

TEST(RhymeSearchTest, TooShortAndImpossibleEndings) {
  const LineList list = ListOf("аа\nба\n");
  const ReverseIndex index(list);
  for (const ReverseIndex* used : {static_cast<const ReverseIndex*>(nullptr), &index}) {
    EXPECT_EQ(FindRhymes(list, used, QueryFor(Cp("а"))).outcome, SearchOutcome::EndingTooShort);
    EXPECT_EQ(FindRhymes(list, used, QueryFor("")).outcome, SearchOutcome::EndingTooShort);
    // No line's text holds an LF or a NUL.
    const std::string a = Cp("а");
    for (const std::string& ending : {a + '\n', a + '\0', '\n' + a}) {
      const RhymeResult result = FindRhymes(list, used, QueryFor(ending));
      EXPECT_EQ(result.outcome, SearchOutcome::Listed);
      EXPECT_TRUE(result.lines.empty());
    }
  }
}

// An ending as long as a long line, with the index as without: the index
// is walked a byte of the ending at a time, however many there are (the
// walk once went a call deeper for each, past the call stack's end).
TEST(RhymeSearchTest, AnEndingAsLongAsALine) {
  const std::string line(4'000'000, 'a');
  const LineList list = ListOf("ba\n" + line + "\n" + line.substr(1) + "\n");
  const ReverseIndex index(list);
  for (const ReverseIndex* used : {static_cast<const ReverseIndex*>(nullptr), &index}) {
    for (const bool sound : {false, true}) {
      const RhymeResult result = FindRhymes(list, used, QueryFor(line, true, sound));
      EXPECT_EQ(result.lines, std::vector<LineNumber>{1}) << (used ? "index" : "scan") << sound;
    }
  }
}

TEST(RhymeSearchTest, IndexAndScanAgreeWithTheModelOnRandomLists) {
  testing::TempDir dir;
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    const std::string bytes = RandomList(random, random() % 400);
    // Now and then held sparse, as a huge list is.
    const LineList list(bytes, round % 4 == 0 ? 0 : SIZE_MAX);
    const ReverseIndex index(list);
    const std::vector<std::string> lines = testing::ModelLines(bytes);
    const std::string file = dir.Write("rym.txt", bytes);
    for (int q = 0; q < 10; ++q) {
      const RhymeQuery query = RandomQuery(random, list);
      const std::vector<LineNumber> expected = Model::Find(lines, query);
      SCOPED_TRACE(::testing::PrintToString(bytes) + " ending " + ::testing::PrintToString(query.ending));
      EXPECT_EQ(FindRhymes(list, nullptr, query).lines, expected);
      EXPECT_EQ(FindRhymes(list, &index, query).lines, expected);
      // A scan in slices of any size finds the same.
      RhymeScan scan(list, query);
      for (const std::size_t slice = 1 + random() % 7; !scan.Step(slice);) {
      }
      EXPECT_EQ(scan.Finish().lines, expected);
      // Read in place from the file, in blocks of any size, and only the
      // matches ordered: the same lines.
      std::vector<std::string> expected_texts;
      for (const LineNumber line : expected) expected_texts.push_back(lines[line]);
      const std::size_t block = random() % 2 == 0 ? 1 + random() % 9 : 64 << (random() % 8);
      EXPECT_EQ(ReadRhymeLines(file, block, query), expected_texts) << "block " << block;
    }
  }
}

TEST(RhymeSearchTest, IndexAndScanAgreeOnTheBulgarianList) {
  const HeldBulgarian* held = Bulgarian();
  if (held == nullptr) GTEST_SKIP() << "no /usr/share/dict/bulgarian";
  const LineList& list = held->list;
  const ReverseIndex& index = held->index;
  std::mt19937 random(3);
  for (int q = 0; q < 120; ++q) {
    const std::string_view line = list.line(random() % list.size());
    RhymeQuery query;
    query.ending = std::string(line.substr(line.size() - std::min<std::size_t>(line.size(), 2 + q % 4)));
    if (query.ending.size() < 2) continue;
    query.sound = q % 3 == 0;
    query.patterns = q % 5 == 0;
    if (query.patterns) query.ending[random() % query.ending.size()] = '?';
    query.order = static_cast<ResultOrder>(q % 3);
    const RhymeResult scanned = FindRhymes(list, nullptr, query);
    const RhymeResult looked_up = FindRhymes(list, &index, query);
    ASSERT_FALSE(scanned.lines.empty()) << Utf8(query.ending);
    EXPECT_EQ(looked_up.lines, scanned.lines) << Utf8(query.ending);
    EXPECT_EQ(looked_up.by_syllables, scanned.by_syllables);
  }
}

}  // namespace
}  // namespace versalo
