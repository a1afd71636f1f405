/*
 * Checks FindClosestRhymes against a plain model. In that model a line rhymes when it shares at
 * least two final bytes with the word and is not the word itself. Results run from the longest
 * shared ending down, and each shared length forms one group named by the word's ending.
 * ExpectClosestAsModel runs a list through the held list (dense and sparse, with and without a
 * ReverseIndex) and through a file read in blocks. The tests feed it hand-written cases, one list
 * in each order, and random lists; the Bulgarian dictionary is used only to compare index with
 * scan.
 */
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

// The closest rhymes of a word, as plainly as the rules can be written.
struct ClosestModel {
  // Indices into the model's lines, in result order.
  std::vector<LineNumber> lines;
  // Matches per syllable count, indexed by that count, taken before the syllable filter drops any.
  std::vector<std::size_t> by_syllables;
  // Each ending with how many consecutive results share exactly it.
  std::vector<std::pair<std::string, std::size_t>> groups;
};

// Counts the bytes line and word share at their ends, compared from the last byte back and bounded
// by the shorter of the two. With sound, each byte in the word's final run of letters that have a
// pair also matches that pair; so in the "sound on" cases "брат" shares all four bytes of "брад".
std::size_t ModelShared(std::string_view line, std::string_view word, bool sound) {
  std::size_t run = word.size();  // where the word's final run of obstruents starts
  while (sound && run > 0 && Model::Pair(word[run - 1]) != 0) --run;
  std::size_t shared = 0;
  while (shared < line.size() && shared < word.size()) {
    const char l = line[line.size() - 1 - shared];
    const std::size_t w = word.size() - 1 - shared;
    // A byte before the run must match exactly. For "брада" a final vowel leaves the run empty, so
    // "брата" shares only "а" and is dropped.
    if (l != word[w] && !(w >= run && l == Model::Pair(word[w]))) break;
    ++shared;
  }
  return shared;
}

ClosestModel ModelClosest(const std::vector<std::string>& lines, const RhymeQuery& query) {
  ClosestModel model;
  std::vector<std::size_t> shared(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    shared[i] = ModelShared(lines[i], query.ending, query.sound);
    // Under two shared bytes is no rhyme. Every line equal to the word is left out, however often
    // it appears, yet a longer line ending in the whole word stays.
    if (shared[i] < 2 || lines[i] == query.ending) continue;
    const std::size_t syllables = Model::Syllables(lines[i]);
    // Grows to the largest syllable count seen, leaving zeros for counts no match has.
    if (model.by_syllables.size() <= syllables) model.by_syllables.resize(syllables + 1);
    ++model.by_syllables[syllables];
    // An empty syllables list keeps every count, and the order of the listed counts does not
    // matter.
    if (query.syllables.empty() ||
        std::count(query.syllables.begin(), query.syllables.end(), syllables) > 0) {
      model.lines.push_back(static_cast<LineNumber>(i));
    }
  }
  const auto reversed = [&](LineNumber i) { return std::string(lines[i].rbegin(), lines[i].rend()); };
  // Stable, so lines of the same shared length that the order ranks equal keep file order; kFile
  // returns false for every tie.
  std::stable_sort(model.lines.begin(), model.lines.end(), [&](LineNumber a, LineNumber b) {
    if (shared[a] != shared[b]) return shared[a] > shared[b];
    // kReverse compares the lines read from their last byte backwards.
    if (query.order == ResultOrder::kReverse) return reversed(a) < reversed(b);
    if (query.order == ResultOrder::kSyllables) return Model::Syllables(lines[a]) < Model::Syllables(lines[b]);
    return false;
  });
  for (const LineNumber line : model.lines) {
    // The group's ending is cut from the word, not the line, so with sound "брат" falls under
    // "брад".
    const std::string ending = query.ending.substr(query.ending.size() - shared[line]);
    // Results are sorted by shared length, and each length names one suffix of the word, so each
    // group is one run of results.
    if (model.groups.empty() || model.groups.back().first != ending) model.groups.push_back({ending, 0});
    ++model.groups.back().second;
  }
  return model;
}

std::vector<std::pair<std::string, std::size_t>> GroupsOf(const ClosestRhymes& closest) {
  std::vector<std::pair<std::string, std::size_t>> groups;
  for (const RhymeGroup& group : closest.groups) groups.push_back({group.ending, group.count});
  return groups;
}

// Every way to the closest rhymes: the held list scanned, sparse, with its
// index, and the list read in turn from a file in small blocks. Each must
// give what the model gives.
void ExpectClosestAsModel(std::string_view bytes, const RhymeQuery& query, const std::string& trace) {
  SCOPED_TRACE(trace);
  const std::vector<std::string> lines = testing::ModelLines(bytes);
  const ClosestModel model = ModelClosest(lines, query);
  std::vector<std::string> expected;
  for (const LineNumber line : model.lines) expected.push_back(lines[line]);
  const auto texts = [](const LineList& list, const std::vector<LineNumber>& numbers) {
    std::vector<std::string> out;
    for (const LineNumber n : numbers) out.emplace_back(list.line(n));
    return out;
  };
  // Both values of the list's second argument, each with and without the index, must give the
  // model's line numbers.
  for (const std::size_t dense_up_to : {SIZE_MAX, std::size_t{0}}) {
    const LineList list(std::string(bytes), dense_up_to);
    const ReverseIndex index(list);
    for (const ReverseIndex* used : {static_cast<const ReverseIndex*>(nullptr), &index}) {
      const ClosestRhymes closest = FindClosestRhymes(list, used, query);
      EXPECT_EQ(closest.rhymes.outcome, SearchOutcome::Listed);
      EXPECT_EQ(closest.rhymes.lines, model.lines) << (used ? "index" : "scan") << dense_up_to;
      EXPECT_EQ(closest.rhymes.by_syllables, model.by_syllables);
      EXPECT_EQ(GroupsOf(closest), model.groups);
    }
  }
  const testing::TempDir dir;
  WordListOptions file{nullptr, 3};
  const std::string path = dir.Write("list.txt", bytes);
  file.path = path.c_str();
  // Lines read from the file are numbered within `held`, so this path is compared by text instead
  // of by number.
  LineList held;
  const ClosestRhymes read = FindClosestRhymes(file, query, held);
  EXPECT_EQ(read.rhymes.outcome, SearchOutcome::Listed);
  EXPECT_EQ(texts(held, read.rhymes.lines), expected) << "read in turn";
  EXPECT_EQ(read.rhymes.by_syllables, model.by_syllables);
  EXPECT_EQ(GroupsOf(read), model.groups);
}

TEST(ClosestRhymesTest, EachRule) {
  struct Case {
    const char* name;
    const char* list;
    const char* word;
    bool sound;
    std::vector<std::string> found;  // in their order
    std::vector<std::pair<std::string, std::size_t>> groups;
  };
  // For "колбище": "толбище" shares six bytes, "гробище", "лобище" and "бище" share four, and
  // "игрище" shares three. Both "ще" lines share two and both stay, so duplicates are not merged.
  // "щ" shares one and is dropped, as are "та" and "карта", which share none.
  const std::vector<Case> cases = {
      {"the word absent: longest shared ending first, then file order",
       "игрище\nта\nгробище\nщ\nще\nлобище\nкарта\nбище\nще\nтолбище\n", "колбище", false,
       {"толбище", "гробище", "лобище", "бище", "игрище", "ще", "ще"},
       {{"олбище", 1}, {"бище", 3}, {"ище", 1}, {"ще", 2}}},
      {"the word present, once or twice: never listed", "гробище\nлобище\nгробище\nще\n", "гробище", false,
       {"лобище", "ще"}, {{"обище", 1}, {"ще", 1}}},
      {"the word as the end of a longer line: listed, sharing the whole word",
       "подгробище\nгробище\n", "гробище", false, {"подгробище"}, {{"гробище", 1}}},
      {"CR LF lines are their text", "лобище\r\nгробище\r\nще\r\n", "гробище", false,
       {"лобище", "ще"}, {{"обище", 1}, {"ще", 1}}},
      {"a two-letter word", "та\nкарта\nа\nТА\nта\nвата\n", "та", false, {"карта", "вата"}, {{"та", 2}}},
      {"sound off: the pair is another letter", "брат\nград\nпрад\nад\n", "брад", false,
       {"град", "прад", "ад"}, {{"рад", 2}, {"ад", 1}}},
      {"sound on: the final run by its pairs", "брат\nград\nпрат\nат\nтат\nбрад\n", "брад", true,
       {"брат", "град", "прат", "ат", "тат"}, {{"брад", 1}, {"рад", 2}, {"ад", 2}}},
      {"sound on: a vowel ends the run", "брата\nграда\n", "брада", true, {"града"}, {{"рада", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Cp(c.list);
    RhymeQuery query = QueryFor(Cp(c.word));
    query.sound = c.sound;
    const LineList list(bytes);
    // Each case is checked twice: against its hand-written answer here, then against the model on
    // every path.
    const ClosestRhymes closest = FindClosestRhymes(list, nullptr, query);
    EXPECT_EQ(Texts(list, closest.rhymes.lines), c.found);
    std::vector<std::pair<std::string, std::size_t>> groups;
    // The expected endings are written like the list and the word, so they go through Cp too
    // before comparison.
    for (const auto& [ending, count] : c.groups) groups.push_back({Cp(ending), count});
    EXPECT_EQ(GroupsOf(closest), groups);
    ExpectClosestAsModel(bytes, query, c.name);
  }
}

TEST(ClosestRhymesTest, OrdersAndSyllablesWithinEachLength) {
  const std::string bytes = Cp("ната\nрата\nата\nзаплата\nта\nната\nбата\nкарта\nплата\n");
  const std::vector<std::string> lines = testing::ModelLines(bytes);
  const LineList list(bytes);
  struct Case {
    ResultOrder order;
    std::vector<std::size_t> kept;
    std::vector<std::string> found;
  };
  // For "плата": "заплата" shares five bytes; "ната", "рата", "ата", "ната" and "бата" share
  // "ата"; "та" and "карта" share "та". Orders move lines only within a length, so kReverse puts
  // "ата" before "бата" and "та" before "карта". kSyllables changes nothing here, since "та"
  // already comes before "карта".
  const std::vector<Case> cases = {
      {ResultOrder::kFile, {}, {"заплата", "ната", "рата", "ата", "ната", "бата", "та", "карта"}},
      {ResultOrder::kReverse, {}, {"заплата", "ата", "бата", "ната", "ната", "рата", "та", "карта"}},
      {ResultOrder::kSyllables, {}, {"заплата", "ната", "рата", "ата", "ната", "бата", "та", "карта"}},
      {ResultOrder::kFile, {2}, {"ната", "рата", "ата", "ната", "бата", "карта"}},
      {ResultOrder::kReverse, {3, 1}, {"заплата", "та"}},
      {ResultOrder::kFile, {5}, {}},
  };
  for (const Case& c : cases) {
    // The six two-syllable matches are the five "ата" lines and "карта", which is why keeping {2}
    // lists exactly those and the counts read {0, 1, 6, 1}.
    RhymeQuery query = QueryFor(Cp("плата"));
    query.order = c.order;
    query.syllables = c.kept;
    const ClosestRhymes closest = FindClosestRhymes(list, nullptr, query);
    std::vector<std::string> found;
    for (const std::string& line : Texts(list, closest.rhymes.lines)) found.push_back(line);
    EXPECT_EQ(found, c.found) << static_cast<int>(c.order);
    // Counted before any are left out; "плата" itself is no rhyme.
    EXPECT_EQ(closest.rhymes.by_syllables, (std::vector<std::size_t>{0, 1, 6, 1}));
    ExpectClosestAsModel(bytes, query, "order " + std::to_string(static_cast<int>(c.order)));
  }
}

// Both ways refuse a one-byte word and an empty one with EndingTooShort. The file way reports a
// missing file as ListMissing once the word is long enough.
TEST(ClosestRhymesTest, AWordShorterThanTwoBytes) {
  const LineList list = ListOf("аа\nа\n");
  const testing::TempDir dir;
  const std::string path = dir.Write("list.txt", Cp("аа\nа\n"));
  for (const std::string& word : {Cp("а"), std::string()}) {
    EXPECT_EQ(FindClosestRhymes(list, nullptr, QueryFor(word)).rhymes.outcome, SearchOutcome::EndingTooShort);
    LineList held;
    EXPECT_EQ(FindClosestRhymes(WordListOptions{path.c_str()}, QueryFor(word), held).rhymes.outcome,
              SearchOutcome::EndingTooShort);
  }
  LineList held;
  const std::string missing = dir.Path("none").string();
  EXPECT_EQ(FindClosestRhymes(WordListOptions{missing.c_str()}, QueryFor(Cp("аа")), held)
                .rhymes.outcome,
            SearchOutcome::ListMissing);
}

TEST(ClosestRhymesTest, AgreeWithTheModelOnRandomLists) {
  // A fixed seed, so a failing list comes back on every run.
  std::mt19937 random(23);
  for (int round = 0; round < 150; ++round) {
    const std::string bytes = RandomList(random, random() % 300);
    const LineList list(bytes);
    for (int q = 0; q < 4; ++q) {
      RhymeQuery query = RandomQuery(random, list);
      // The model compares bytes only and gives '?' no meaning, so patterns stay off.
      query.patterns = false;
      // Longer words, now and then a whole line of the list.
      if (list.size() > 0 && random() % 3 == 0) query.ending = std::string(list.line(random() % list.size()));
      // ExpectClosestAsModel expects Listed, which the search does not give for words under two
      // bytes.
      if (query.ending.size() < 2) continue;
      ExpectClosestAsModel(bytes, query, ::testing::PrintToString(bytes) + " word " +
                                             ::testing::PrintToString(query.ending));
    }
  }
}

// A word's closest rhymes through the index (the runs of each shared
// length, no candidate's line read) against the scan, on lists whose
// groups run to tens of thousands of lines: whole lines of the list, in
// each order, by sound and not, with syllables left out now and then.
TEST(ClosestRhymesTest, IndexAndScanAgreeOnTheBulgarianList) {
  // Null when the dictionary is not there, and the test is skipped.
  const HeldBulgarian* held = Bulgarian();
  if (held == nullptr) GTEST_SKIP() << "no /usr/share/dict/bulgarian";
  const LineList& list = held->list;
  const ReverseIndex& index = held->index;
  std::mt19937 random(7);
  for (int q = 0; q < 36; ++q) {
    RhymeQuery query;
    query.ending = std::string(list.line(random() % list.size()));
    if (query.ending.size() < 2) continue;
    // Sound alternates and the order cycles over q % 3, so the 36 queries meet each pair of sound
    // and order six times; every fifth query also keeps only two and three syllables.
    query.sound = q % 2 == 1;
    query.order = static_cast<ResultOrder>(q % 3);
    if (q % 5 == 0) query.syllables = {2, 3};
    // The list is large, so scan and index are compared with each other only, not with the model.
    const ClosestRhymes scanned = FindClosestRhymes(list, nullptr, query);
    const ClosestRhymes looked_up = FindClosestRhymes(list, &index, query);
    EXPECT_EQ(looked_up.rhymes.lines, scanned.rhymes.lines) << Utf8(query.ending) << " order " << q % 3;
    EXPECT_EQ(looked_up.rhymes.by_syllables, scanned.rhymes.by_syllables);
    EXPECT_EQ(GroupsOf(looked_up), GroupsOf(scanned));
  }
}

}  // namespace
}  // namespace versalo
