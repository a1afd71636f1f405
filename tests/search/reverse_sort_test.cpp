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

// Reverse order among lines that share more than eight bytes, and more than
// the twelve that a line is first sorted by: the same on the list held, through its index, by a scan of it
// held sparse, and read in turn from a file with only the matches held.
TEST(ReverseSortTest, ReverseOrderOfLongSharedEndings) {
  const std::string bytes = Cp(
      "бнедоразгледаната\nразгледаната\nогледаната\nаната\nанедоразгледаната\n"
      "гледаната\nразгледаната\nпрегледаната\nнедоразгледаната\nкарта\n");
  const LineList list(bytes), sparse(bytes, 0);
  const ReverseIndex index(list);
  testing::TempDir dir;
  const std::string file = dir.Write("rym.txt", bytes);
  // Read from the end: "аната" ends the rest; before "гледаната" е < з < о;
  // before "разгледаната" a line's start, then "о"; equal lines in file order.
  const std::vector<std::string> ending_in_nata = {
      "аната", "гледаната", "прегледаната", "разгледаната", "разгледаната",
      "недоразгледаната", "анедоразгледаната", "бнедоразгледаната", "огледаната"};
  for (const char* ending : {"ната", "та", "?та"}) {
    RhymeQuery query = QueryFor(Cp(ending), true);
    query.order = ResultOrder::kReverse;
    SCOPED_TRACE(ending);
    std::vector<std::string> expected = ending_in_nata;
    if (std::string_view(ending) != "ната") expected.push_back("карта");  // р after н
    EXPECT_EQ(Texts(list, FindRhymes(list, nullptr, query).lines), expected);
    EXPECT_EQ(Texts(list, FindRhymes(list, &index, query).lines), expected);
    EXPECT_EQ(Texts(sparse, FindRhymes(sparse, nullptr, query).lines), expected);
    LineList held;
    EXPECT_EQ(Texts(held, FindRhymes(WordListOptions{file.c_str(), 7}, query, held).lines), expected);
  }
}

// Lines shorter than the bytes they are first sorted by, among lines with
// bytes below LF where the shorter ones have none: a line that is the end
// of another comes before it, whatever lies before it in the list.
TEST(ReverseSortTest, ReverseOrderOfShortLines) {
  struct Case {
    std::string bytes;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"\x01та\nта\n\tта\nата\n", {"та", "\x01та", "\tта", "ата"}},
      {"та\n\x01та\n", {"та", "\x01та"}},
      {"\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01та\n\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01та\n",
       {"\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01та", "\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01та"}},
  };
  for (const Case& c : cases) {
    const LineList list(Cp(c.bytes));
    const ReverseIndex index(list);
    RhymeQuery query = QueryFor(Cp("та"));
    query.order = ResultOrder::kReverse;
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(Texts(list, FindRhymes(list, nullptr, query).lines), c.found);
    EXPECT_EQ(Texts(list, FindRhymes(list, &index, query).lines), c.found);
  }
}

// The reverse order of `lines`: read from the end, equal lines in file
// order.
std::vector<LineNumber> ReverseModel(const std::vector<std::string>& lines) {
  std::vector<LineNumber> order(lines.size());
  std::iota(order.begin(), order.end(), LineNumber{0});
  std::stable_sort(order.begin(), order.end(), [&lines](LineNumber a, LineNumber b) {
    return std::lexicographical_compare(lines[a].rbegin(), lines[a].rend(), lines[b].rbegin(), lines[b].rend(),
                                        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  return order;
}

// A few matches held, in reverse order, sorted at once (or after a round
// of buckets) by where each belongs among the others, on each pass: up to
// 70 lines, from bytes at either end of their range (below 0x80 and
// above, where a signed comparison would go wrong), lines that tell apart
// only in the last of the twelve bytes they are first sorted by, or only
// after it, lines of eight or more я (all bytes 0xFF), and equal lines,
// which keep their file order.
TEST(ReverseSortTest, ReverseOrderOfFewMatches) {
  struct Case {
    const char* name;
    std::string alphabet;  // a line's bytes before "та"
    std::size_t most;      // at most this many of them
    std::string before;    // then these, the same in every line
  };
  const std::vector<Case> cases = {
      {"bytes at both ends", std::string("\x01\x7F") + Cp("ая") + "\x80", 4, ""},
      {"told apart in the twelfth byte", Cp("ая"), 1, Cp("щщщщщщщщщщщ")},
      {"told apart after twelve bytes", Cp("аб"), 3, Cp("щщщщщщщщщщщщщ")},
      {"all я", Cp("я"), 12, Cp("яяяяяяяя")},
      {"few distinct", Cp("аб"), 1, ""},
  };
  std::mt19937 random(29);
  for (const Case& c : cases) {
    for (std::size_t size = 1; size <= 70; ++size) {
      std::vector<std::string> lines;
      LineList held;
      for (std::size_t i = 0; i < size; ++i) {
        std::string line(random() % (c.most + 1), ' ');
        for (char& byte : line) byte = c.alphabet[random() % c.alphabet.size()];
        lines.push_back(line + c.before + Cp("та"));
        held.Add(lines.back());
      }
      RhymeQuery query = QueryFor(Cp("та"));
      query.order = ResultOrder::kReverse;
      const std::vector<LineNumber> expected = ReverseModel(lines);
      testing::ForEachScanPath([&](ScanPath path) {
        SCOPED_TRACE(::testing::Message() << c.name << ", " << size << " lines, " << ScanPathName(path));
        EXPECT_EQ(OrderHeld(held, query, false).lines, expected);
      });
    }
  }
}

// Many matches held, in reverse order: the order read from the end,
// wherever the first byte that tells the lines apart lies, and however the
// lines fall into its buckets (more than half of them in the first; all of
// them the same line). Some thousands are sorted through scratch memory,
// their long ranges in stretches, on one thread; from kSharedSortFrom on,
// the sort is shared between two threads, through scratch memory at
// kSharedSortFrom, in place past it.
TEST(ReverseSortTest, ReverseOrderOfManyMatches) {
  const std::string letters = Cp("абвгдежзийклмнопрстуфхцчшщъьюя");
  const auto letter = [&letters](std::mt19937& random) { return letters[random() % letters.size()]; };
  const auto any = [&](std::mt19937& random, std::size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) c = letter(random);
    return text;
  };
  struct Case {
    const char* name;
    std::function<std::string(std::mt19937&)> line;  // one line, before "та"
    bool shared;  // the keys differ, so the two threads share the sort
  };
  const std::vector<Case> cases = {
      {"any letters", [&](std::mt19937& random) { return any(random, 20); }, true},
      {"а or я before та, then any", [&](std::mt19937& random) { return any(random, 15) + (random() % 2 ? Cp("а") : Cp("я")); },
       true},
      {"most lines та alone", [&](std::mt19937& random) { return random() % 5 < 3 ? std::string() : any(random, 8); }, true},
      {"twenty bytes shared, then any",
       [&](std::mt19937& random) { return any(random, 3) + Cp("недоразгледаната") + Cp("ната"); }, false},
      {"all the same", [](std::mt19937&) { return Cp("запла"); }, false},
  };
  std::mt19937 random(17);
  for (const std::size_t size : {std::size_t{5003}, kSharedSortFrom, kSharedSortFrom + 1000})
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << ", " << size << " lines");
    std::vector<std::string> lines;
    LineList held;
    for (std::size_t i = 0; i < size; ++i) {
      lines.push_back(c.line(random) + Cp("та"));
      held.Add(lines.back());
    }
    const std::vector<LineNumber> expected = ReverseModel(lines);
    RhymeQuery query = QueryFor(Cp("та"));
    query.order = ResultOrder::kReverse;
    bool shared = false;
    const BothRunner both = [&shared](const std::function<void()>& one, const std::function<void()>& other) {
      shared = true;
#ifdef __EMSCRIPTEN__
      one();  // WebAssembly here has no threads: in turn
      other();
#else
      std::thread thread(one);
      other();
      thread.join();
#endif
    };
    EXPECT_TRUE(OrderHeld(held, query, false, both).lines == expected);
    EXPECT_EQ(shared, c.shared && size >= kSharedSortFrom);
  }
}

}  // namespace
}  // namespace versalo
