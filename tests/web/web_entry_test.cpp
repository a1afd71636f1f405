// The core's entry points for the page, called as the worker calls them:
// what the worker hands over, however bad, gives an outcome, never an abort.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "search/cp1251.h"
#include "tests/search/line_model.h"
#include "web/versalo_web.h"

namespace {

using versalo::web::kListed;
using versalo::web::kRunning;

void HoldList(std::string_view bytes) {
  char* at = versalo_list_buffer(bytes.size());
  ASSERT_NE(at, nullptr);
  std::memcpy(at, bytes.data(), bytes.size());
  ASSERT_EQ(versalo_list_ready(0), 0);
}

// A search as the worker runs it, to its end: its status, and its rows.
std::pair<int, std::string> Search(const char* ending, int order, const char* syllables) {
  int status = versalo_search(ending, 1, 0, order, syllables);
  while (status == kRunning) status = versalo_search_step(1 << 20);
  return {status, status == kListed ? versalo_rows(0, 100, 0) : ""};
}

// `coded` fed as the worker feeds a download, in pieces of `piece` bytes:
// true when every piece was taken and the whole made a list.
bool FeedFrontCoded(std::string_view coded, std::size_t piece, std::size_t most = SIZE_MAX) {
  versalo_front_begin(most);
  bool taken = true;
  for (std::size_t at = 0; at < coded.size(); at += piece) {
    const std::string_view bytes = coded.substr(at, piece);
    char* room = versalo_front_piece(bytes.size());
    if (room == nullptr) return false;
    std::memcpy(room, bytes.data(), bytes.size());
    taken = versalo_front_feed(bytes.size()) == 1 && taken;
  }
  return versalo_front_end() == 1 && taken;
}

// The Bulgarian words (Windows-1251) for та, кота, работа, парата, тата.
const std::string kList = "\xF2\xE0\r\n\xEA\xEE\xF2\xE0\r\n\xF0\xE0\xE1\xEE\xF2\xE0\r\n"
                          "\xEF\xE0\xF0\xE0\xF2\xE0\r\n\xF2\xE0\xF2\xE0\r\n";

// Syllable counts or an order that mean nothing, from an address or an
// older page, are the default: every count, file order.
TEST(WebEntry, BadOptionsAreTheDefault) {
  HoldList(kList);
  for (const bool indexed : {false, true}) {
    if (indexed) ASSERT_EQ(versalo_build_index(), 1);
    const auto all = Search("та", 0, "");
    ASSERT_EQ(all.first, kListed);
    EXPECT_EQ(all.second, "та\nкота\nработа\nпарата\nтата\n");
    EXPECT_STREQ(versalo_by_syllables(), "1\t1\n2\t2\n3\t2\n");
    EXPECT_EQ(Search("та", 0, "2").second, "кота\nтата\n");  // a good count is kept
    for (const char* bad : {"x", "1,", ",", "-", "2-1", " 2", "2 ", "1001", "99999999999999999999",
                            "18446744073709551616", "1,,2", "+2"}) {
      EXPECT_EQ(Search("та", 0, bad), all) << bad << (indexed ? ", indexed" : "");
      EXPECT_EQ(versalo_closest_rhymes("кота", 0, 0, bad), kListed) << bad;
      EXPECT_EQ(versalo_result_count(), 4u) << bad;
    }
    for (const int order : {-1, 3, 1 << 30}) {
      EXPECT_EQ(Search("та", order, ""), all) << order;
    }
  }
}

// The Bulgarian list as the worker feeds it: front coded, in pieces.
TEST(WebEntry, TakesAFrontCodedListInPieces) {
  HoldList("before\n");
  const std::string coded = versalo::testing::ModelFrontCode(kList);
  for (const std::size_t piece : {1, 3, 64}) {
    ASSERT_TRUE(FeedFrontCoded(coded, piece));
    ASSERT_EQ(versalo_list_ready(0), 0);
    EXPECT_EQ(versalo_list_lines(), 5u);
    EXPECT_EQ(Search("та", 0, "").second, "та\nкота\nработа\nпарата\nтата\n");
  }
}

// The site's own list, as the build's encoder wrote it, fed as the worker
// feeds it: exactly the list it was made from, every line held.
TEST(WebEntry, TakesTheSitesList) {
  const auto read = [](const char* path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  const std::string coded = read(VERSALO_WEB_CODED), list = read(VERSALO_WEB_LIST);
  ASSERT_GT(list.size(), 1000000u);
  ASSERT_TRUE(FeedFrontCoded(coded, 65536));
  ASSERT_EQ(versalo_list_ready(0), 0);
  EXPECT_EQ(versalo_list_lines(), versalo::testing::ModelLines(list).size());
  // The matches of a few endings, as the model finds them in the original.
  for (const char* ending : {"та", "ище", "ане", "ия"}) {
    std::string cp1251;
    ASSERT_TRUE(versalo::Utf8ToCp1251(ending, cp1251));
    std::string model;
    for (const std::string& line : versalo::testing::ModelMatches(list, cp1251)) {
      versalo::AppendCp1251AsUtf8(line, model);
      model += '\n';
    }
    ASSERT_GT(model.size(), 0u) << ending;
    int status = versalo_search(ending, 0, 0, 0, "");
    while (status == kRunning) status = versalo_search_step(1 << 20);
    ASSERT_EQ(status, kListed);
    EXPECT_TRUE(versalo_rows(0, versalo_result_count(), 0) == model) << ending;
  }
}

// Readying the core's code on a list of its own leaves the list held and
// the results listed as they were.
TEST(WebEntry, WarmingUpLeavesTheListAndItsResults) {
  HoldList(kList);
  const auto [status, rows] = Search("та", 0, "");
  ASSERT_EQ(status, kListed);
  versalo_warm_up();
  EXPECT_EQ(versalo_list_lines(), 5u);
  EXPECT_EQ(versalo_result_count(), 5u);
  EXPECT_EQ(versalo_rows(0, 100, 0), rows);
  EXPECT_EQ(Search("ата", 0, "").second, "парата\nтата\n");
}

// Bytes that are no front-coded list, or stop part way, are refused, and
// the list before stays.
TEST(WebEntry, RefusesABadFrontCodedList) {
  HoldList("one\ntwo\n");
  const std::string coded = versalo::testing::ModelFrontCode(kList);
  for (const std::string& bad : {std::string("VFC9\1\0a\n"), coded.substr(0, coded.size() - 1),
                                 std::string()}) {
    for (const std::size_t piece : {1, 64}) {
      EXPECT_FALSE(FeedFrontCoded(bad, piece));
      EXPECT_EQ(versalo_list_lines(), 2u);
    }
  }
  // A feed without a decoding begun, or of more than the room given.
  EXPECT_EQ(versalo_front_feed(1), 0);
  versalo_front_begin(SIZE_MAX);
  versalo_front_piece(4);
  EXPECT_EQ(versalo_front_feed(5), 0);
  EXPECT_EQ(versalo_front_end(), 0);
}

// A download whose list would grow past the most the page takes is
// refused as it is fed, whatever its header says, and the list before
// stays: a size larger than that, a size past the address space, and none
// at all with the same line over and over (a few bytes of gzip each).
TEST(WebEntry, RefusesAListPastTheMostTaken) {
  HoldList("one\ntwo\n");
  constexpr std::size_t kMost = 1 << 20;
  const auto sized = [](unsigned long long size) {
    std::string header = "VFC2\3";
    for (int k = 0; k < 8; ++k) header += static_cast<char>(size >> (8 * k) & 0xFF);
    return header;
  };
  using std::string_literals::operator""s;
  std::string bomb = "VFC2\1\0"s + std::string(1000, 'a') + "\n";
  for (int k = 0; k < 2000; ++k) bomb += "\0\n"s;  // the line before, whole
  ASSERT_TRUE(FeedFrontCoded(sized(2) + "\0a\n"s, 4096, kMost));  // as the header says
  for (const std::string& coded : {sized(kMost + 1) + "\0a\n"s, sized(1ull << 40) + "\0a\n"s, bomb}) {
    EXPECT_FALSE(FeedFrontCoded(coded, 4096, kMost));
    EXPECT_EQ(versalo_list_lines(), 2u);
  }
  // The same bomb, with room for it, is a list.
  ASSERT_TRUE(FeedFrontCoded(bomb, 4096, 4 * kMost));
  ASSERT_EQ(versalo_list_ready(0), 0);
  EXPECT_EQ(versalo_list_lines(), 2001u);
}

// Memory that runs out is said (a null buffer), not an abort of the core,
// and the core goes on with the next list.
TEST(WebEntry, MemoryThatRunsOutIsSaid) {
  EXPECT_EQ(versalo_list_buffer(std::size_t{3} << 30), nullptr);  // past what the test's core may grow to
  HoldList(kList);
  EXPECT_EQ(Search("та", 0, "").second, "та\nкота\nработа\nпарата\nтата\n");
}

// A search whose matches take more memory than there is (a line of 500
// million vowels: a count for each number of syllables up to its own, 2 GB
// of them, past what the test's core may grow to) says so, lets its
// results go, and the next search is made.
TEST(WebEntry, ASearchPastTheMemorySaysSo) {
  HoldList(kList);
  ASSERT_EQ(Search("та", 0, "").first, kListed);
  constexpr std::size_t kVowels = 500'000'000;
  constexpr std::string_view kLast = "\n\xE1\xE0\n";  // ба
  char* at = versalo_list_buffer(kVowels + kLast.size());
  ASSERT_NE(at, nullptr);
  std::memset(at, 0xE0, kVowels);  // а
  std::memcpy(at + kVowels, kLast.data(), kLast.size());
  ASSERT_EQ(versalo_list_ready(0), 0);
  EXPECT_EQ(Search("аа", 0, "").first, versalo::web::kNoMemory);
  EXPECT_EQ(versalo_result_count(), 0u);
  EXPECT_EQ(Search("ба", 0, ""), std::make_pair(static_cast<int>(kListed), std::string("ба\n")));
}

// A byte order mark opening a UTF-8 list is no part of its first line: the
// list is read as it would be without it, in Windows-1251.
TEST(WebEntry, ByteOrderMarkIsNoPartOfTheList) {
  const std::string list = "\xEF\xBB\xBF" "та\r\nкота\rработа\nтата";
  char* at = versalo_list_buffer(list.size());
  ASSERT_NE(at, nullptr);
  std::memcpy(at, list.data(), list.size());
  ASSERT_EQ(versalo_list_ready(1), 1);  // turned into Windows-1251
  EXPECT_EQ(Search("та", 0, "").second, "та\nкота\rработа\nтата\n");
}

// A line longer than the most a row holds comes as its end, cut at a whole
// character in a list kept as UTF-8, and is told cut; asked whole, whole.
TEST(WebEntry, RowsHoldTheEndsOfLongLines) {
  const std::string longest = std::string(100000, 'x') + "бота";
  for (const bool utf8 : {false, true}) {
    std::string list = "бота\n" + longest + "\n語бота\n";
    if (!utf8) ASSERT_TRUE(versalo::Utf8ToCp1251(std::string("бота\n") + longest + "\nработа\n", list));
    char* at = versalo_list_buffer(list.size());
    ASSERT_NE(at, nullptr);
    std::memcpy(at, list.data(), list.size());
    ASSERT_EQ(versalo_list_ready(utf8 ? 1 : 0), 0);
    ASSERT_EQ(versalo_search("бота", 0, 0, 0, ""), kRunning);
    while (versalo_search_step(1 << 20) == kRunning) {
    }
    ASSERT_EQ(versalo_result_count(), 3u);
    EXPECT_EQ(versalo_rows(0, 3, 5), std::string("бота\nxбота\n") + (utf8 ? "語бота\n" : "абота\n"));
    EXPECT_STREQ(versalo_rows_cut(), utf8 ? "1" : "1,2");
    EXPECT_EQ(versalo_rows(1, 1, 0), longest + "\n");
    EXPECT_STREQ(versalo_rows_cut(), "");
  }
}

// A word's endings come as their lengths, in characters, however long the
// word and however many of its endings the list has: each ending written
// out would be the square of the word's length.
TEST(WebEntry, AWordsEndingsComeAsTheirLengths) {
  constexpr std::size_t kLetters = 10000;
  std::string word, half;
  for (std::size_t k = 0; k < kLetters; ++k) word += "а";
  for (std::size_t k = 0; k < kLetters / 2; ++k) half += "а";
  for (const bool utf8 : {false, true}) {
    std::string list = word + "\n" + half + "\n語\n";
    if (!utf8) ASSERT_TRUE(versalo::Utf8ToCp1251(word + "\n" + half + "\nб\n", list));
    char* at = versalo_list_buffer(list.size());
    ASSERT_NE(at, nullptr);
    std::memcpy(at, list.data(), list.size());
    ASSERT_EQ(versalo_list_ready(utf8 ? 1 : 0), 0);
    for (const bool indexed : {false, true}) {
      // A list kept as UTF-8 has no index: its order would be of bytes.
      if (indexed) ASSERT_EQ(versalo_build_index(), utf8 ? 0 : 1);
      ASSERT_EQ(versalo_word_endings(word.c_str()), kListed);
      std::string expected;
      for (std::size_t length = 2; length <= kLetters; ++length) {
        expected += std::to_string(length) + (length <= kLetters / 2 ? "\t2\n" : "\t1\n");
      }
      EXPECT_TRUE(versalo_text() == expected) << (utf8 ? "UTF-8" : "Windows-1251") << (indexed ? ", indexed" : "");
      // Its closest rhymes' groups come as lengths too.
      ASSERT_EQ(versalo_closest_rhymes(word.c_str(), 0, 0, ""), kListed);
      EXPECT_EQ(versalo_rhyme_groups(), std::to_string(kLetters / 2) + "\t1\n") << utf8;
    }
  }
}

// A list kept as UTF-8 (it holds a letter Windows-1251 lacks) is searched
// by its letters, as the same words are in Windows-1251: "слава" rhymes
// with "права", not "работа", which shares it one letter of two bytes.
TEST(WebEntry, AListKeptAsUtf8CountsLetters) {
  const std::string list = "слава\nработа\nправа\nдѣла\nкрава\nбар\nба\n";
  char* at = versalo_list_buffer(list.size());
  ASSERT_NE(at, nullptr);
  std::memcpy(at, list.data(), list.size());
  ASSERT_EQ(versalo_list_ready(1), 0);
  ASSERT_EQ(versalo_build_index(), 0);
  ASSERT_EQ(versalo_closest_rhymes("слава", 0, 0, ""), kListed);
  EXPECT_STREQ(versalo_rows(0, 100, 0), "права\nкрава\n");
  EXPECT_STREQ(versalo_rhyme_groups(), "3\t2\n");
  EXPECT_EQ(Search("??а", 1, ""), std::make_pair(int{kListed}, std::string("слава\nкрава\nправа\nдѣла\nработа\n")));
  EXPECT_EQ(Search("д?ла", 0, ""), std::make_pair(int{kListed}, std::string("дѣла\n")));
  EXPECT_STREQ(versalo_by_syllables(), "1\t1\n");  // ѣ is no vowel of the rule
  EXPECT_EQ(Search("ѣ", 0, "").first, versalo::web::kTooShort);
  ASSERT_EQ(versalo_word_endings("дѣла"), kListed);
  EXPECT_STREQ(versalo_text(), "2\t1\n3\t1\n4\t1\n");
}

}  // namespace
