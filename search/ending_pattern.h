// An ending as every scan compares it with a line's end.
//
// The rules:
//  - A line matches when each of its last letters (letters.h: bytes in
//    Windows-1251, code points in UTF-8) is one that the ending's letter in
//    the same place, counted from the end, allows; letters are compared
//    byte for byte, as unsigned char, with no folding of any kind. A line
//    of fewer letters than the ending does not match.
//  - A letter allows itself. Nothing else, but:
//  - Patterns (when asked for): '?' stands for any one letter of a line's
//    text.
//  - Rhymes by sound (when asked for): the final run of obstruent letters in
//    the ending (letters.h) devoices as a whole at the end of a word, so each
//    of them also allows its pair. Nothing else.
//  - A line matches once, however many of an ending's forms it ends with.
#ifndef VERSALO_SEARCH_ENDING_PATTERN_H
#define VERSALO_SEARCH_ENDING_PATTERN_H

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/block_scan.h"
#include "search/query.h"

namespace versalo {

// What one byte of an ending allows.
struct Allowed {
  unsigned char byte = 0;
  unsigned char pair = 0;  // another byte it allows; the same when none
  bool any = false;
  bool Has(unsigned char c) const { return any || c == byte || c == pair; }
  // It allows one byte only.
  bool fixed() const { return !any && pair == byte; }
};

// What one letter of a UTF-8 ending allows: its bytes, another letter's
// (its pair), or any letter.
struct AllowedLetter {
  std::string letter, pair;  // no pair: empty
  bool any = false;
  bool Has(std::string_view other) const { return any || other == letter || (!pair.empty() && other == pair); }
};

// The last fixed byte of a pattern that has no tail for the pass, and how
// many bytes before the line's end it stands (at most, in UTF-8).
struct PatternAnchor {
  std::size_t from_end;
  char byte;
};

class EndingPattern {
 public:
  // The query's ending, with its patterns and sound.
  explicit EndingPattern(const RhymeQuery& query)
      : EndingPattern(query.ending, query.patterns, query.sound, query.encoding) {}
  EndingPattern(std::string_view ending, bool patterns, bool sound, Encoding encoding = Encoding::kCp1251);

  // The fewest bytes a line that matches ends with.
  std::size_t size() const { return size_; }
  // In Windows-1251: what each byte allows, from the ending's last byte
  // back. In UTF-8 only the fixed() bytes, each of which allows itself.
  std::span<const Allowed> from_end() const { return from_end_; }
  // The ending's letters.
  std::size_t letters() const { return encoding_ == Encoding::kCp1251 ? from_end_.size() : letters_.size(); }

  bool Matches(std::string_view line) const {
    if (line.size() < size_ || !FixedEndsAt(line.data(), line.size())) return false;
    if (encoding_ != Encoding::kCp1251) {
      return fixed_letters_ == letters_.size() || LettersMatched(line, fixed_letters_) == letters_.size();
    }
    for (std::size_t d = fixed_.size(); d < from_end_.size(); ++d) {
      if (!from_end_[d].Has(static_cast<unsigned char>(line[line.size() - 1 - d]))) return false;
    }
    return true;
  }
  // How many of the ending's letters, from its last one back, the letters
  // of `line` match in turn from its end; the first `known` of them are
  // taken to match, unlooked at.
  std::size_t LettersMatched(std::string_view line, std::size_t known) const {
    if (encoding_ != Encoding::kCp1251) return Utf8LettersMatched(line, known);
    std::size_t d = known;
    while (d < from_end_.size() && d < line.size() &&
           from_end_[d].Has(static_cast<unsigned char>(line[line.size() - 1 - d]))) {
      ++d;
    }
    return d;
  }
  // Whether the bytes before `end` in `text` end with the ending's fixed
  // last bytes (fixed()); false when fewer bytes come before it.
  bool FixedEndsAt(const char* text, std::size_t end) const {
    return end >= fixed_.size() &&
           (fixed_.empty() || std::memcmp(text + end - fixed_.size(), fixed_.data(), fixed_.size()) == 0);
  }
  // How many of the ending's last bytes allow one byte only: every match
  // ends with the same bytes there.
  std::size_t fixed() const { return fixed_.size(); }
  // Those bytes hold no LF, so that in a match they are all line text.
  bool fixed_in_line() const { return fixed_.find('\n') == std::string::npos; }

  // The ending's last bytes as a pass over a block finds them before a line
  // break (block_scan.h), when each allows one byte only; none when the
  // pass cannot find them. `raw`: the pass reads a file's bytes, where a
  // CR before an LF belongs to the break; otherwise a held list's, where
  // a text that ends in CR is followed by LF alone, which the pass takes
  // for a CR LF break: then the tail's last byte is never CR, and no gap
  // of '?' may follow it. Raw, the tail may stand before a few '?' that
  // end a pattern; then one such byte will do, and the pass takes the
  // first '?' for the tail's last byte.
  std::optional<LineEndTail> Tail(bool raw) const;
  // For a pattern without a tail: its last byte that allows one byte only,
  // within eight of the end, unless that is a CR, which a break may hold,
  // or a byte no line's text holds (LF, NUL, SUB; then nothing matches).
  // In UTF-8 the last byte of its last letter that allows itself alone,
  // and the most bytes that may stand after it (16 at most): a line that
  // matches has the byte there or nearer its end.
  std::optional<PatternAnchor> Anchor() const;

 private:
  std::size_t Utf8LettersMatched(std::string_view line, std::size_t known) const;

  Encoding encoding_;
  std::vector<Allowed> from_end_;
  std::string fixed_;  // the last fixed() bytes, in their order
  std::size_t size_ = 0;
  // In UTF-8: what each letter allows, from the ending's last letter back,
  // and how many of them, the last ones, are the fixed() bytes.
  std::vector<AllowedLetter> letters_;
  std::size_t fixed_letters_ = 0;
};

}  // namespace versalo

#endif  // VERSALO_SEARCH_ENDING_PATTERN_H
