#include "search/ending_pattern.h"

#include <algorithm>
#include <utility>

#include "search/bytes.h"
#include "search/letters.h"
#include "search/word_list_reader.h"

namespace versalo {

namespace {

constexpr unsigned char kAny = '?';

}  // namespace

EndingPattern::EndingPattern(std::string_view ending, bool patterns, bool sound, Encoding encoding)
    : encoding_(encoding) {
  if (encoding == Encoding::kCp1251) {
    bool in_final_run = sound;
    for (std::size_t i = ending.size(); i-- > 0;) {
      const unsigned char c = static_cast<unsigned char>(ending[i]);
      Allowed allowed{c, c, patterns && c == kAny};
      const unsigned char pair = in_final_run ? ObstruentPair(c) : 0;
      if (pair != 0) allowed.pair = pair;
      in_final_run = pair != 0;
      from_end_.push_back(allowed);
    }
    std::size_t fixed = 0;
    while (fixed < from_end_.size() && from_end_[fixed].fixed()) ++fixed;
    fixed_ = ending.substr(ending.size() - fixed);
    size_ = from_end_.size();
    return;
  }
  // UTF-8: the same rules, a letter at a time. The last letters that allow
  // themselves alone are fixed bytes as well, which the passes look for.
  bool in_final_run = sound;
  for (std::size_t end = ending.size(); end > 0;) {
    const std::size_t start = LetterStart(ending, end, encoding);
    const std::string_view letter = ending.substr(start, end - start);
    AllowedLetter allowed{std::string(letter), {}, patterns && letter.size() == 1 && letter[0] == kAny};
    if (in_final_run) allowed.pair = ObstruentPair(letter, encoding);
    in_final_run = !allowed.pair.empty();
    letters_.push_back(std::move(allowed));
    end = start;
  }
  std::size_t fixed = 0;
  while (fixed_letters_ < letters_.size() && !letters_[fixed_letters_].any && letters_[fixed_letters_].pair.empty()) {
    fixed += letters_[fixed_letters_++].letter.size();
  }
  fixed_ = ending.substr(ending.size() - fixed);
  for (std::size_t i = fixed_.size(); i-- > 0;) {
    const unsigned char c = static_cast<unsigned char>(fixed_[i]);
    from_end_.push_back(Allowed{c, c, false});
  }
  size_ = fixed;
  for (std::size_t i = fixed_letters_; i < letters_.size(); ++i) {
    const AllowedLetter& letter = letters_[i];
    size_ += letter.any            ? 1
             : letter.pair.empty() ? letter.letter.size()
                                   : std::min(letter.letter.size(), letter.pair.size());
  }
}

std::size_t EndingPattern::Utf8LettersMatched(std::string_view line, std::size_t known) const {
  std::size_t end = line.size(), i = 0;
  // Letters known to match, as far as the fixed bytes go: those the line
  // ends with.
  if (known >= fixed_letters_ && end >= fixed_.size()) {
    end -= fixed_.size();
    i = fixed_letters_;
  }
  for (; i < letters_.size(); ++i) {
    if (end == 0) return i;
    const std::size_t start = LetterStart(line, end, encoding_);
    if (i >= known && !letters_[i].Has(line.substr(start, end - start))) return i;
    end = start;
  }
  return letters_.size();
}

std::optional<LineEndTail> EndingPattern::Tail(bool raw) const {
  std::size_t any = 0;
  while (raw && any < kMaxTailGap + 1 && any < from_end_.size() && from_end_[any].any) ++any;
  std::string tail;
  for (std::size_t d = any; d < any + 3 && d < from_end_.size(); ++d) {
    const Allowed& allowed = from_end_[d];
    if (!allowed.fixed()) break;
    tail.insert(tail.begin(), static_cast<char>(allowed.byte));
  }
  if (tail.empty()) return std::nullopt;
  // In a file's bytes a line's text may end in CR before its break, as the
  // pass knows, when nothing stands between them.
  if (IsByte(tail.back(), kCr) && !(raw && any == 0 && tail.size() >= 2)) return std::nullopt;
  const bool any_last = tail.size() == 1;
  if (any_last ? any == 0 : any > kMaxTailGap) return std::nullopt;
  std::optional<LineEndTail> found = TailOf(any_last ? tail + tail : tail);
  if (found) {
    found->any_last = any_last;
    found->gap = static_cast<unsigned char>(any - any_last);
  }
  return found;
}

std::optional<PatternAnchor> EndingPattern::Anchor() const {
  const auto rare = [](unsigned char byte) { return byte == kCr || byte == kLf || byte == kNul || byte == kSub; };
  if (encoding_ != Encoding::kCp1251) {
    // The last byte of the last letter that allows itself alone, which
    // stands at most as many bytes before the line's end as the letters
    // after it can take: the scan's lines are those whose break comes
    // within that, and the pattern compares each.
    std::size_t most = 0;
    for (const AllowedLetter& letter : letters_) {
      if (!letter.any && letter.pair.empty()) {
        const unsigned char byte = static_cast<unsigned char>(letter.letter.back());
        if (rare(byte) || most > 16) return std::nullopt;
        return PatternAnchor{most, static_cast<char>(byte)};
      }
      most += letter.any ? kMostLetterBytes : std::max(letter.letter.size(), letter.pair.size());
    }
    return std::nullopt;
  }
  for (std::size_t d = 0; d < from_end_.size() && d < 8; ++d) {
    const Allowed& allowed = from_end_[d];
    if (!allowed.fixed()) continue;
    const unsigned char byte = allowed.byte;
    if (rare(byte)) return std::nullopt;
    return PatternAnchor{d, static_cast<char>(byte)};
  }
  return std::nullopt;
}

}  // namespace versalo
