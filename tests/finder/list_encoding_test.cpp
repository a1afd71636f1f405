#include "finder/list_encoding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace versalo {
namespace {

using namespace std::string_literals;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kUtf8Words = "слава\nправа\nябълка\n";
const std::string kCp1251Words = "\xF1\xEB\xE0\xE2\xE0\n\xEF\xF0\xE0\xE2\xE0\n";  // слава, права
const std::string kEuro = "\xE2\x82\xAC";                                         // three bytes

struct EncodingCase {
  const char* name;
  std::string bytes;
  Encoding encoding;
  bool byte_order_mark = false;
};

// What each list's start says, fed whole, a byte at a time and in pieces
// that cut sequences anywhere.
TEST(EncodingGuessTest, FindsTheEncodingFromTheStart) {
  constexpr std::size_t kLook = EncodingGuess::kLetterLook;
  const std::string ascii_look(kLook, 'a');
  const EncodingCase cases[] = {
      {"UTF-8", kUtf8Words, Encoding::kUtf8},
      {"UTF-8 after a byte order mark", kBom + kUtf8Words, Encoding::kUtf8, true},
      {"a byte order mark alone", kBom, Encoding::kUtf8, true},
      {"a byte order mark says so, whatever follows", kBom + kCp1251Words, Encoding::kUtf8, true},
      {"a byte order mark only at the start", "ab" + kBom + kCp1251Words, Encoding::kCp1251},
      {"Windows-1251", kCp1251Words, Encoding::kCp1251},
      {"ASCII alone", "cat\nhat\r\n", Encoding::kCp1251},
      {"empty", "", Encoding::kCp1251},
      {"UTF-8 after 64 KiB of ASCII", ascii_look + "\n" + kUtf8Words, Encoding::kUtf8},
      {"Windows-1251 after 64 KiB of ASCII", ascii_look + "\n" + kCp1251Words, Encoding::kCp1251},
      {"UTF-8 past the MiB looked through", std::string(EncodingGuess::kAsciiLook, 'a') + kUtf8Words,
       Encoding::kCp1251},
      {"UTF-8 then Windows-1251", kUtf8Words + kCp1251Words, Encoding::kCp1251},
      {"Windows-1251 past the 64 KiB looked at", "\xD0\xB0" + ascii_look + kCp1251Words, Encoding::kUtf8},
      {"Windows-1251 at the end of the 64 KiB", "\xD0\xB0" + std::string(kLook - 3, 'a') + "\xF2\xE0\n",
       Encoding::kCp1251},
      // The 64 KiB end inside the 21846th euro sign, which is read whole.
      {"a sequence the look cuts, whole",
       [] {
         std::string bytes;
         for (int i = 0; i < 21846; ++i) bytes += "\xE2\x82\xAC";
         return bytes + "\xFF";
       }(),
       Encoding::kUtf8},
      {"a sequence the look cuts, broken",
       [] {
         std::string bytes;
         for (int i = 0; i < 21845; ++i) bytes += "\xE2\x82\xAC";
         return bytes + "\xE2\x82\xFF";
       }(),
       Encoding::kCp1251},
      {"a sequence the list's end cuts", "ab\xD0", Encoding::kCp1251},
      {"an overlong form", "ab\xC0\x80", Encoding::kCp1251},
      {"a three-byte overlong form", "ab\xE0\x80\xAF", Encoding::kCp1251},
      {"a surrogate", "ab\xED\xA0\x80", Encoding::kCp1251},
      {"past U+10FFFF", "ab\xF4\x90\x80\x80", Encoding::kCp1251},
      {"a stray continuation byte", "ab\x80", Encoding::kCp1251},
      {"a four-byte letter", "ab\xF0\x9F\x98\x80\n", Encoding::kUtf8},
      // SUB ends the list: what follows it is not the list's.
      {"UTF-8 after a SUB", "cat\n\x1A" + kUtf8Words, Encoding::kCp1251},
      {"Windows-1251 after a SUB", kUtf8Words + "\x1A" + kCp1251Words, Encoding::kUtf8},
      {"a sequence a SUB cuts", "ab\xD0\x1A\xB0", Encoding::kCp1251},
      {"NUL bytes", "a\0b\n"s + kUtf8Words, Encoding::kUtf8},
  };
  for (const EncodingCase& c : cases) {
    for (const std::size_t piece : {c.bytes.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{4093}}) {
      EncodingGuess guess;
      for (std::size_t at = 0; at < c.bytes.size() && guess.Feed(std::string_view(c.bytes).substr(at, piece));) {
        at += piece;
      }
      EXPECT_EQ(guess.encoding(), c.encoding) << c.name << ", pieces of " << piece;
      EXPECT_EQ(guess.byte_order_mark(), c.byte_order_mark) << c.name << ", pieces of " << piece;
    }
  }
}

// It looks no further than it says: once it has what it needs, Feed is
// false, and the list is not read on for it.
TEST(EncodingGuessTest, StopsOnceItKnows) {
  const std::pair<std::string, std::size_t> cases[] = {
      {kCp1251Words + std::string(100000, 'a'), 1},                         // at the first bad byte
      {kBom + std::string(100000, 'a'), 3},                                 // at the byte order mark
      {"\xD0\xB0" + std::string(200000, 'a'), EncodingGuess::kLetterLook},  // 64 KiB from the first letter
      {std::string(2 << 20, 'a'), EncodingGuess::kAsciiLook},               // a MiB of ASCII
  };
  for (const auto& [bytes, most] : cases) {
    EncodingGuess guess;
    std::size_t fed = 0;
    while (fed < bytes.size() && guess.Feed(std::string_view(bytes).substr(fed, 1000))) fed += 1000;
    EXPECT_LT(fed, most + 1000) << bytes.size() << " bytes";
    EXPECT_FALSE(guess.Feed("more"));
  }
}

// The names --encoding takes.
TEST(ListEncodingTest, ParsesTheNames) {
  for (const char* name : {"cp1251", "CP1251", "windows-1251", "Windows-1251", "WINDOWS-1251"}) {
    EXPECT_EQ(ParseEncodingName(name), Encoding::kCp1251) << name;
  }
  for (const char* name : {"utf-8", "UTF-8", "utf8", "Utf8"})
    EXPECT_EQ(ParseEncodingName(name), Encoding::kUtf8) << name;
  for (const char* name : {"", "utf", "utf-16", "cp1252", "windows1251", "utf-8 ", "latin1"}) {
    EXPECT_FALSE(ParseEncodingName(name).has_value()) << name;
  }
}

struct ListCase {
  const char* name;
  std::string bytes;
  std::optional<Encoding> forced;
  Encoding encoding;
  std::size_t start;  // where the list's text begins
};

// A list opened, as a regular file and as a FIFO, found (or given) its
// encoding: a byte order mark is skipped only when the list is read as
// UTF-8, and what the list lends from its start on is the rest, whole,
// from the one opening.
TEST(ListEncodingTest, FindsAnOpenedListsEncoding) {
  const std::string long_ascii = std::string(100000, 'a') + "\n";
  const ListCase cases[] = {
      {"UTF-8", kUtf8Words, std::nullopt, Encoding::kUtf8, 0},
      {"UTF-8 with a byte order mark", kBom + kUtf8Words, std::nullopt, Encoding::kUtf8, 3},
      {"Windows-1251", kCp1251Words, std::nullopt, Encoding::kCp1251, 0},
      {"ASCII alone", "cat\nhat\n", std::nullopt, Encoding::kCp1251, 0},
      {"UTF-8 after 100,000 bytes of ASCII", long_ascii + kUtf8Words, std::nullopt, Encoding::kUtf8, 0},
      {"invalid UTF-8", kUtf8Words + "\xFF\n", std::nullopt, Encoding::kCp1251, 0},
      {"UTF-8 read as Windows-1251", kBom + kUtf8Words, Encoding::kCp1251, Encoding::kCp1251, 0},
      {"Windows-1251 read as UTF-8", kCp1251Words, Encoding::kUtf8, Encoding::kUtf8, 0},
      {"a byte order mark, read as UTF-8", kBom + kCp1251Words, Encoding::kUtf8, Encoding::kUtf8, 3},
      {"empty", "", std::nullopt, Encoding::kCp1251, 0},
  };
  testing::TempDir dir;
  for (const ListCase& c : cases) {
    const std::string file = dir.Write("rym.txt", c.bytes);
    const std::string fifo = dir.Path("fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      std::FILE* out = std::fopen(fifo.c_str(), "wb");
      if (out == nullptr) return;
      std::fwrite(c.bytes.data(), 1, c.bytes.size(), out);
      std::fclose(out);
    });
    for (const std::string& path : {file, fifo}) {
      const std::string label = std::string(c.name) + (path == fifo ? ", FIFO" : ", file");
      ListFile list;
      ASSERT_TRUE(list.Open(path.c_str())) << label;
      EXPECT_EQ(FindListEncoding(list, c.forced), c.encoding) << label;
      EXPECT_EQ(list.start(), c.start) << label;
      std::string lent;
      ListFile::Stream stream(list, 1000);
      const char* bytes = nullptr;
      for (std::size_t count; (count = stream.Lend(bytes, 1000)) > 0;) lent.append(bytes, count);
      EXPECT_TRUE(lent == c.bytes.substr(c.start)) << label;
    }
    writer.join();
    std::remove(fifo.c_str());
  }
}

}  // namespace
}  // namespace versalo
