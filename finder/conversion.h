// Between the locale's text and the list's: the ending typed is converted
// into the list's encoding, and each line listed into the locale's.
//  - a UTF-8 locale and a list in Windows-1251: both ways, as the core's
//    cp1251.h converts;
//  - a Windows-1251 locale (CP1251) and a list in UTF-8: both ways, a
//    character that Windows-1251 lacks written as '?';
//  - a locale in the list's own encoding, or any other (C, POSIX): bytes
//    pass through unchanged.
// An ending the list's encoding cannot hold, or that is not valid text of
// the locale's, is refused.
#ifndef VERSALO_FINDER_CONVERSION_H
#define VERSALO_FINDER_CONVERSION_H

#include <cstddef>
#include <string>
#include <string_view>

#include "search/query.h"

namespace versalo {

// How the locale writes text (nl_langinfo(CODESET)).
enum class LocaleText { kUtf8, kCp1251, kBytes };
LocaleText LocaleTextOf(const char* codeset);

// What becomes of the list's lines on their way out.
enum class Conversion { kNone, kCp1251ToUtf8, kUtf8ToCp1251 };
Conversion OutputConversion(LocaleText locale, Encoding list);

// `typed`, in the locale's text, into `ending`, in the list's encoding;
// false, with why in `error`, when that cannot be done.
bool EndingForList(std::string_view typed, LocaleText locale, Encoding list, std::string& ending, std::string& error);

// The length of the well-formed UTF-8 sequence that starts `bytes` (not
// empty); 0 when the bytes are no such sequence (overlong forms and
// surrogates included); kUtf8Cut when `bytes` ends inside it.
inline constexpr std::size_t kUtf8Cut = static_cast<std::size_t>(-1);
std::size_t Utf8SequenceLength(std::string_view bytes);

}  // namespace versalo

#endif  // VERSALO_FINDER_CONVERSION_H
