// The rhyme rules written again as plainly as they can be, and the lists
// and queries the core's tests hold the searches against.
#ifndef VERSALO_TESTS_SEARCH_RHYME_MODEL_H
#define VERSALO_TESTS_SEARCH_RHYME_MODEL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "search/arrange.h"
#include "search/cp1251.h"
#include "search/letters.h"
#include "search/line_list.h"
#include "search/line_scan.h"
#include "search/reverse_index.h"
#include "search/rhyme_search.h"

namespace versalo {


// Windows-1251 bytes of UTF-8 text written in the tests.
inline std::string Cp(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp1251(utf8, out)) << utf8;
  return out;
}

inline std::string Utf8(std::string_view cp1251) {
  std::string out;
  AppendCp1251AsUtf8(cp1251, out);
  return out;
}

inline RhymeQuery QueryFor(std::string ending, bool patterns = false, bool sound = false) {
  RhymeQuery query;
  query.ending = std::move(ending);
  query.patterns = patterns;
  query.sound = sound;
  return query;
}

// A list from lines written in UTF-8, one per LF.
inline LineList ListOf(std::string_view utf8_lines) { return LineList(Cp(utf8_lines)); }

inline std::vector<std::string> Texts(const LineList& list, const std::vector<LineNumber>& lines) {
  std::vector<std::string> texts;
  for (const LineNumber line : lines) texts.push_back(Utf8(list.line(line)));
  return texts;
}

// The rules again, as plainly as they can be written, from the letters'
// own spelling.
struct Model {
  static bool Vowel(unsigned char c) {
    static const std::string vowels = Cp("аеиоуъюяАЕИОУЪЮЯ");
    return vowels.find(static_cast<char>(c)) != std::string::npos;
  }
  static char Pair(char c) {
    static const std::string voiced = Cp("бвгджзБВГДЖЗ");
    static const std::string voiceless = Cp("пфктшсПФКТШС");
    if (const auto at = voiced.find(c); at != std::string::npos) return voiceless[at];
    if (const auto at = voiceless.find(c); at != std::string::npos) return voiced[at];
    return 0;
  }
  static std::size_t Syllables(std::string_view line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
      return Vowel(static_cast<unsigned char>(c));
    }));
  }
  static bool Matches(std::string_view line, const RhymeQuery& query) {
    const std::string& e = query.ending;
    if (line.size() < e.size()) return false;
    const std::string_view tail = line.substr(line.size() - e.size());
    std::size_t run = e.size();  // where the final run of obstruents starts
    while (query.sound && run > 0 && Pair(e[run - 1]) != 0) --run;
    for (std::size_t i = 0; i < e.size(); ++i) {
      const bool same = tail[i] == e[i] || (query.patterns && e[i] == '?') ||
                        (i >= run && tail[i] == Pair(e[i]));
      if (!same) return false;
    }
    return true;
  }
  static std::vector<LineNumber> Find(const std::vector<std::string>& lines,
                                      const RhymeQuery& query) {
    std::vector<LineNumber> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool kept = query.syllables.empty() ||
                        std::count(query.syllables.begin(), query.syllables.end(),
                                   Syllables(lines[i])) > 0;
      if (Matches(lines[i], query) && kept) found.push_back(static_cast<LineNumber>(i));
    }
    const auto reversed = [&](LineNumber i) { return std::string(lines[i].rbegin(), lines[i].rend()); };
    if (query.order == ResultOrder::kReverse) {
      std::stable_sort(found.begin(), found.end(),
                       [&](LineNumber a, LineNumber b) { return reversed(a) < reversed(b); });
    } else if (query.order == ResultOrder::kSyllables) {
      std::stable_sort(found.begin(), found.end(), [&](LineNumber a, LineNumber b) {
        return Syllables(lines[a]) < Syllables(lines[b]);
      });
    }
    return found;
  }
};

// Bytes for random lists: letters the rules name, '?', and the bytes the
// line rules name.
inline std::string RandomList(std::mt19937& random, std::size_t size) {
  // Written with its length: the NUL would otherwise end it.
  static const std::string alphabet = Cp("адтзсаеобп?ДТъ") + std::string("\r\n\n\n\0a", 6);
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += alphabet[random() % alphabet.size()];
  if (random() % 8 == 0) bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random() % (bytes.size() + 1)), '\x1A');
  return bytes;
}

inline RhymeQuery RandomQuery(std::mt19937& random, const LineList& list) {
  static const std::string letters = Cp("адтзсоп?Д");
  RhymeQuery query;
  // Half the endings are the end of a line of the list, so that most find something.
  if (list.size() > 0 && random() % 2 == 0) {
    const std::string_view line = list.line(random() % list.size());
    query.ending = std::string(line.substr(line.size() - std::min<std::size_t>(line.size(), 2 + random() % 3)));
  }
  while (query.ending.size() < 2 + random() % 3) query.ending += letters[random() % letters.size()];
  if (random() % 4 == 0) query.ending[random() % query.ending.size()] = '?';
  query.patterns = random() % 2;
  query.sound = random() % 2;
  query.order = static_cast<ResultOrder>(random() % 3);
  if (random() % 3 == 0) query.syllables = {random() % 3, random() % 4};
  return query;
}

// The matches of the file at `path`, read in turn in blocks of
// `block_size`: held and put in the query's order by FindRhymes, and, in
// file order, as FindRhymeLines lists them with the syllables kept (which
// must be the same lines).
inline std::vector<std::string> ReadRhymeLines(const std::string& path, std::size_t block_size,
                                        const RhymeQuery& query) {
  const WordListOptions list_file{path.c_str(), block_size};
  LineList held;
  const RhymeResult found = FindRhymes(list_file, query, held);
  EXPECT_EQ(found.outcome, SearchOutcome::Listed);
  std::vector<std::string> texts;
  for (const LineNumber line : found.lines) texts.emplace_back(held.line(line));
  if (query.order == ResultOrder::kFile) {
    struct Kept : ResultSink {
      explicit Kept(const RhymeQuery& query) : query(query) {}
      void Clear() override { texts.clear(); }
      void Add(std::string_view line) override {
        if (KeepsSyllables(query, SyllableCount(line, query.encoding))) texts.emplace_back(line);
      }
      const RhymeQuery& query;
      std::vector<std::string> texts;
    } kept(query);
    EXPECT_EQ(FindRhymeLines(query, kept, list_file), SearchOutcome::Listed);
    EXPECT_EQ(kept.texts, texts);
  }
  return texts;
}

// The Bulgarian list, if the machine has it, in the program's code page,
// held with its index: built once for the tests that read it; none
// without the list.
struct HeldBulgarian {
  explicit HeldBulgarian(std::string bytes) : list(std::move(bytes)), index(list) {}
  const LineList list;
  const ReverseIndex index;
};

inline const HeldBulgarian* Bulgarian() {
  static const std::unique_ptr<const HeldBulgarian> held = []() -> std::unique_ptr<const HeldBulgarian> {
    std::ifstream in("/usr/share/dict/bulgarian", std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream utf8;
    utf8 << in.rdbuf();
    return std::make_unique<const HeldBulgarian>(Cp(utf8.str()));
  }();
  return held.get();
}

}  // namespace versalo

#endif  // VERSALO_TESTS_SEARCH_RHYME_MODEL_H
