// Writing versalo-find's results: to standard output, as lines, as a count.
#include "finder/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "search/cp1251.h"

namespace versalo {

namespace {

// memcpy, with the sizes of most words copied inline: two loads that may
// overlap cover 4 to 16 bytes without a call or a loop.
void CopyBytes(std::string_view text, char* to) {
  const std::size_t n = text.size();
  const char* from = text.data();
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else {
    std::memcpy(to, from, n);
  }
}

// Where a piece of UTF-8 text that would end at `end` ends so as not to cut
// a sequence: back before the continuation bytes (at most three) at `end`.
std::size_t SequenceBound(std::string_view text, std::size_t end) {
  std::size_t bound = end;
  while (bound < text.size() && bound + 3 > end && bound > 1 &&
         (static_cast<unsigned char>(text[bound]) & 0xC0) == 0x80) {
    --bound;
  }
  return bound;
}

}  // namespace

bool StdoutOutput::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;  // nothing written is a failure too, not a loop
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

void OutputSink::Append(std::string_view text) {
  switch (conversion_) {
    case Conversion::kCp1251ToUtf8:
      used_ =
          static_cast<std::size_t>(WriteCp1251AsUtf8(text, Room(text.size() * kMostUtf8PerCp1251Byte)) - buffer_.get());
      break;
    case Conversion::kUtf8ToCp1251:
      used_ = static_cast<std::size_t>(WriteUtf8AsCp1251(text, Room(text.size())) - buffer_.get());
      break;
    case Conversion::kNone:
      CopyBytes(text, Room(text.size()));
      used_ += text.size();
      break;
  }
}

void OutputSink::Grow(std::size_t count) {
  const std::size_t capacity = std::max(2 * capacity_, used_ + count);
  std::unique_ptr<char[]> grown(new char[capacity]);
  std::memcpy(grown.get(), buffer_.get(), used_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

void OutputSink::Add(std::string_view line) {
  if (failed_) return;
  // Most lines are words: copied with their LF at once, without asking
  // for room, which the buffer keeps past kFlushAt for them.
  if (conversion_ == Conversion::kNone && line.size() < kSpare) {
    char* to = buffer_.get() + used_;
    CopyBytes(line, to);
    to[line.size()] = '\n';
    used_ += line.size() + 1;
    if (used_ >= kFlushAt) Flush();
    return;
  }
  // A piece at a time, so that a huge line never has a copy of its own;
  // from UTF-8, each piece ends at a whole sequence, which converts whole.
  for (std::size_t at = 0, piece; at < line.size(); at += piece) {
    piece = std::min(kFlushAt, line.size() - at);
    if (conversion_ == Conversion::kUtf8ToCp1251) piece = SequenceBound(line.substr(at), piece);
    Append(line.substr(at, piece));
    if (used_ >= kFlushAt) Flush();
    if (failed_) return;
  }
  *Room(1) = '\n';
  if (++used_ >= kFlushAt) Flush();
}

void OutputSink::Flush() {
  if (used_ > 0 && !failed_ && !out_.Write(std::string_view(buffer_.get(), used_))) {
    failed_ = true;
    if (list_ != nullptr) list_->Stop();
  }
  used_ = 0;
}

bool WriteCount(Output& out, std::size_t count) { return out.Write(std::to_string(count) + '\n'); }

}  // namespace versalo
