// Converting the ending and the lines between the locale's text and the
// list's.
#include "finder/conversion.h"

#include <cstring>
#include <utility>

#include "search/cp1251.h"

namespace versalo {

namespace {

// Walks the text one sequence at a time, so empty text counts as valid; a sequence cut off at the
// end fails as well as a malformed one.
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
    // `converted` still holds a copy of `typed`, so it is emptied before the UTF-8 form is
    // appended.
    converted.clear();
    AppendCp1251AsUtf8(typed, converted);
  }
  // With no conversion for this pair, `converted` is `typed` unchanged.
  ending = std::move(converted);
  return true;
}

std::size_t Utf8SequenceLength(std::string_view bytes) {
  const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  // Only the second byte's range narrows: E0 needs A0..BF (no overlong forms), ED stops at 9F (no
  // surrogates), F0 needs 90 or more, F4 stops at 8F (nothing past U+10FFFF).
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
    // Continuation bytes 80..BF, C0, C1 and F5..FF cannot lead a sequence.
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A bad byte met before the end returns 0 first. For example, "\xD0" alone needs 2 bytes but
    // has 1, so i reaches the size and the result is kUtf8Cut.
    if (i == bytes.size()) return kUtf8Cut;
    if (at(i) < (i == 1 ? low : 0x80) || at(i) > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace versalo
