// Finding a list's encoding from its first bytes.
#include "finder/list_encoding.h"

#include <algorithm>
#include <cstdint>

#include "finder/conversion.h"

namespace versalo {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view name, std::string_view lower) {
  return std::equal(name.begin(), name.end(), lower.begin(), lower.end(), [](char a, char b) { return Lower(a) == b; });
}

}  // namespace

bool EncodingGuess::Feed(std::string_view bytes) {
  if (decided_) return false;
  const std::size_t sub = bytes.find('\x1A');
  const bool ends = sub != std::string_view::npos;
  if (ends) bytes = bytes.substr(0, sub);
  // Takes a whole sequence at seen_: the byte order mark, the first byte
  // beyond ASCII, and the end of the look.
  const auto take = [this](std::string_view sequence) {
    if (seen_ == 0 && sequence == kByteOrderMark) byte_order_mark_ = decided_ = true;
    if (letters_end_ == 0 && static_cast<unsigned char>(sequence[0]) >= 0x80) letters_end_ = seen_ + kLetterLook;
    seen_ += sequence.size();
    if (letters_end_ != 0 ? seen_ >= letters_end_ : seen_ >= kAsciiLook) decided_ = true;
  };
  std::size_t at = 0;
  // A sequence the last piece cut, completed first.
  while (!pending_.empty() && at < bytes.size()) {
    pending_ += bytes[at++];
    const std::size_t length = Utf8SequenceLength(pending_);
    if (length == kUtf8Cut) continue;
    if (length == 0) {
      valid_ = false;
      decided_ = true;
    } else {
      take(pending_);
    }
    pending_.clear();
  }
  while (at < bytes.size() && !decided_) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      // A run of ASCII, up to the end of the look.
      const std::size_t most = std::min(bytes.size() - at, (letters_end_ != 0 ? letters_end_ : kAsciiLook) - seen_);
      std::size_t run = 1;
      while (run < most && static_cast<unsigned char>(bytes[at + run]) < 0x80) ++run;
      take(bytes.substr(at, run));
      at += run;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(bytes.substr(at));
    if (length == kUtf8Cut) {
      pending_.assign(bytes.substr(at));
      break;
    }
    if (length == 0) {
      valid_ = false;
      decided_ = true;
      break;
    }
    take(bytes.substr(at, length));
    at += length;
  }
  if (ends) decided_ = true;
  return !decided_;
}

Encoding EncodingGuess::encoding() const {
  const bool utf8 = byte_order_mark_ || (valid_ && letters_end_ != 0 && pending_.empty());
  return utf8 ? Encoding::kUtf8 : Encoding::kCp1251;
}

std::optional<Encoding> ParseEncodingName(std::string_view name) {
  if (SameName(name, "cp1251") || SameName(name, "windows-1251")) return Encoding::kCp1251;
  if (SameName(name, "utf-8") || SameName(name, "utf8")) return Encoding::kUtf8;
  return std::nullopt;
}

const char* EncodingName(Encoding encoding) { return encoding == Encoding::kUtf8 ? "UTF-8" : "Windows-1251"; }

Encoding FindListEncoding(ListFile& list, std::optional<Encoding> forced) {
  // A list read in Windows-1251 is read from its first byte: nothing to
  // look at.
  if (forced == Encoding::kCp1251) return *forced;
  EncodingGuess guess;
  if (forced) {
    list.ReadHead([&list](std::string_view) { return list.head().size() < kByteOrderMark.size(); });
  } else {
    list.ReadHead([&guess](std::string_view piece) { return guess.Feed(piece); });
  }
  const Encoding encoding = forced.value_or(guess.encoding());
  if (encoding == Encoding::kUtf8 && list.head().starts_with(kByteOrderMark)) list.SkipStart(kByteOrderMark.size());
  return encoding;
}

}  // namespace versalo
