#include "search/letters.h"

#include <array>

#include "search/cp1251.h"

namespace versalo {

namespace {

constexpr unsigned char kVowels[] = {
    0xE0, 0xE5, 0xE8, 0xEE, 0xF3, 0xFA, 0xFE, 0xFF,  // а е и о у ъ ю я
    0xC0, 0xC5, 0xC8, 0xCE, 0xD3, 0xDA, 0xDE, 0xDF,  // А Е И О У Ъ Ю Я
};
constexpr unsigned char kObstruentPairs[][2] = {
    {0xE1, 0xEF}, {0xE2, 0xF4}, {0xE3, 0xEA},  // б п, в ф, г к
    {0xE4, 0xF2}, {0xE6, 0xF8}, {0xE7, 0xF1},  // д т, ж ш, з с
    {0xC1, 0xCF}, {0xC2, 0xD4}, {0xC3, 0xCA},  // Б П, В Ф, Г К
    {0xC4, 0xD2}, {0xC6, 0xD8}, {0xC7, 0xD1},  // Д Т, Ж Ш, З С
};

}  // namespace

bool IsVowel(unsigned char byte) {
  // Looked up in a table: every byte of every line is asked about.
  static const auto vowels = [] {
    std::array<bool, 256> table{};
    for (const unsigned char vowel : kVowels) table[vowel] = true;
    return table;
  }();
  return vowels[byte];
}

bool ParseSyllableCounts(const char* text, std::vector<std::size_t>& counts) {
  constexpr std::size_t kMost = 1000;
  std::vector<std::size_t> named;
  // The count that `text` starts with, moving `text` past it; false when
  // there is none, or it is more than kMost.
  const auto number = [&text](std::size_t& count) {
    if (*text < '0' || *text > '9') return false;
    count = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
      count = count * 10 + static_cast<std::size_t>(*text - '0');
      if (count > kMost) return false;
    }
    return true;
  };
  for (;;) {
    std::size_t first = 0, last = 0;
    if (!number(first)) return false;
    last = first;
    if (*text == '-') {
      ++text;
      if (!number(last) || last < first) return false;
    }
    for (std::size_t count = first; count <= last; ++count) named.push_back(count);
    if (*text == '\0') break;
    if (*text++ != ',') return false;
  }
  counts.insert(counts.end(), named.begin(), named.end());
  return true;
}

std::size_t LetterCount(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::kCp1251) return text.size();
  std::size_t count = 0;
  for (std::size_t end = text.size(); end > 0; end = LetterStart(text, end, encoding)) ++count;
  return count;
}

std::vector<std::size_t> LetterEnds(std::string_view text, Encoding encoding) {
  std::vector<std::size_t> ends{0};
  for (std::size_t end = text.size(); end > 0;) {
    end = LetterStart(text, end, encoding);
    ends.push_back(text.size() - end);
  }
  return ends;
}

std::size_t SyllableCount(std::string_view line, Encoding encoding) {
  std::size_t count = 0;
  if (encoding == Encoding::kCp1251) {
    for (const char c : line) count += IsVowel(static_cast<unsigned char>(c));
    return count;
  }
  // Every vowel letter is two bytes in UTF-8, the first 0xD0 or 0xD1: a
  // table of the second bytes for each.
  static const auto vowels = [] {
    std::array<std::array<bool, 256>, 2> table{};
    for (const unsigned char vowel : kVowels) {
      std::string utf8;
      AppendCp1251AsUtf8(std::string_view(reinterpret_cast<const char*>(&vowel), 1), utf8);
      table[static_cast<unsigned char>(utf8[0]) - 0xD0][static_cast<unsigned char>(utf8[1])] = true;
    }
    return table;
  }();
  for (std::size_t i = 1; i < line.size(); ++i) {
    const unsigned lead = static_cast<unsigned char>(line[i - 1]) - 0xD0u;
    if (lead < 2) count += vowels[lead][static_cast<unsigned char>(line[i])];
  }
  return count;
}

unsigned char ObstruentPair(unsigned char byte) {
  for (const auto& pair : kObstruentPairs) {
    if (byte == pair[0]) return pair[1];
    if (byte == pair[1]) return pair[0];
  }
  return 0;
}

std::string ObstruentPair(std::string_view letter, Encoding encoding) {
  std::string byte(letter);
  if (encoding == Encoding::kUtf8 && !Utf8ToCp1251(letter, byte)) return {};
  const unsigned char pair = byte.size() == 1 ? ObstruentPair(static_cast<unsigned char>(byte[0])) : 0;
  if (pair == 0) return {};
  std::string paired(1, static_cast<char>(pair));
  if (encoding == Encoding::kCp1251) return paired;
  std::string utf8;
  AppendCp1251AsUtf8(paired, utf8);
  return utf8;
}

}  // namespace versalo
