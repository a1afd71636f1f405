// Windows-1251, the word list's code page, to and from UTF-8, for front ends
// whose own text is UTF-8. The search itself compares bytes of code page 1251.
#ifndef VERSALO_SEARCH_CP1251_H
#define VERSALO_SEARCH_CP1251_H

#include <cstddef>
#include <string>
#include <string_view>

namespace versalo {

// Converts UTF-8 text to Windows-1251. False when the text is not valid
// UTF-8 or holds a character that Windows-1251 cannot write; `out` is then
// unspecified.
bool Utf8ToCp1251(std::string_view utf8, std::string& out);

// Writes UTF-8 text as Windows-1251 from `out` on, for text that may hold
// what the code page cannot: one byte a character, '?' for a character it
// lacks and for each byte that is not part of a well-formed sequence; at
// most as many bytes as `utf8` has. Returns the end of what it wrote.
char* WriteUtf8AsCp1251(std::string_view utf8, char* out);

// Appends Windows-1251 text to `out` as UTF-8. The one byte the code page
// leaves undefined, 0x98, becomes U+FFFD.
void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out);

// The most bytes that one byte of Windows-1251 takes in UTF-8.
inline constexpr std::size_t kMostUtf8PerCp1251Byte = 3;

// The same conversion into memory the caller holds: writes from `out` on,
// at most kMostUtf8PerCp1251Byte bytes for each byte of `cp1251`, and
// returns the end of what it wrote.
char* WriteCp1251AsUtf8(std::string_view cp1251, char* out);

}  // namespace versalo

#endif  // VERSALO_SEARCH_CP1251_H
