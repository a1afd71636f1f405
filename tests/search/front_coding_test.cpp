#include "search/front_coding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/search/line_model.h"

namespace versalo {
namespace {

using namespace std::string_literals;

struct Decoded {
  FrontCodingOutcome outcome;
  std::string list;
  bool fed = true;  // every Feed returned true
};

// `coded` fed in pieces of `piece` bytes (all at once for 0), after `before`
// already in the string.
Decoded Decode(std::string_view coded, std::size_t piece = 0, std::string before = "") {
  Decoded decoded{FrontCodingOutcome::kDecoded, std::move(before)};
  FrontDecoder decoder(decoded.list);
  if (piece == 0) piece = coded.size() + 1;
  for (std::size_t at = 0; at < coded.size(); at += piece) {
    decoded.fed = decoder.Feed(coded.substr(at, piece)) && decoded.fed;
  }
  decoded.outcome = decoder.Finish();
  return decoded;
}

// The header with the list's size, as web/front_code.py writes it: "VFC2"
// (or "VFC1"), the flags (bit 1 set), and the size in 8 bytes, least
// significant first.
std::string Sized(int flags, unsigned long long size, char version = '1') {
  std::string header = std::string("VFC") + version + std::string(1, static_cast<char>(flags | 2));
  for (int byte = 0; byte < 8; ++byte) header += static_cast<char>(size >> (8 * byte));
  return header;
}

// The format, byte for byte.
TEST(FrontCoding, DecodesTheFormat) {
  const struct {
    std::string coded, list;
  } cases[] = {
      {"VFC1\0"s, ""},
      {"VFC1\1"s, ""},
      {"VFC1\1\0\n"s, "\n"},
      {"VFC1\0\0a\n"s, "a"},                                // no LF at the end
      {"VFC1\1\0ab\n\2c\n\1\n"s, "ab\nabc\na\n"},           // shares up to the line before's end
      {"VFC1\1\0\xEA\xEE\xF2\r\n\3\xEA\xE8\r\n"s, "\xEA\xEE\xF2\r\n\xEA\xEE\xF2\xEA\xE8\r\n"},
      {"VFC1\0\0a\0b\n\1\x1A\n"s, "a\0b\na\x1A"s},          // NUL and SUB are bytes here
      {Sized(1, 7) + "\0ab\n\2c\n"s, "ab\nabc\n"},  // with its size
      {Sized(0, 6) + "\0ab\n\2c\n"s, "ab\nabc"},
      {Sized(1, 0), ""},
      // "VFC2" counts the bytes the line before loses at its end.
      {"VFC2\1\0ab\n\0c\n\2\n"s, "ab\nabc\na\n"},
      {"VFC2\1\0\xEA\xED\xE8\xE3\xE0\n\0\xF2\xE0\n\2\n"s,    // книга, книгата, книга
       "\xEA\xED\xE8\xE3\xE0\n\xEA\xED\xE8\xE3\xE0\xF2\xE0\n\xEA\xED\xE8\xE3\xE0\n"},
      {"VFC2\0\0a\r\n\2\x1A\0\n"s, "a\r\n\x1A\0"s},
      {"VFC2\1\0"s + std::string(300, 'x') + "\n\0y\n\xAD\2z\n"s,  // 301 - 0x12D goes: 0xAD 0x02
       std::string(300, 'x') + "\n" + std::string(300, 'x') + "y\nz\n"},
      {"VFC2\1\0ab\n\x80\x80\0c\n"s, "ab\nabc\n"},  // a count of 0 in three groups
      {Sized(1, 7, '2') + "\0ab\n\0c\n"s, "ab\nabc\n"},
  };
  for (const auto& [coded, list] : cases) {
    for (const std::size_t piece : {0, 1, 2, 3, 7}) {
      const Decoded decoded = Decode(coded, piece);
      EXPECT_EQ(decoded.outcome, FrontCodingOutcome::kDecoded) << coded << " in pieces of " << piece;
      EXPECT_TRUE(decoded.fed);
      EXPECT_EQ(decoded.list, list) << " in pieces of " << piece;
    }
  }
}

// Lists through the encoder's model and back, whole and in pieces of every
// size up to a few more than the sixteen bytes copied at a time: lines
// shorter, as long as and longer than that, lines sharing more than 255
// bytes, and the bytes the line rules name.
TEST(FrontCoding, GivesBackTheBytesItWasMadeFrom) {
  std::vector<std::string> lists = {
      "", "\n", "\n\n", "a", "a\n", "ab\nab\nab", "ab\nabc\nab\n", "b\na\nb\n", "\r\n\r\r\n",
      std::string(300, 'x') + "\n" + std::string(300, 'x') + "y\n" + std::string(299, 'x') + "\n",
      std::string(15, 'a') + "\n" + std::string(16, 'a') + "\n" + std::string(17, 'a') + "\n" +
          std::string(33, 'a') + "b\n" + std::string(32, 'a') + "\n",
  };
  std::mt19937 random(23);
  for (int i = 0; i < 40; ++i) {
    lists.push_back(testing::RandomBytes(random, std::uniform_int_distribution<std::size_t>(0, 600)(random)));
  }
  for (const std::string& list : lists) {
    for (const char version : {'1', '2'}) {
      const std::string coded = testing::ModelFrontCode(list, version);
      for (std::size_t piece = 0; piece <= 20; ++piece) {
        const Decoded decoded = Decode(coded, piece);
        ASSERT_EQ(decoded.outcome, FrontCodingOutcome::kDecoded) << "VFC" << version << " in pieces of " << piece;
        ASSERT_EQ(decoded.list, list) << "VFC" << version << " in pieces of " << piece;
      }
    }
  }
  // What the string held before stays before the list.
  EXPECT_EQ(Decode(testing::ModelFrontCode("ab\nac\n"), 1, "xyz").list, "xyzab\nac\n");
}

TEST(FrontCoding, RefusesWhatIsNotThisFormat) {
  for (const std::string& coded : {"VFC3\1\0a\n"s, "VFC0\1\0a\n"s, "vfc1\1"s, "VFC1\4\0a\n"s,
                                  "VFC1\x81\0a\n"s, "VFC2\4\0a\n"s, "VFC1\1\1a\n"s, "VFC1\1\0ab\n\3c\n"s,
                                  "\1\0ab\n"s,
                                  // "VFC2": more to drop than the line before has, in one
                                  // group or over several; more than 8 groups
                                  "VFC2\1\1a\n"s, "VFC2\1\0ab\n\3c\n"s, "VFC2\1\0ab\n\x81\x01" "c\n"s,
                                  "VFC2\1\0ab\n\x80\x80\x80\x80\x80\x80\x80\x80\0c\n"s}) {
    for (const std::size_t piece : {0, 1}) {
      const Decoded decoded = Decode(coded, piece);
      EXPECT_EQ(decoded.outcome, FrontCodingOutcome::kNotFrontCoded) << coded;
      EXPECT_FALSE(decoded.fed) << coded;
    }
  }
  // A list of another size than its header says: found at its end. (A
  // size past what the address space holds, as in 32-bit WebAssembly, is
  // more than any decoder there may take.)
  const auto huge = SIZE_MAX < (1ull << 56) ? FrontCodingOutcome::kTooLarge : FrontCodingOutcome::kNotFrontCoded;
  for (const auto& [coded, outcome] : {std::pair{Sized(1, 7) + "\0ab\n\2cd\n"s, FrontCodingOutcome::kNotFrontCoded},
                                       std::pair{Sized(1, 7) + "\0ab\n"s, FrontCodingOutcome::kNotFrontCoded},
                                       std::pair{Sized(1, 1ull << 56) + "\0ab\n"s, huge}}) {
    for (const std::size_t piece : {0, 1}) {
      EXPECT_EQ(Decode(coded, piece).outcome, outcome) << coded;
    }
  }
  // A list that grows past the size it gives is refused as it does: a line
  // of a thousand bytes, then "the same again" over and over, would
  // otherwise take a thousand times the bytes it came in.
  for (const char version : {'1', '2'}) {
    std::string list;
    FrontDecoder decoder(list);
    const std::size_t line = version == '1' ? 255 : 1000;
    EXPECT_TRUE(decoder.Feed(Sized(1, 3 * (line + 1), version) + '\0' + std::string(line, 'x') + '\n'));
    std::string same_again;
    for (int i = 0; i < 100000; ++i) same_again += version == '1' ? std::string(1, static_cast<char>(line)) + '\n' : "\0\n"s;
    EXPECT_FALSE(decoder.Feed(same_again)) << "VFC" << version;
    EXPECT_EQ(decoder.Finish(), FrontCodingOutcome::kNotFrontCoded);
    EXPECT_LE(list.size(), 3 * (line + 1)) << "VFC" << version;
  }
  // Once refused, later pieces are ignored, however good.
  std::string list;
  FrontDecoder decoder(list);
  EXPECT_FALSE(decoder.Feed("VFC0"));
  EXPECT_FALSE(decoder.Feed("\1\0ab\n"));
  EXPECT_EQ(decoder.Finish(), FrontCodingOutcome::kNotFrontCoded);
}

// The most a decoder may take bounds the list whatever its header says: a
// header that gives more is refused at once, and a list without a size
// that grows past it is refused as it is fed, holding no more than that
// and a piece; a list of just that size is taken.
TEST(FrontCoding, RefusesAListLongerThanTheMostItMayTake) {
  constexpr std::size_t kMost = 4000;
  // A line of a thousand bytes, then "the same again" (a count of 0) a
  // hundred thousand times: a few bytes that would make 100 MB.
  std::string bomb = "VFC2\1\0"s + std::string(1000, 'x') + '\n';
  for (int i = 0; i < 100000; ++i) bomb += "\0\n"s;
  const struct {
    const char* name;
    std::string coded;
    FrontCodingOutcome outcome;
  } cases[] = {
      {"a size past the most", Sized(1, 1ull << 40, '2') + "\0ab\n"s, FrontCodingOutcome::kTooLarge},
      {"a size one past the most", Sized(1, kMost + 1, '2') + "\0ab\n"s, FrontCodingOutcome::kTooLarge},
      {"copies past the most, without a size", bomb, FrontCodingOutcome::kTooLarge},
      {"a line past the most, without a size", "VFC2\1\0"s + std::string(kMost + 1, 'z') + '\n',
       FrontCodingOutcome::kTooLarge},
      {"the most, with its size", Sized(0, kMost, '2') + '\0' + std::string(kMost, 'w') + '\n',
       FrontCodingOutcome::kDecoded},
      {"the most, without a size", "VFC2\1\0"s + std::string(kMost - 1, 'v') + '\n', FrontCodingOutcome::kDecoded},
      {"the most, without a size or a last LF", "VFC2\0\0"s + std::string(kMost, 'u') + '\n',
       FrontCodingOutcome::kDecoded},
      {"one past the most with its last LF", "VFC2\1\0"s + std::string(kMost, 't') + '\n',
       FrontCodingOutcome::kTooLarge},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      std::string list;
      FrontDecoder decoder(list, kMost);
      const std::size_t size = piece == 0 ? c.coded.size() : piece;
      bool fed = true;
      for (std::size_t at = 0; at < c.coded.size(); at += size) {
        fed = decoder.Feed(std::string_view(c.coded).substr(at, size)) && fed;
        // Never much more than the most and a piece.
        EXPECT_LE(list.capacity(), kMost + 512 + size);
      }
      EXPECT_EQ(fed, c.outcome == FrontCodingOutcome::kDecoded);
      EXPECT_EQ(decoder.Finish(), c.outcome);
      if (c.outcome == FrontCodingOutcome::kDecoded) {
        EXPECT_EQ(list.size(), kMost);
      }
    }
  }
}

// Coded bytes that stop part way: only the whole lines before the cut stand.
TEST(FrontCoding, KeepsOnlyWholeLinesOfBytesCutShort) {
  const struct {
    std::string coded, list;
  } cases[] = {
      {"", ""}, {"VFC", ""}, {"VFC1", ""}, {"VFC1\1\0ab"s, ""}, {Sized(1, 7).substr(0, 8), ""},
      {"VFC1\1\0ab\n\1"s, "ab\n"}, {"VFC1\0\0ab\n\1c"s, "ab\n"},
      {"VFC1\1\0"s + std::string(40, 'q'), ""}, {"VFC2"s, ""}, {"VFC2\1\0ab\n\0c"s, "ab\n"},
      // in a count of two groups: the line before stands
      {"VFC2\1\0"s + std::string(200, 'q') + "\n\x80"s, std::string(200, 'q') + "\n"},
  };
  for (const auto& [coded, list] : cases) {
    for (const std::size_t piece : {0, 1, 5}) {
      const Decoded decoded = Decode(coded, piece);
      EXPECT_EQ(decoded.outcome, FrontCodingOutcome::kCutShort) << coded;
      EXPECT_TRUE(decoded.fed) << coded;
      EXPECT_EQ(decoded.list, list) << coded;
    }
  }
}

}  // namespace
}  // namespace versalo
