#include "finder/chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace versalo {
namespace {

struct StartsCase {
  const char* name;
  std::string bytes;
  std::size_t chunk_size;
  std::vector<std::size_t> starts;
};

// Chunks start just after the first LF at or past each nominal start (every
// chunk_size bytes, or half the list when that is less), never inside a
// line; one that would start where no LF is near is not made, and the list
// then has fewer chunks, or one.
TEST(ChunksTest, ChunkStartsAtLineStarts) {
  const std::string long_line(200000, 'x');
  const StartsCase cases[] = {
      {"halves", "aaa\nbbb\nccc\nddd\n", SIZE_MAX, {0, 12, 16}},
      {"an LF at each nominal start", "aaa\nbbb\nccc\nddd\n", 3, {0, 4, 8, 12, 16}},
      {"past each nominal start", "aaa\nbbb\nccc\nddd\n", 4, {0, 8, 16}},
      {"a line longer than a chunk", "a\n" + long_line + "\nb\nc\n", 1000, {0, 200003, 200007}},
      {"no line break", long_line, 1000, {0, 200000}},
      {"one byte", "a", 4, {0, 1}},
  };
  testing::TempDir dir;
  for (const StartsCase& c : cases) {
    const std::string path = dir.Write("rym.txt", c.bytes);
    ListFile list;
    ASSERT_TRUE(list.Open(path.c_str()));
    ListReading reading;
    reading.chunk_size = c.chunk_size;
    EXPECT_EQ(ChunkStarts(list, reading), c.starts) << c.name;
  }
}

// Two threads take every other piece of work, each piece once; what either
// throws is thrown once both are done.
TEST(ChunksTest, TwoThreadsShareTheWork) {
  std::vector<std::atomic<int>> done(101);
  OnTwoThreads([&](std::size_t first, std::size_t stride) {
    for (std::size_t k = first; k < done.size(); k += stride) ++done[k];
  });
  for (std::size_t k = 0; k < done.size(); ++k) EXPECT_EQ(done[k], 1) << k;

  for (const bool on_this_one : {false, true}) {
    std::atomic<bool> other_done{false};
    const auto fails = [] { throw std::runtime_error("failed"); };
    const auto finishes = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      other_done = true;
    };
    EXPECT_THROW(on_this_one ? OnTwoThreads(finishes, fails) : OnTwoThreads(fails, finishes), std::runtime_error);
    EXPECT_TRUE(other_done) << "thrown on this thread " << on_this_one;
  }
}

}  // namespace
}  // namespace versalo
