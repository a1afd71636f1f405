#include "finder/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/cp1251.h"
#include "tests/finder/string_output.h"

namespace versalo {
namespace {

using testing::StringOutput;

struct LinesCase {
  const char* name;
  std::vector<std::size_t> sizes;  // of the lines added, in order
};

// Lines of every size go out whole and in order, each with its LF, in the
// list's bytes or in UTF-8: short ones by the thousand, lines that end just
// before, at and after the point where the buffer is written, and lines
// longer than the buffer, which grows for them (three times as long in
// UTF-8) or passes them on a piece at a time.
TEST(OutputSinkTest, WritesEveryLineWholeAndInOrder) {
  constexpr std::size_t k = 64 * 1024;
  const LinesCase cases[] = {
      {"short lines", std::vector<std::size_t>(20000, 7)},
      {"every size of a word", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 31, 32, 33}},
      {"up to the flush point", {k - 1, 0, 5, k - 2, 1, 3}},
      // A line (with its LF) of k - 1 bytes leaves the buffer one short of
      // the flush point: the next fills the room past it, or would overfill it.
      {"past the flush point", {k - 2, 255, k - 2, 256, k - 2, 257, k - 2, 300}},
      {"longer than the buffer", {3, k + 300, 2, 5 * k + 17, 9}},
      {"long after a full buffer", {k / 2, k / 2 - 1, 3 * k, k / 3, 200000}},
      {"long after a few short", {1000, 3 * k, 40, 1000, k + 1, 2}},
      {"empty lines", {0, 0, 0}},
  };
  for (const LinesCase& c : cases) {
    for (const bool utf8 : {false, true}) {
      std::vector<std::string> lines;
      for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        std::string line(c.sizes[i], 'a');
        for (std::size_t j = 0; j < line.size(); j += 3) line[j] = static_cast<char>(0xC0 + (i + j) % 64);  // А..я
        lines.push_back(line);
      }
      StringOutput out;
      std::string expected;
      {
        OutputSink sink(utf8, out);
        for (const std::string& line : lines) {
          sink.Add(line);
          if (utf8) {
            AppendCp1251AsUtf8(line, expected);
          } else {
            expected += line;
          }
          expected += '\n';
        }
        sink.Flush();
        EXPECT_FALSE(sink.failed());
      }
      EXPECT_TRUE(out.text == expected) << c.name << ", utf8 " << utf8 << ": " << out.text.size()
                                        << " bytes written, " << expected.size() << " expected";
    }
  }
}

}  // namespace
}  // namespace versalo
