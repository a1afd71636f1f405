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
// list's bytes or converted either way: short ones by the thousand, lines
// that end just before, at and after the point where the buffer is
// written, and lines longer than the buffer, which grows for them (three
// times as long in UTF-8) or passes them on a piece at a time (from UTF-8,
// pieces that end at a whole sequence, so no letter of two or three bytes
// is cut into two '?').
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
    for (const Conversion conversion : {Conversion::kNone, Conversion::kCp1251ToUtf8, Conversion::kUtf8ToCp1251}) {
      // Lines in Windows-1251: А..я (two bytes each in UTF-8), and now and
      // then № (three), so that a piece's end falls inside either.
      std::vector<std::string> lines;
      for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        std::string line(c.sizes[i], 'a');
        for (std::size_t j = 0; j < line.size(); j += 3) {
          line[j] = static_cast<char>((i + j) % 7 == 0 ? 0xB9 : 0xC0 + (i + j) % 64);
        }
        lines.push_back(line);
      }
      StringOutput out;
      std::string expected;
      {
        OutputSink sink(conversion, out);
        for (const std::string& line : lines) {
          if (conversion == Conversion::kUtf8ToCp1251) {
            std::string utf8;
            AppendCp1251AsUtf8(line, utf8);
            sink.Add(utf8);
            expected += line;
          } else {
            sink.Add(line);
            if (conversion == Conversion::kCp1251ToUtf8) {
              AppendCp1251AsUtf8(line, expected);
            } else {
              expected += line;
            }
          }
          expected += '\n';
        }
        sink.Flush();
        EXPECT_FALSE(sink.failed());
      }
      EXPECT_TRUE(out.text == expected) << c.name << ", conversion " << static_cast<int>(conversion) << ": "
                                        << out.text.size() << " bytes written, " << expected.size() << " expected";
    }
  }
}

}  // namespace
}  // namespace versalo
