// Converting the ending and the lines between the locale's text and the
// list's.
#include "finder/conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "search/cp1251.h"

namespace versalo {

namespace {

// The code page's characters beyond ASCII, by code point, with their bytes:
// taken from the core's own table (cp1251.h), so that the two ways agree.
struct Cp1251Bytes {
  std::array<std::pair<char32_t, char>, 128> of{};
  std::size_t size = 0;
};

char32_t CodePoint(std::string_view sequence) {
  const auto byte = [&sequence](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  if (sequence.size() == 1) return byte(0);
  char32_t c = byte(0) & (0x7F >> sequence.size());
  for (std::size_t i = 1; i < sequence.size(); ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

Cp1251Bytes MakeCp1251Bytes() {
  Cp1251Bytes table;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string utf8;
    AppendCp1251AsUtf8(std::string(1, static_cast<char>(byte)), utf8);
    const char32_t c = CodePoint(utf8);
    if (c != 0xFFFD) table.of[table.size++] = {c, static_cast<char>(byte)};  // 0x98, which is none
  }
  std::sort(table.of.begin(), table.of.begin() + table.size);
  return table;
}

// The byte of character `c` (beyond ASCII) in Windows-1251; '?' for none.
char Cp1251Byte(char32_t c) {
  // А to я, most of any Bulgarian text, in order from 0xC0.
  if (c >= 0x410 && c <= 0x44F) return static_cast<char>(0xC0 + (c - 0x410));
  static const Cp1251Bytes table = MakeCp1251Bytes();
  const auto end = table.of.begin() + table.size;
  const auto found = std::lower_bound(
      table.of.begin(), end, c, [](const std::pair<char32_t, char>& at, char32_t wanted) { return at.first < wanted; });
  return found != end && found->first == c ? found->second : '?';
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t at = 0, length; at < text.size(); at += length) {
    length = Utf8SequenceLength(text.substr(at));
    if (length == 0 || length == kUtf8Cut) return false;
  }
  return true;
}

}  // namespace

LocaleText LocaleTextOf(const char* codeset) {
  if (std::strcmp(codeset, "UTF-8") == 0) return LocaleText::kUtf8;
  if (std::strcmp(codeset, "CP1251") == 0) return LocaleText::kCp1251;
  return LocaleText::kBytes;
}

Conversion OutputConversion(LocaleText locale, Encoding list) {
  if (locale == LocaleText::kUtf8 && list == Encoding::kCp1251) return Conversion::kCp1251ToUtf8;
  if (locale == LocaleText::kCp1251 && list == Encoding::kUtf8) return Conversion::kUtf8ToCp1251;
  return Conversion::kNone;
}

bool EndingForList(std::string_view typed, LocaleText locale, Encoding list, std::string& ending, std::string& error) {
  // Converted apart: `typed` may be a view of `ending`.
  std::string converted(typed);
  if (locale == LocaleText::kUtf8 && !ValidUtf8(typed)) {
    error = "the ending is not valid UTF-8";
    return false;
  }
  if (locale == LocaleText::kUtf8 && list == Encoding::kCp1251 && !Utf8ToCp1251(typed, converted)) {
    error = "the ending cannot be written in Windows-1251";
    return false;
  }
  if (locale == LocaleText::kCp1251 && list == Encoding::kUtf8) {
    // 0x98 is no character of the code page.
    if (typed.find('\x98') != std::string_view::npos) {
      error = "the ending is not valid Windows-1251";
      return false;
    }
    converted.clear();
    AppendCp1251AsUtf8(typed, converted);
  }
  ending = std::move(converted);
  return true;
}

std::size_t Utf8SequenceLength(std::string_view bytes) {
  const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's bounds
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return kUtf8Cut;
    if (at(i) < (i == 1 ? low : 0x80) || at(i) > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

char* WriteUtf8AsCp1251(std::string_view utf8, char* out) {
  for (std::size_t at = 0; at < utf8.size();) {
    if (static_cast<unsigned char>(utf8[at]) < 0x80) {
      *out++ = utf8[at++];
      continue;
    }
    const std::size_t length = Utf8SequenceLength(utf8.substr(at));
    if (length == 0 || length == kUtf8Cut) {
      *out++ = '?';
      ++at;
      continue;
    }
    *out++ = Cp1251Byte(CodePoint(utf8.substr(at, length)));
    at += length;
  }
  return out;
}

}  // namespace versalo
