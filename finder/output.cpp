// Writing versalo-find's results: to standard output, as lines, as a count.
#include "finder/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <unistd.h>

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
  if (utf8_) {
    char* end = WriteCp1251AsUtf8(text, Room(text.size() * kMostUtf8PerCp1251Byte));
    used_ = static_cast<std::size_t>(end - buffer_.get());
  } else {
    CopyBytes(text, Room(text.size()));
    used_ += text.size();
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
  if (!utf8_ && line.size() < kSpare) {
    char* to = buffer_.get() + used_;
    CopyBytes(line, to);
    to[line.size()] = '\n';
    used_ += line.size() + 1;
    if (used_ >= kFlushAt) Flush();
    return;
  }
  // A piece at a time, so that a huge line never has a copy of its own.
  for (std::size_t at = 0; at < line.size(); at += kFlushAt) {
    Append(line.substr(at, kFlushAt));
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
