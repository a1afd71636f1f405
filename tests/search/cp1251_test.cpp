#include "search/cp1251.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#ifdef __linux__
#include <iconv.h>
#endif

namespace versalo {
namespace {

#ifdef __linux__
// Every byte converts as the C library's own converter does; 0x98, which
// the code page leaves undefined, becomes U+FFFD. So do they all in one
// text, in two orders, appended after what a string held and written into
// memory of exactly the size that three bytes a byte take (which the
// sanitizer build checks).
TEST(Cp1251Test, AgreesWithIconvOnEveryByte) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // `widest`: the bytes that take three bytes each, which fill that room.
  std::string all, all_expected, backward, backward_expected, widest, widest_expected;
  for (int byte = 0; byte < 256; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = out;
    std::size_t in_left = 1, out_left = sizeof out;
    const bool known = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
    const std::string expected = known ? std::string(out, out_ptr) : "\xEF\xBF\xBD";
    std::string ours;
    AppendCp1251AsUtf8(std::string(1, static_cast<char>(byte)), ours);
    EXPECT_EQ(ours, expected) << "byte " << byte;
    all += static_cast<char>(byte);
    all_expected += expected;
    backward.insert(backward.begin(), static_cast<char>(byte));
    backward_expected.insert(0, expected);
    if (expected.size() == kMostUtf8PerCp1251Byte) {
      widest += static_cast<char>(byte);
      widest_expected += expected;
    }
    if (known) {
      std::string back;
      EXPECT_TRUE(Utf8ToCp1251(expected, back)) << "byte " << byte;
      EXPECT_EQ(back, std::string(1, static_cast<char>(byte)));
    }
  }
  iconv_close(cd);
  for (const auto& [text, expected] : {std::pair{all, all_expected}, std::pair{backward, backward_expected},
                                      std::pair{widest, widest_expected}}) {
    std::string appended = "ab";
    AppendCp1251AsUtf8(text, appended);
    EXPECT_EQ(appended, "ab" + expected);
    const std::size_t room = text.size() * kMostUtf8PerCp1251Byte;
    const std::unique_ptr<char[]> exact(new char[room]);
    char* end = WriteCp1251AsUtf8(text, exact.get());
    EXPECT_EQ(std::string(exact.get(), static_cast<std::size_t>(end - exact.get())), expected);
  }
}
#endif

struct Utf8Case {
  const char* utf8;
  bool ok;
  const char* cp1251;
};

// UTF-8 that Windows-1251 can write converts; anything else is refused.
TEST(Cp1251Test, ConvertsOnlyWhatTheCodePageWrites) {
  const Utf8Case cases[] = {
      {"та", true, "\xF2\xE0"},
      {"ЁЖ №", true, "\xA8\xC6 \xB9"},
      {"at\r\x1A", true, "at\r\x1A"},
      {"€—", true, "\x88\x97"},
      {"", true, ""},
      {"日本", false, ""},           // no such characters in the code page
      {"\xEF\xBF\xBD", false, ""},  // U+FFFD stands for no byte
      {"\xD1", false, ""},          // truncated sequence
      {"\xC0\xB0", false, ""},      // overlong form
      {"\xED\xA0\x80", false, ""},  // surrogate
      {"\xFF", false, ""},          // no UTF-8 lead byte
      {"\x80", false, ""},          // lone continuation byte
  };
  for (const Utf8Case& c : cases) {
    std::string out;
    EXPECT_EQ(Utf8ToCp1251(c.utf8, out), c.ok) << c.utf8;
    if (c.ok) {
      EXPECT_EQ(out, c.cp1251) << c.utf8;
    }
  }
}

std::string AsCp1251(std::string_view utf8) {
  std::string out(utf8.size(), '\0');
  out.resize(static_cast<std::size_t>(WriteUtf8AsCp1251(utf8, out.data()) - out.data()));
  return out;
}

// UTF-8 into Windows-1251: every character of the code page back to its
// byte (the core's conversion the other way round), '?' for a character it
// lacks and for each byte of what is not well-formed UTF-8.
TEST(Cp1251Test, Utf8WithWhatTheCodePageLacks) {
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 0x98) continue;  // no character
    const std::string cp1251(1, static_cast<char>(byte));
    std::string utf8;
    AppendCp1251AsUtf8(cp1251, utf8);
    EXPECT_EQ(AsCp1251(utf8), cp1251) << byte;
  }
  EXPECT_EQ(AsCp1251("ябълка"), "\xFF\xE1\xFA\xEB\xEA\xE0");
  EXPECT_EQ(AsCp1251("ѣ日本😀a"), "????a");
  EXPECT_EQ(AsCp1251("a\xFF\xD1"), "a??");
  EXPECT_EQ(AsCp1251("\xE2\x82x\xC0\x80"), "??x??");
  EXPECT_EQ(AsCp1251(""), "");
}

}  // namespace
}  // namespace versalo
