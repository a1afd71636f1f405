#include "search/front_coding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "search/sse2.h"

namespace versalo {

namespace {

constexpr char kMagic[] = {'V', 'F', 'C'};  // and the version, '1' or '2'
constexpr std::size_t kHeader = sizeof kMagic + 1;
// The most 7-bit groups a "VFC2" count may have.
constexpr unsigned kMostCountGroups = 8;
// Bytes written past a line's end, which the next line writes over: lines
// are copied sixteen bytes at a time.
constexpr std::size_t kSlack = 16;

// Where the first LF is among the 16 bytes at `at`; 16 when there is none.
std::size_t LfAmong16(const char* at) {
#if VERSALO_SSE2
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
  return found == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(found));
#else
  std::size_t i = 0;
  while (i < 16 && at[i] != '\n') ++i;
  return i;
#endif
}

}  // namespace

FrontDecoder::FrontDecoder(std::string& out, std::size_t most)
    : out_(out), list_start_(out.size()), most_(most), size_(out.size()), line_start_(out.size()) {}

// Room for `more` bytes past size_, and the slack. The string's capacity
// grows by doubling, but its size only a step past what is needed: fresh
// memory costs a page fault a page on first touch, and the bytes past the
// list's end are never touched.
void FrontDecoder::Reserve(std::size_t more) {
  constexpr std::size_t kStep = 64 << 10;
  if (out_.size() - size_ >= more + kSlack) return;
  if (more > out_.max_size() - kSlack - size_) throw std::bad_alloc();
  // Doubling stops at what the longest list takes.
  const std::size_t most = most_ < SIZE_MAX / 2 - list_start_ ? list_start_ + most_ + 1 + kSlack + 16 : SIZE_MAX;
  if (out_.capacity() < size_ + more + kSlack) {
    const std::size_t wanted = std::max(std::min(out_.capacity() * 2, most), size_ + more + kSlack);
    if (wanted < out_.capacity() * 2) {
      // A string at least doubles as it grows: only a new one has no more
      // room than is asked for.
      std::string exact;
      exact.reserve(wanted);
      exact.assign(out_);
      out_.swap(exact);
    } else {
      out_.reserve(wanted);
    }
  }
  out_.resize(std::min(out_.capacity(), std::max(out_.size() + kStep, size_ + more + kSlack)));
}

bool FrontDecoder::Feed(std::string_view piece) {
  const char* in = piece.data();
  const char* const end = in + piece.size();
  while (stage_ == Stage::kHeader && in < end) {
    const auto byte = static_cast<unsigned char>(*in++);
    if (header_seen_ < sizeof kMagic) {
      if (byte != static_cast<unsigned char>(kMagic[header_seen_])) stage_ = Stage::kRefused;
    } else if (header_seen_ == sizeof kMagic) {
      version_ = static_cast<char>(byte);
      if (version_ != '1' && version_ != '2') stage_ = Stage::kRefused;
    } else if (header_seen_ == kHeader) {
      flags_ = byte;
      if (flags_ > 3) stage_ = Stage::kRefused;
    } else {
      expected_ |= static_cast<unsigned long long>(byte) << (8 * (header_seen_ - kHeader - 1));
    }
    ++header_seen_;
    if (stage_ == Stage::kHeader && header_seen_ == kHeader + 1 + ((flags_ & 2) != 0 ? 8 : 0)) {
      stage_ = Stage::kCount;
      // Room for the whole list at once, when its size is given (up to a
      // size any list here may have: a larger one grows as it comes), and
      // for what the copies write past a line's end and ask for past it.
      // Only a head start: where that much memory cannot be had at once (a
      // 32-bit process, a size that lies), the list grows as it comes, and
      // a size that lies is refused as soon as the list grows past it, or
      // at the end.
      constexpr unsigned long long kMostAtOnce = 1ull << 30;
      if ((flags_ & 2) != 0 && expected_ > most_) {
        stage_ = Stage::kRefused;
        too_long_ = true;
      } else if ((flags_ & 2) != 0) {
        most_ = static_cast<std::size_t>(expected_);
        sized_ = true;
        try {
          out_.reserve(size_ + static_cast<std::size_t>(std::min(expected_, kMostAtOnce)) + 255 + 2 * kSlack + 16);
        } catch (const std::bad_alloc&) {
        }
      }
    }
  }
  if (stage_ == Stage::kRefused) return false;
  char* out = out_.data();
  std::size_t size = size_;
  // Room for `more` bytes at `size`, and the slack.
  const auto room = [&](std::size_t more) {
    if (out_.size() - size >= more + kSlack) return;
    size_ = size;
    Reserve(more);
    out = out_.data();
  };
  while (in < end) {
    if (stage_ == Stage::kCount) {
      std::size_t shared;
      if (version_ == '1') {
        shared = static_cast<unsigned char>(*in++);
      } else {
        // How many of the line before's last bytes go: the groups may come
        // in different pieces.
        const auto group = static_cast<unsigned char>(*in++);
        count_ |= static_cast<unsigned long long>(group & 0x7F) << count_shift_;
        count_shift_ += 7;
        if (count_ > previous_size_ || (count_shift_ >= 7 * kMostCountGroups && (group & 0x80) != 0)) {
          stage_ = Stage::kRefused;
          break;
        }
        if ((group & 0x80) != 0) continue;
        shared = previous_size_ - static_cast<std::size_t>(count_);
        count_ = 0;
        count_shift_ = 0;
      }
      if (shared > previous_size_) {
        stage_ = Stage::kRefused;
        break;
      }
      // Nor may the list grow past the size it gives, or the most it may
      // take: a few bytes must not turn into a great many.
      if (size - list_start_ + shared > most_) {
        stage_ = Stage::kRefused;
        too_long_ = !sized_;
        break;
      }
      room(shared);
      line_start_ = size;
      // The line before ends just before this one starts; a copy may read
      // past it into this line's room, but keeps only the bytes before it.
      for (std::size_t k = 0; k < shared; k += 16) std::memmove(out + size + k, out + previous_ + k, 16);
      size += shared;
      stage_ = Stage::kRest;
    }
    // The rest of the line, sixteen bytes at a time while the piece has
    // them, then byte by byte.
    std::size_t lf = 16;
    while (end - in >= 16) {
      room(16);
      std::memcpy(out + size, in, 16);
      lf = LfAmong16(in);
      if (lf < 16) break;
      size += 16;
      in += 16;
      if (TooLong(size)) break;
    }
    bool line_ended = true;
    if (lf < 16) {
      size += lf + 1;
      in += lf + 1;
    } else if (!TooLong(size)) {
      room(static_cast<std::size_t>(end - in));
      while (in < end && *in != '\n') out[size++] = *in++;
      line_ended = in < end;
      if (line_ended) out[size++] = *in++;
    }
    if (TooLong(size)) {
      stage_ = Stage::kRefused;
      too_long_ = !sized_;
      break;
    }
    if (!line_ended) break;  // it goes on in the next piece
    previous_ = line_start_;
    previous_size_ = size - 1 - line_start_;
    stage_ = Stage::kCount;
  }
  size_ = size;
  return stage_ != Stage::kRefused;
}

FrontCodingOutcome FrontDecoder::Finish() {
  FrontCodingOutcome outcome = FrontCodingOutcome::kDecoded;
  if (stage_ == Stage::kRefused) {
    outcome = too_long_ ? FrontCodingOutcome::kTooLarge : FrontCodingOutcome::kNotFrontCoded;
  } else if (stage_ != Stage::kCount || count_shift_ != 0) {  // in the header, a line or a count
    outcome = FrontCodingOutcome::kCutShort;
    if (stage_ != Stage::kCount) size_ = line_start_;  // only whole lines stand
  } else {
    if ((flags_ & 1) == 0 && size_ > line_start_) --size_;  // the last line had no line feed
    if ((flags_ & 2) != 0 && size_ - list_start_ != expected_) outcome = FrontCodingOutcome::kNotFrontCoded;
  }
  out_.resize(size_);
  return outcome;
}

}  // namespace versalo
