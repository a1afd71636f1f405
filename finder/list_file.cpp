// Opening the word list once, and lending its bytes to the reader in parts,
// as a stream, or whole.
#include "finder/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "finder/memory.h"

namespace versalo {

namespace {

// Reads at most `count` bytes into `buffer`, which is made `block` bytes
// large at the first call: at `offset`, or where the descriptor stands when
// that is negative. The bytes read, or -1 when there is no buffer or the
// read failed.
ssize_t ReadBlock(int fd, std::unique_ptr<char[]>& buffer, std::size_t block, std::size_t count, off_t offset) {
  if (buffer == nullptr) {
    buffer.reset(new (std::nothrow) char[block]);
    if (buffer == nullptr) return -1;
    Prefault(buffer.get(), block);
  }
  for (;;) {
    const ssize_t got = offset < 0 ? read(fd, buffer.get(), count) : pread(fd, buffer.get(), count, offset);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

ListFile::~ListFile() { Close(); }

bool ListFile::Open(const char* path) {
  Close();
  stopped_ = false;
  fd_ = open(path, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat info;
  if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::uintmax_t>(info.st_size) <= SIZE_MAX) {
    size_ = static_cast<std::size_t>(info.st_size);
    in_parts_ = true;
  }
  return true;
}

void ListFile::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  size_ = 0;
  in_parts_ = false;
  head_.clear();
  head_failed_ = false;
  start_ = 0;
}

void ListFile::ReadHead(const std::function<bool(std::string_view piece)>& more) {
  // Small pieces: a list in Windows-1251 tells within its first letters.
  constexpr std::size_t kPiece = 16 * 1024;
  std::unique_ptr<char[]> buffer;
  for (;;) {
    const ssize_t got = ReadBlock(fd_, buffer, kPiece, kPiece, -1);
    if (got < 0) head_failed_ = true;
    if (got <= 0) return;
    head_.append(buffer.get(), static_cast<std::size_t>(got));
    if (!more(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) return;
  }
}

ListFile::Slice::Slice(const ListFile& list, std::size_t begin, std::size_t end, std::size_t block)
    : list_(list), lent_(begin), end_(end), block_(block > 0 ? block : 1) {}

void ListFile::Slice::Restart(std::size_t begin, std::size_t end) {
  lent_ = begin;
  end_ = end;
  failed_ = read_to_end_ = false;
}

std::size_t ListFile::Slice::Lend(const char*& bytes, std::size_t max) {
  if (failed_ || list_.stopped()) return 0;
  if (lent_ == end_) {
    read_to_end_ = true;
    return 0;
  }
  const std::size_t most = max < block_ ? max : block_;
  const std::size_t count = most < end_ - lent_ ? most : end_ - lent_;
  if (count == 0) return 0;
  const ssize_t got = ReadBlock(list_.fd_, buffer_, block_, count, static_cast<off_t>(lent_));
  // Nothing where the list had bytes when it was opened: it shrank.
  if (got <= 0) {
    failed_ = true;
    return 0;
  }
  bytes = buffer_.get();
  lent_ += static_cast<std::size_t>(got);
  return static_cast<std::size_t>(got);
}

ListFile::Stream::Stream(const ListFile& list, std::size_t block)
    : list_(list), block_(block > 0 ? block : 1), head_at_(list.start_) {}

std::size_t ListFile::Stream::Lend(const char*& bytes, std::size_t max) {
  if (failed_ || list_.stopped()) return 0;
  if (head_at_ < list_.head_.size()) {
    const std::size_t count = std::min(max, list_.head_.size() - head_at_);
    bytes = list_.head_.data() + head_at_;
    head_at_ += count;
    return count;
  }
  // A read that failed in the head failed the list there.
  if (list_.head_failed_) {
    failed_ = true;
    return 0;
  }
  const ssize_t got = ReadBlock(list_.fd_, buffer_, block_, max < block_ ? max : block_, -1);
  if (got < 0) {
    failed_ = true;
    return 0;
  }
  bytes = buffer_.get();
  return static_cast<std::size_t>(got);
}

LineList ReadWholeList(ListFile& file, bool& cut_short) {
  std::string bytes;
  ListFile::Stream stream(file, 1 << 20);
  try {
    bytes.reserve(file.size());
    const char* lent = nullptr;
    for (std::size_t got; (got = stream.Lend(lent, 1 << 20)) > 0;) bytes.append(lent, got);
    cut_short = stream.failed();
    return LineList(std::move(bytes));
  } catch (const std::bad_alloc&) {
    cut_short = true;
    return LineList();
  }
}

}  // namespace versalo
