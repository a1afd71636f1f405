#include "finder/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/finder/random_lists.h"
#include "tests/finder/string_output.h"
#include "tests/search/line_model.h"
#include "tests/support/temp_dir.h"

namespace versalo {
namespace {

using testing::StringOutput;

// A query of `ending` alone, in `encoding`.
RhymeQuery Ending(std::string ending, Encoding encoding = Encoding::kCp1251) {
  RhymeQuery query;
  query.ending = std::move(ending);
  query.encoding = encoding;
  return query;
}

// Each command refuses an ending or word shorter than two letters before it
// opens the list: a missing list is not what it reports. Letters are
// counted in the list's encoding: "т" is two bytes of UTF-8, one letter.
TEST(CommandsTest, ShortEndingIsRefusedFirst) {
  testing::TempDir dir;
  FinderOptions options;
  const std::string missing = dir.Path("missing.txt").string();
  options.path = missing.c_str();
  for (const RhymeQuery& one_letter : {Ending("t"), Ending("\xD1\x82", Encoding::kUtf8)}) {
    RhymeQuery query = one_letter;
    query.order = ResultOrder::kReverse;
    const std::string label = query.ending;
    for (const bool count_only : {false, true}) {
      StringOutput out;
      EXPECT_EQ(SearchList(query, count_only, out, options).outcome, SearchOutcome::EndingTooShort) << label;
      EXPECT_EQ(SearchRhymes(query, count_only, out, options).outcome, SearchOutcome::EndingTooShort) << label;
      EXPECT_EQ(SearchClosestRhymes(query, count_only, out, options).outcome, SearchOutcome::EndingTooShort) << label;
      EXPECT_EQ(out.text, "") << label;
    }
    StringOutput out;
    EXPECT_EQ(ListWordEndings(query, out, options).outcome, SearchOutcome::EndingTooShort) << label;
  }
  StringOutput out;
  for (const RhymeQuery& two_letters : {Ending("at"), Ending("\xD1\x82")}) {
    EXPECT_EQ(SearchList(two_letters, false, out, options).outcome, SearchOutcome::ListMissing);
    EXPECT_EQ(ListWordEndings(two_letters, out, options).outcome, SearchOutcome::ListMissing);
  }
}

// The plain search lists each match, or counts them, whole or in chunks.
TEST(CommandsTest, PlainSearchListsOrCounts) {
  testing::TempDir dir;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += std::to_string(i) + (i % 3 ? "ta\n" : "to\r\n");
  const std::string path = dir.Write("rym.txt", bytes);
  for (const std::size_t split_from : {SIZE_MAX, std::size_t{0}}) {
    FinderOptions options;
    options.path = path.c_str();
    options.split_from = split_from;
    options.chunk_size = 4096;
    StringOutput listed, counted;
    ASSERT_EQ(SearchList(Ending("ta"), false, listed, options).outcome, SearchOutcome::Listed);
    ASSERT_EQ(SearchList(Ending("ta"), true, counted, options).outcome, SearchOutcome::Listed);
    std::string expected;
    for (const std::string& line : testing::ModelMatches(bytes, "ta")) expected += line + '\n';
    EXPECT_TRUE(listed.text == expected) << "split_from " << split_from;
    EXPECT_EQ(counted.text, std::to_string(testing::ModelMatches(bytes, "ta").size()) + "\n");
  }
}

// What versalo-find should write for `lines` of `list`: a line each, or
// their count.
std::string Written(const LineList& list, const std::vector<LineNumber>& lines, bool count_only) {
  if (count_only) return std::to_string(lines.size()) + '\n';
  std::string text;
  for (const LineNumber line : lines) text += std::string(list.line(line)) + '\n';
  return text;
}

// The closest rhymes on the list held whole (the core's tests hold that
// against the rules), as versalo-find should write them.
std::string HeldOutput(const std::string& bytes, const RhymeQuery& query, bool count_only) {
  const LineList list(bytes);
  return Written(list, FindClosestRhymes(list, nullptr, query).rhymes.lines, count_only);
}

// Gives `query` a random order and, now and then, syllable counts to keep;
// the finder's options read the list at `path` in blocks of a random size,
// whole or in chunks of a random size, as a large list is read.
FinderOptions RandomlyAsked(std::mt19937& random, const std::string& path, RhymeQuery& query) {
  query.order = static_cast<ResultOrder>(random() % 3);
  if (random() % 3 == 0) query.syllables = {random() % 2};
  FinderOptions options;
  options.path = path.c_str();
  options.block_size = 1 + random() % 500;
  options.split_from = random() % 2 == 0 ? 0 : SIZE_MAX;
  options.chunk_size = 1 + random() % 1500;
  return options;
}

// The options' search of random lists, read where they lie in blocks of any
// size, whole or in chunks as the plain search reads a large list (each
// chunk's matches held apart and joined, in every order): the lines that
// the list held whole gives, in the same order, with each order, syllable
// counts kept, rhymes by sound, patterns and -c.
TEST(SearchRhymesTest, ReadInPlaceAgreesWithTheHeldList) {
  testing::ForRandomLists(17, 3000, [&](const std::string& bytes, const std::string& path, std::mt19937& random) {
    const LineList list(bytes);
    for (const char* ending : {"ab", "a\r", "?b", "\xE4\xF2", "\xE0\xF2"}) {
      RhymeQuery query;
      query.ending = ending;
      query.patterns = random() % 2 == 0;
      query.sound = random() % 2 == 0;
      const FinderOptions options = RandomlyAsked(random, path, query);
      const bool count_only = random() % 4 == 0;
      StringOutput out;
      const FinderResult result = SearchRhymes(query, count_only, out, options);
      ASSERT_EQ(result.outcome, SearchOutcome::Listed);
      ASSERT_EQ(out.text, Written(list, FindRhymes(list, nullptr, query).lines, count_only))
          << ::testing::PrintToString(bytes) << " ending " << ::testing::PrintToString(query.ending);
    }
  });
}

// Enough matches for versalo-find to share their sort with a second
// thread (OnTwoThreads), read whole and in chunks: the lines in the order the list held
// whole gives.
TEST(SearchRhymesTest, ManyMatchesInReverseOrder) {
  std::mt19937 random(23);
  std::string bytes;
  for (std::size_t i = 0; i < kSharedSortFrom + 1000; ++i) {
    for (std::size_t n = random() % 12; n > 0; --n)
      bytes += static_cast<char>("\xE0\xE5\xE8\xED\xF0\xF2"[random() % 6]);
    bytes += i % 5 == 0 ? "\xE0\xE1\r\n" : "\xE0\xE1\n";
  }
  testing::TempDir dir;
  const std::string path = dir.Write("rym.txt", bytes);
  const LineList list(bytes);
  RhymeQuery query;
  query.ending = "\xE0\xE1";
  query.order = ResultOrder::kReverse;
  for (const std::size_t split_from : {SIZE_MAX, std::size_t{0}}) {
    FinderOptions options;
    options.path = path.c_str();
    options.split_from = split_from;
    options.chunk_size = 64 * 1024;
    StringOutput out;
    ASSERT_EQ(SearchRhymes(query, false, out, options).outcome, SearchOutcome::Listed);
    // Where they first differ, rather than both whole.
    const std::string expected = Written(list, FindRhymes(list, nullptr, query).lines, false);
    const auto differ = std::mismatch(out.text.begin(), out.text.end(), expected.begin(), expected.end());
    EXPECT_TRUE(out.text == expected) << "split_from " << split_from << ": from byte "
                                      << differ.first - out.text.begin() << " of " << out.text.size();
  }
}

// Random lists read where they lie, in blocks of any size, whole or in
// chunks: the same lines in the same order as on the list held whole, with
// each order, syllable counts and -c; CR LF lines, a CR at a line's end,
// NUL and SUB among them.
TEST(SearchClosestRhymesTest, ReadInPlaceAgreesWithTheHeldList) {
  testing::ForRandomLists(5, 3000, [&](const std::string& bytes, const std::string& path, std::mt19937& random) {
    const std::vector<std::string> lines = testing::ModelLines(bytes);
    for (int q = 0; q < 4; ++q) {
      RhymeQuery query;
      query.ending = q == 0   ? "ab"
                     : q == 1 ? "a\r"
                              : "\xE0"
                                "ab";
      if (q == 3 && !lines.empty()) query.ending = lines[random() % lines.size()];
      if (query.ending.size() < 2) continue;
      const FinderOptions options = RandomlyAsked(random, path, query);
      const bool count_only = random() % 4 == 0;
      StringOutput out;
      const FinderResult result = SearchClosestRhymes(query, count_only, out, options);
      ASSERT_EQ(result.outcome, SearchOutcome::Listed);
      ASSERT_EQ(out.text, HeldOutput(bytes, query, count_only))
          << ::testing::PrintToString(bytes) << " word " << ::testing::PrintToString(query.ending);
    }
  });
}

}  // namespace
}  // namespace versalo
