#include "finder/conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "search/cp1251.h"

namespace versalo {
namespace {

struct EndingCase {
  const char* typed;
  LocaleText locale;
  Encoding list;
  const char* ending;  // null when refused
  const char* error = "";
};

// The ending typed, in the locale's text, as the list's encoding writes it;
// or why it cannot be.
TEST(ConversionTest, EndingIntoTheListsEncoding) {
  const EndingCase cases[] = {
      {"та", LocaleText::kUtf8, Encoding::kCp1251, "\xF2\xE0"},
      {"та", LocaleText::kUtf8, Encoding::kUtf8, "та"},
      {"\xF2\xE0", LocaleText::kCp1251, Encoding::kUtf8, "та"},
      {"\xF2\xE0", LocaleText::kCp1251, Encoding::kCp1251, "\xF2\xE0"},
      {"\xB9\xE0", LocaleText::kCp1251, Encoding::kUtf8, "№а"},
      // Any other locale: the bytes as typed, whatever they are.
      {"та", LocaleText::kBytes, Encoding::kCp1251, "та"},
      {"\xF2\xE0", LocaleText::kBytes, Encoding::kUtf8, "\xF2\xE0"},
      {"ta\xFF", LocaleText::kBytes, Encoding::kUtf8, "ta\xFF"},
      // What the list's encoding cannot hold, or the locale's text is not.
      {"日本", LocaleText::kUtf8, Encoding::kCp1251, nullptr, "the ending cannot be written in Windows-1251"},
      {"ta\xFF", LocaleText::kUtf8, Encoding::kCp1251, nullptr, "the ending is not valid UTF-8"},
      {"ta\xFF", LocaleText::kUtf8, Encoding::kUtf8, nullptr, "the ending is not valid UTF-8"},
      {"ta\xD1", LocaleText::kUtf8, Encoding::kUtf8, nullptr, "the ending is not valid UTF-8"},
      {"\x98\xE0", LocaleText::kCp1251, Encoding::kUtf8, nullptr, "the ending is not valid Windows-1251"},
  };
  for (const EndingCase& c : cases) {
    std::string ending, error;
    const bool converted = EndingForList(c.typed, c.locale, c.list, ending, error);
    EXPECT_EQ(converted, c.ending != nullptr) << c.typed << ": " << error;
    if (c.ending != nullptr) {
      EXPECT_EQ(ending, c.ending) << c.typed;
    } else {
      EXPECT_EQ(error, c.error) << c.typed;
    }
  }
}

// The ending converted where it was typed, as main converts it: `typed`
// a view of `ending` itself.
TEST(ConversionTest, EndingConvertedInPlace) {
  const EndingCase cases[] = {
      {"та", LocaleText::kUtf8, Encoding::kCp1251, "\xF2\xE0"},
      {"\xF2\xE0", LocaleText::kCp1251, Encoding::kUtf8, "та"},
      {"та", LocaleText::kUtf8, Encoding::kUtf8, "та"},
  };
  for (const EndingCase& c : cases) {
    std::string ending = c.typed, error;
    ASSERT_TRUE(EndingForList(ending, c.locale, c.list, ending, error)) << error;
    EXPECT_EQ(ending, c.ending) << c.typed;
  }
}

// The lines are converted only between a UTF-8 or Windows-1251 locale and a
// list in the other encoding.
TEST(ConversionTest, OutputConversionByLocaleAndList) {
  EXPECT_EQ(OutputConversion(LocaleText::kUtf8, Encoding::kCp1251), Conversion::kCp1251ToUtf8);
  EXPECT_EQ(OutputConversion(LocaleText::kUtf8, Encoding::kUtf8), Conversion::kNone);
  EXPECT_EQ(OutputConversion(LocaleText::kCp1251, Encoding::kUtf8), Conversion::kUtf8ToCp1251);
  EXPECT_EQ(OutputConversion(LocaleText::kCp1251, Encoding::kCp1251), Conversion::kNone);
  EXPECT_EQ(OutputConversion(LocaleText::kBytes, Encoding::kUtf8), Conversion::kNone);
  EXPECT_EQ(OutputConversion(LocaleText::kBytes, Encoding::kCp1251), Conversion::kNone);
  EXPECT_EQ(LocaleTextOf("UTF-8"), LocaleText::kUtf8);
  EXPECT_EQ(LocaleTextOf("CP1251"), LocaleText::kCp1251);
  EXPECT_EQ(LocaleTextOf("ANSI_X3.4-1968"), LocaleText::kBytes);
}

}  // namespace
}  // namespace versalo
