// Random word lists written to a file, for the finder's tests that hold its
// searches against the model or the list held whole.
#ifndef VERSALO_TESTS_FINDER_RANDOM_LISTS_H
#define VERSALO_TESTS_FINDER_RANDOM_LISTS_H

#include <functional>
#include <random>
#include <string>

#include "tests/search/line_model.h"
#include "tests/support/temp_dir.h"

namespace versalo::testing {

// Calls `check` on `rounds` random lists of up to `max_size` bytes, each
// also written to the file at `path`, with the generator that made them.
inline void ForRandomLists(unsigned seed, std::size_t max_size,
                           const std::function<void(const std::string& bytes, const std::string& path,
                                                    std::mt19937& random)>& check,
                           int rounds = 200) {
  TempDir dir;
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> size(0, max_size);
  for (int round = 0; round < rounds; ++round) {
    const std::string bytes = RandomBytes(random, size(random));
    check(bytes, dir.Write("rym.txt", bytes), random);
  }
}

}  // namespace versalo::testing

#endif  // VERSALO_TESTS_FINDER_RANDOM_LISTS_H
