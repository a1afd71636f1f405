// Lists in UTF-8: every rule counts letters, so that a list of letters
// that Windows-1251 also writes answers every search as it does in
// Windows-1251, and letters that it does not write are letters all the same.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "search/closest_rhymes.h"
#include "search/letters.h"
#include "search/line_list.h"
#include "search/reverse_index.h"
#include "search/rhyme_search.h"
#include "search/word_endings.h"
#include "tests/search/rhyme_model.h"
#include "tests/support/temp_dir.h"

namespace versalo {
namespace {

RhymeQuery InUtf8(RhymeQuery query) {
  query.ending = Utf8(query.ending);
  query.encoding = Encoding::kUtf8;
  return query;
}

std::vector<std::string> GroupsOf(const ClosestRhymes& closest, bool utf8) {
  std::vector<std::string> groups;
  for (const RhymeGroup& group : closest.groups) {
    groups.push_back((utf8 ? group.ending : Utf8(group.ending)) + ":" + std::to_string(group.count));
  }
  return groups;
}

// The same list and the same queries in both encodings: the same lines,
// counts, groups and endings; the Windows-1251 list through its index, the
// UTF-8 one line by line, held and read in turn from a file.
void ExpectSameAnswers(const std::string& cp1251_bytes, const std::vector<RhymeQuery>& queries,
                       bool read_in_turn = true, bool sparse = false) {
  const LineList cp(cp1251_bytes);
  const ReverseIndex index(cp);
  // Now and then held sparse, as a huge list is.
  const LineList utf8(Utf8(cp1251_bytes), sparse ? 0 : SIZE_MAX);
  testing::TempDir dir;
  const std::string cp_path = dir.Write("cp1251.txt", cp1251_bytes);
  const std::string utf8_path = dir.Write("utf8.txt", Utf8(cp1251_bytes));
  for (const RhymeQuery& query : queries) {
    const RhymeQuery in_utf8 = InUtf8(query);
    SCOPED_TRACE(in_utf8.ending + " patterns " + std::to_string(query.patterns) + " sound " +
                 std::to_string(query.sound) + " order " + std::to_string(static_cast<int>(query.order)) +
                 " syllables " + std::to_string(query.syllables.size()));
    const RhymeResult want = FindRhymes(cp, &index, query);
    const RhymeResult got = FindRhymes(utf8, nullptr, in_utf8);
    EXPECT_EQ(got.outcome, want.outcome);
    EXPECT_EQ(got.lines, want.lines);
    EXPECT_EQ(got.by_syllables, want.by_syllables);
    // An index given with a UTF-8 query is of no use to it: the same.
    EXPECT_EQ(FindRhymes(utf8, &index, in_utf8).lines, want.lines);

    const ClosestRhymes want_closest = FindClosestRhymes(cp, &index, query);
    const ClosestRhymes got_closest = FindClosestRhymes(utf8, nullptr, in_utf8);
    EXPECT_EQ(got_closest.rhymes.outcome, want_closest.rhymes.outcome);
    EXPECT_EQ(got_closest.rhymes.lines, want_closest.rhymes.lines);
    EXPECT_EQ(got_closest.rhymes.by_syllables, want_closest.rhymes.by_syllables);
    EXPECT_EQ(GroupsOf(got_closest, true), GroupsOf(want_closest, false));

    std::vector<std::string> want_endings, got_endings;
    for (const EndingCount& ending : CountWordEndings(cp, &index, query.ending)) {
      want_endings.push_back(Utf8(ending.ending) + ":" + std::to_string(ending.count));
    }
    for (const EndingCount& ending : CountWordEndings(utf8, nullptr, in_utf8.ending, Encoding::kUtf8)) {
      got_endings.push_back(std::string(ending.ending) + ":" + std::to_string(ending.count));
    }
    EXPECT_EQ(got_endings, want_endings);

    if (!read_in_turn || want.outcome == SearchOutcome::EndingTooShort) continue;
    std::vector<std::string> want_read;
    for (const std::string& line : ReadRhymeLines(cp_path, 64, query)) want_read.push_back(Utf8(line));
    EXPECT_EQ(ReadRhymeLines(utf8_path, 64, in_utf8), want_read);
    LineList held_cp, held_utf8;
    const ClosestRhymes read_closest = FindClosestRhymes(WordListOptions{utf8_path.c_str(), 64}, in_utf8, held_utf8);
    const ClosestRhymes want_read_closest = FindClosestRhymes(WordListOptions{cp_path.c_str(), 64}, query, held_cp);
    std::vector<std::string> read_texts;
    for (const LineNumber line : read_closest.rhymes.lines) read_texts.emplace_back(held_utf8.line(line));
    EXPECT_EQ(read_texts, Texts(held_cp, want_read_closest.rhymes.lines));
  }
}

TEST(Utf8ListsTest, EveryRuleAnswersAsInWindows1251) {
  // Words whose rules differ once letters are counted as bytes: "слава" and
  // "работа" share one letter (two bytes); "а" sorts before "р" (whose
  // last byte in UTF-8 is smaller); "в" and "ф" pair, but differ in their
  // first byte as well as their second.
  const std::string list =
      Cp("слава\nправа\nкрава\nработа\nбрат\nград\nкрад\nграт\nябълка\nвръв\nвръф\nкров\nкроф\nбар\nба\nабв\n"
         "Слава\nСЛАВА\nа\nта\nята\nмата\nматра\nйод\nйот\nсъд\nсът\nглас\nглаз\n?а\nа?\nWord\nsword\n");
  std::vector<RhymeQuery> queries;
  for (const char* ending :
       {"ава", "слава", "ата", "та", "а",  "ад",  "ат", "ов",  "оф",   "ъв",     "ас",   "аз", "т?",
        "?а",  "с?ава", "??",  "а?", "рд", "ord", "d",  "бар", "кров", "ябълка", "глас", "съд"}) {
    for (const bool patterns : {false, true}) {
      for (const bool sound : {false, true}) {
        for (const ResultOrder order : {ResultOrder::kFile, ResultOrder::kReverse, ResultOrder::kSyllables}) {
          RhymeQuery query = QueryFor(Cp(ending), patterns, sound);
          query.order = order;
          queries.push_back(query);
          query.syllables = {2};
          queries.push_back(query);
        }
      }
    }
  }
  ExpectSameAnswers(list + "\n", queries);
}

TEST(Utf8ListsTest, RandomListsAnswerAsInWindows1251) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 150; ++round) {
    const std::string bytes = RandomList(random, random() % 400);
    const LineList cp(bytes);
    std::vector<RhymeQuery> queries;
    for (int i = 0; i < 6; ++i) queries.push_back(RandomQuery(random, cp));
    SCOPED_TRACE(round);
    ExpectSameAnswers(bytes, queries, round % 10 == 0, round % 2 == 1);
  }
}

TEST(Utf8ListsTest, TheBulgarianListAsItComes) {
  const HeldBulgarian* held = Bulgarian();
  if (held == nullptr) GTEST_SKIP() << "no /usr/share/dict/bulgarian";
  std::ifstream in("/usr/share/dict/bulgarian", std::ios::binary);
  const std::string utf8_bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const LineList utf8(utf8_bytes);
  ASSERT_EQ(utf8.size(), held->list.size());
  for (const char* word : {"работа", "слава", "град", "ище"}) {
    for (const ResultOrder order : {ResultOrder::kFile, ResultOrder::kReverse, ResultOrder::kSyllables}) {
      RhymeQuery query = QueryFor(Cp(word), false, true);
      query.order = order;
      SCOPED_TRACE(std::string(word) + " " + std::to_string(static_cast<int>(order)));
      EXPECT_EQ(FindRhymes(utf8, nullptr, InUtf8(query)).lines, FindRhymes(held->list, &held->index, query).lines);
      const ClosestRhymes want = FindClosestRhymes(held->list, &held->index, query);
      const ClosestRhymes got = FindClosestRhymes(utf8, nullptr, InUtf8(query));
      EXPECT_EQ(got.rhymes.lines, want.rhymes.lines);
      EXPECT_EQ(GroupsOf(got, true), GroupsOf(want, false));
    }
  }
}

// Letters that Windows-1251 does not write, and bytes that are no letter.
TEST(Utf8ListsTest, LettersBeyondWindows1251) {
  // ѣ is two bytes, 😀 four, € three; "\xD0" alone and "\xB0" alone are
  // bytes of no whole sequence, each a letter of its own.
  const LineList list(std::string("дѣла\nдела\nд😀ла\nд€ла\nдла\nоЄ\nоѲ\nоф\nов\nѣѣ\nѣ\n\xD0\xD0\n\xB0\xB0\n"));
  struct Case {
    const char* ending;
    bool patterns, sound;
    ResultOrder order;
    std::vector<LineNumber> lines;  // in the query's order
  };
  const Case cases[] = {
      // '?' is one letter, however many bytes it takes.
      {"д?ла", true, false, ResultOrder::kFile, {0, 1, 2, 3}},
      {"??", true, false, ResultOrder::kFile, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}},
      {"ѣла", false, false, ResultOrder::kFile, {0}},
      // By sound в allows ф and nothing else: not "Є" or "Ѳ", whose bytes
      // mix those of в and ф.
      {"ов", false, true, ResultOrder::kFile, {7, 8}},
      {"оф", false, true, ResultOrder::kFile, {7, 8}},
      // Two letters, whatever their bytes; one is too few.
      {"ѣѣ", false, false, ResultOrder::kFile, {9}},
      {"\xB0\xB0", false, false, ResultOrder::kFile, {12}},
      {"\xD0\xD0", false, false, ResultOrder::kFile, {11}},
      // Letters from the end, each by its code point (Є < а < в < ф < ѣ <
      // Ѳ; д < е < ѣ < € < 😀), a byte of no sequence after them all.
      {"??", true, false, ResultOrder::kReverse, {5, 4, 1, 0, 3, 2, 8, 7, 9, 6, 12, 11}},
  };
  for (const Case& c : cases) {
    RhymeQuery query = QueryFor(c.ending, c.patterns, c.sound);
    query.encoding = Encoding::kUtf8;
    query.order = c.order;
    EXPECT_EQ(FindRhymes(list, nullptr, query).lines, c.lines) << c.ending;
  }
  for (const char* too_short : {"ѣ", "😀", "а", "\xD0\xB0", "a"}) {
    RhymeQuery query = QueryFor(too_short);
    query.encoding = Encoding::kUtf8;
    EXPECT_EQ(FindRhymes(list, nullptr, query).outcome, SearchOutcome::EndingTooShort) << too_short;
    EXPECT_EQ(FindClosestRhymes(list, nullptr, query).rhymes.outcome, SearchOutcome::EndingTooShort) << too_short;
    EXPECT_TRUE(CountWordEndings(list, nullptr, too_short, Encoding::kUtf8).empty()) << too_short;
  }
  // The closest rhymes of "дѣла" share whole letters: ла with four lines.
  RhymeQuery word = QueryFor("дѣла");
  word.encoding = Encoding::kUtf8;
  const ClosestRhymes closest = FindClosestRhymes(list, nullptr, word);
  EXPECT_EQ(closest.rhymes.lines, (std::vector<LineNumber>{1, 2, 3, 4}));
  EXPECT_EQ(GroupsOf(closest, true), std::vector<std::string>{"ла:4"});
  std::vector<std::string> endings;
  for (const EndingCount& ending : CountWordEndings(list, nullptr, "дѣла", Encoding::kUtf8)) {
    endings.push_back(std::string(ending.ending) + ":" + std::to_string(ending.count));
  }
  EXPECT_EQ(endings, (std::vector<std::string>{"ла:5", "ѣла:1", "дѣла:1"}));
}

}  // namespace
}  // namespace versalo
