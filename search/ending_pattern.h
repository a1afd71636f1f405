// An ending as every scan compares it with a line's end.
//
// The rules:
//  - A line matches when each of its last bytes is one that the ending's
//    byte in the same place, counted from the end, allows; bytes are
//    compared as unsigned char, with no folding of any kind. A line shorter
//    than the ending does not match.
//  - A byte allows itself. Nothing else, but:
//  - Patterns (when asked for): '?' stands for any one byte of a line's text.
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

// The last fixed byte of a pattern that has no tail for the pass, and how
// many bytes before the line's end it stands.
struct PatternAnchor {
  std::size_t from_end;
  char byte;
};

class EndingPattern {
 public:
  // The query's ending, with its patterns and sound.
  explicit EndingPattern(const RhymeQuery& query) : EndingPattern(query.ending, query.patterns, query.sound) {}
  EndingPattern(std::string_view ending, bool patterns, bool sound);

  std::size_t size() const { return from_end_.size(); }
  // What each byte allows, from the ending's last byte back.
  std::span<const Allowed> from_end() const { return from_end_; }

  bool Matches(std::string_view line) const {
    if (line.size() < from_end_.size() || !FixedEndsAt(line.data(), line.size())) return false;
    for (std::size_t d = fixed_.size(); d < from_end_.size(); ++d) {
      if (!from_end_[d].Has(static_cast<unsigned char>(line[line.size() - 1 - d]))) return false;
    }
    return true;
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
  std::optional<PatternAnchor> Anchor() const;

 private:
  std::vector<Allowed> from_end_;
  std::string fixed_;  // the last fixed() bytes, in their order
};

}  // namespace versalo

#endif  // VERSALO_SEARCH_ENDING_PATTERN_H
