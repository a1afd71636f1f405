// Letters, and the letters that the rules name.
//  - A letter: in Windows-1251 a byte; in UTF-8 a code point, the bytes of
//    one whole sequence (a lead byte and as many continuation bytes as it
//    says). Any other byte of UTF-8 text (a stray continuation byte, a
//    byte no sequence starts with, a sequence cut short) is a letter of
//    its own, so that every text splits into letters.
//  - Syllables: one per vowel letter (а е и о у ъ ю я, either case), over
//    the whole line.
//  - Obstruent pairs: б/п, в/ф, г/к, д/т, ж/ш, з/с, either case; each
//    letter's pair is in its own case.
#ifndef VERSALO_SEARCH_LETTERS_H
#define VERSALO_SEARCH_LETTERS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/query.h"

namespace versalo {

// The most bytes a letter takes.
inline constexpr std::size_t kMostLetterBytes = 4;

// Where the letter that ends at `end` of `text` starts (0 < end <=
// text.size()).
inline std::size_t LetterStart(std::string_view text, std::size_t end, Encoding encoding);
std::size_t LetterCount(std::string_view text, Encoding encoding);
// How many bytes the last k letters of `text` take, [k] for k from 0 to
// its letter count.
std::vector<std::size_t> LetterEnds(std::string_view text, Encoding encoding);

// A byte of Windows-1251 that is a vowel letter.
bool IsVowel(unsigned char byte);
std::size_t SyllableCount(std::string_view line, Encoding encoding);
// Syllable counts as they are asked for: counts and ranges joined by
// commas, such as "2" or "1,3-4" (a range from its first count to its last,
// which is not smaller), each count a decimal number of at most 1000 (no
// line has more). Nothing else: no sign, no space, no empty item. False
// for anything else, with `counts` as it was; true with the counts named
// added to it, in the order named.
bool ParseSyllableCounts(const char* text, std::vector<std::size_t>& counts);
// The other member of an obstruent letter's voiced/voiceless pair, in the
// same case; 0 for any other byte of Windows-1251.
unsigned char ObstruentPair(unsigned char byte);
// The same for one letter's bytes in either encoding; empty for no pair.
std::string ObstruentPair(std::string_view letter, Encoding encoding);

inline std::size_t LetterStart(std::string_view text, std::size_t end, Encoding encoding) {
  if (encoding == Encoding::kCp1251) return end - 1;
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  // Back over at most three continuation bytes to the lead byte; the
  // letter is the sequence only if the lead byte says as many bytes.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (byte(start) & 0xC0) == 0x80) --start;
  const unsigned char lead = byte(start);
  const std::size_t says = lead < 0x80                   ? 1
                           : lead >= 0xC2 && lead < 0xE0 ? 2
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xF0 && lead < 0xF5 ? 4
                                                         : 0;
  return says == end - start ? start : end - 1;
}

}  // namespace versalo

#endif  // VERSALO_SEARCH_LETTERS_H
