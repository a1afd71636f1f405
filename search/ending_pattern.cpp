#include "search/ending_pattern.h"

#include "search/bytes.h"
#include "search/letters.h"
#include "search/word_list_reader.h"

namespace versalo {

namespace {

constexpr unsigned char kAny = '?';

}  // namespace

EndingPattern::EndingPattern(std::string_view ending, bool patterns, bool sound) {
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
  for (std::size_t d = 0; d < from_end_.size() && d < 8; ++d) {
    const Allowed& allowed = from_end_[d];
    if (!allowed.fixed()) continue;
    const unsigned char byte = allowed.byte;
    if (byte == kCr || byte == kLf || byte == kNul || byte == kSub) return std::nullopt;
    return PatternAnchor{d, static_cast<char>(byte)};
  }
  return std::nullopt;
}

}  // namespace versalo
