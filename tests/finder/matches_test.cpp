#include "finder/matches.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "search/line_scan.h"
#include "tests/finder/random_lists.h"
#include "tests/finder/string_output.h"
#include "tests/search/line_model.h"
#include "tests/support/temp_dir.h"

namespace versalo {
namespace {

using testing::StringOutput;

// Output that calls `on_write` before each write, and fails the write when
// it returns false.
class HookedOutput : public Output {
 public:
  explicit HookedOutput(std::function<bool()> on_write) : on_write_(std::move(on_write)) {}
  bool Write(std::string_view bytes) override {
    ++writes;
    if (!on_write_()) return false;
    text.append(bytes);
    return true;
  }
  std::string text;
  int writes = 0;

 private:
  std::function<bool()> on_write_;
};

// What versalo-find writes for `ending`: each model match as a line.
std::string ModelOutput(std::string_view bytes, std::string_view ending) {
  std::string text;
  for (const std::string& line : testing::ModelMatches(bytes, ending)) text += line + '\n';
  return text;
}

// The matches of the plain search of `ending`, written or counted.
FinderResult ListEnding(std::string_view ending, Output& out, const FinderOptions& options, bool count_only = false) {
  const PartSearch search = [ending](ResultSink& sink, const WordListOptions& part) {
    return FindEndingMatches(ending, sink, part);
  };
  return ListMatches(search, count_only, out, options);
}

// Searches `path` in chunks of `chunk_size` bytes (by default two halves)
// wherever it has line breaks to split at, as versalo-find searches a
// large list; or only counts the matches, as -c does.
FinderResult SearchInHalves(const std::string& path, std::string_view ending, std::string& out,
                            std::size_t block_size = 256 * 1024, std::size_t chunk_size = SIZE_MAX,
                            bool count_only = false) {
  StringOutput output;
  FinderOptions options;
  options.path = path.c_str();
  options.block_size = block_size;
  options.split_from = 0;
  options.chunk_size = chunk_size;
  const FinderResult result = ListEnding(ending, output, options, count_only);
  out = output.text;
  return result;
}

// Random lists searched in two halves, or in chunks of any size, list what
// the model lists, in order, and -c counts as many: a SUB in a chunk ends
// the list there, and lines that cross a chunk's nominal start are whole.
TEST(MatchesTest, HalvesAgreeWithTheModel) {
  std::uniform_int_distribution<std::size_t> block(1, 700), chunk(1, 1500);
  int round = 0;
  testing::ForRandomLists(
      11, 5000,
      [&](const std::string& bytes, const std::string& path, std::mt19937& random) {
        const bool chunked = round++ % 2 != 0;
        for (const char* ending : {"ab", "a\r", "\xE0\xFF"}) {
          const std::size_t chunk_size = chunked ? chunk(random) : SIZE_MAX;
          std::string out, count;
          const FinderResult result = SearchInHalves(path, ending, out, block(random), chunk_size);
          ASSERT_EQ(result.outcome, SearchOutcome::Listed);
          ASSERT_EQ(out, ModelOutput(bytes, ending)) << ::testing::PrintToString(bytes);
          const FinderResult counted = SearchInHalves(path, ending, count, block(random), chunk_size, true);
          ASSERT_EQ(counted.outcome, SearchOutcome::Listed);
          ASSERT_EQ(count, std::to_string(testing::ModelMatches(bytes, ending).size()) + "\n")
              << ::testing::PrintToString(bytes) << " chunk " << chunk_size;
        }
      },
      400);
}

// Far more matches in the second half than may wait for the first: the
// second half waits too, and nothing is lost or out of order; so too in
// chunks, each waiting for those before it.
TEST(MatchesTest, SecondHalfWaitsForTheFirst) {
  testing::TempDir dir;
  std::string bytes;
  for (int i = 0; i < 400000; ++i) bytes += std::to_string(i) + (i % 2 ? "ta\r\n" : "ta\n");
  const std::string path = dir.Write("rym.txt", bytes);
  for (const std::size_t chunk : {std::size_t{SIZE_MAX}, std::size_t{100000}}) {
    std::string out;
    EXPECT_EQ(SearchInHalves(path, "ta", out, 256 * 1024, chunk).outcome, SearchOutcome::Listed);
    EXPECT_TRUE(out == ModelOutput(bytes, "ta")) << out.size() << " bytes listed, chunk " << chunk;
  }
}

// A SUB in the first half ends the list: the second half is dropped, from
// the list and from its count.
TEST(MatchesTest, FirstHalfEndingEarlyDropsTheSecond) {
  testing::TempDir dir;
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "cat\n";
  const std::string with_sub = dir.Write("sub.txt", "hat\n\x1A" + lines);
  std::string out, count;
  EXPECT_EQ(SearchInHalves(with_sub, "at", out).outcome, SearchOutcome::Listed);
  EXPECT_EQ(out, "hat\n");
  EXPECT_EQ(SearchInHalves(with_sub, "at", count, 256 * 1024, SIZE_MAX, true).outcome, SearchOutcome::Listed);
  EXPECT_EQ(count, "1\n");
}

// Lists that cannot be opened or read (missing, a folder) and endings too
// short end as in the core.
TEST(MatchesTest, WhatCannotBeSearched) {
  testing::TempDir dir;
  std::string out;
  EXPECT_EQ(SearchInHalves(dir.Path("missing.txt").string(), "at", out).outcome, SearchOutcome::ListMissing);
  EXPECT_EQ(SearchInHalves(dir.Path(".").string(), "at", out).outcome, SearchOutcome::ListMissing);
  EXPECT_EQ(SearchInHalves(dir.Write("rym.txt", "cat\n"), "t", out).outcome, SearchOutcome::EndingTooShort);
  EXPECT_EQ(SearchInHalves(dir.Write("rym.txt", ""), "at", out).outcome, SearchOutcome::Listed);
  EXPECT_EQ(out, "");
}

// rym.txt as a FIFO: opened once, read to its end, every time. Opening it
// twice would lose what the writer sent to the first opening, and wait for
// ever on the second.
TEST(MatchesTest, FifoIsReadOnceAndWhole) {
  testing::TempDir dir;
  const std::string path = dir.Path("rym.txt").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string bytes;
  for (int i = 0; i < 30000; ++i) bytes += std::to_string(i) + (i % 3 ? "ab\n" : "ab\r\n");
  for (int round = 0; round < 40; ++round) {
    std::thread writer([&] {
      std::FILE* fifo = std::fopen(path.c_str(), "wb");
      ASSERT_NE(fifo, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), fifo);
      std::fclose(fifo);
    });
    StringOutput out;
    FinderOptions options;
    options.path = path.c_str();
    options.block_size = round % 2 ? 4096 : 128 * 1024;
    const FinderResult result = ListEnding("ab", out, options);
    writer.join();
    ASSERT_EQ(result.outcome, SearchOutcome::Listed) << "round " << round;
    ASSERT_TRUE(out.text == ModelOutput(bytes, "ab")) << "round " << round;
  }
}

// The list shrinks while a write waits, with lines longer than the output's
// writes: what is listed is whole lines of the list, in order, and the
// search ends as a read error. Searched whole and in halves, in bytes and
// in UTF-8.
TEST(MatchesTest, ShrinkWhileAWriteWaitsListsWholeLines) {
  testing::TempDir dir;
  const std::string line = std::string(69997, '\xF2') + "ab";
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += line + "\n";
  for (const std::size_t split_from : {std::size_t{1} << 40, std::size_t{0}}) {
    for (const bool utf8 : {false, true}) {
      const std::string path = dir.Write("rym.txt", bytes);
      HookedOutput out([&] { return truncate(path.c_str(), 0) == 0; });
      FinderOptions options;
      options.path = path.c_str();
      options.split_from = split_from;
      options.conversion = utf8 ? Conversion::kCp1251ToUtf8 : Conversion::kNone;
      const FinderResult result = ListEnding("ab", out, options);
      EXPECT_EQ(result.outcome, SearchOutcome::ListCutShort);
      EXPECT_FALSE(result.write_failed);
      ASSERT_GT(out.text.size(), 0u);
      // Every line listed is the list's line, whole.
      std::string whole;
      for (int i = 0; i < 69997; ++i) whole += utf8 ? "\xD1\x82" : "\xF2";  // т
      whole += "ab";
      std::size_t lines = 0;
      for (std::size_t at = 0; at < out.text.size(); ++lines) {
        const std::size_t lf = out.text.find('\n', at);
        ASSERT_NE(lf, std::string::npos) << "a line without its end";
        ASSERT_TRUE(std::string_view(out.text).substr(at, lf - at) == whole)
            << "line " << lines << ", halves " << (split_from == 0) << ", utf8 " << utf8;
        at = lf + 1;
      }
      EXPECT_LT(lines, 300u);
    }
  }
}

// The first write that fails ends the search: nothing more is written, and
// the list is read no further. The list is a FIFO whose writer would go on
// for 512 MiB; it finds its reader gone long before.
TEST(MatchesTest, FailedWriteEndsTheSearch) {
  std::signal(SIGPIPE, SIG_IGN);
  testing::TempDir dir;
  const std::string path = dir.Path("rym.txt").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string chunk;
  for (int i = 0; i < 16384; ++i) chunk += "xab\n";
  std::size_t sent = 0;
  std::thread writer([&] {
    std::FILE* fifo = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fifo, nullptr);
    while (sent < (std::size_t{512} << 20) && std::fwrite(chunk.data(), 1, chunk.size(), fifo) == chunk.size()) {
      sent += chunk.size();
    }
    std::fclose(fifo);
  });
  HookedOutput out([] { return false; });
  FinderOptions options;
  options.path = path.c_str();
  const FinderResult result = ListEnding("ab", out, options);
  writer.join();
  EXPECT_TRUE(result.write_failed);
  EXPECT_EQ(out.writes, 1);
  EXPECT_LT(sent, std::size_t{16} << 20);

  // A regular file, whole and in halves: one write, then nothing.
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "xab\n";
  const std::string regular = dir.Write("regular.txt", lines);
  for (const std::size_t split_from : {std::size_t{1} << 40, std::size_t{0}}) {
    HookedOutput failing([] { return false; });
    options.path = regular.c_str();
    options.split_from = split_from;
    EXPECT_TRUE(ListEnding("ab", failing, options).write_failed);
    EXPECT_EQ(failing.writes, 1) << "halves " << (split_from == 0);
  }
}

}  // namespace
}  // namespace versalo
