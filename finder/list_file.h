// The word list as versalo-find reads it: opened once, and that one
// descriptor serves the whole search, whatever the file is. A regular file
// is read in parts at known offsets (pread), each into a block of its own:
// a block just copied out of the page cache is searched from the processor's
// cache, and parts far apart can be read at once. Anything else (a FIFO, a
// device) is read from the same descriptor to its end: opening a FIFO twice
// would lose what its writer sent to the first opening.
//
// The list's first bytes may be read from the descriptor before the search
// (ReadHead), to find how the list is written; they are then held, and
// lent first by a stream, so that nothing is read from a pipe twice. Its
// text may begin a few bytes in (SkipStart, past a byte order mark).
//
// A list read in parts that shrinks while it is read ends at the first read
// that comes short of the size it had when opened: that is a read error,
// and the lines read before it stand. One that grows is read as it was.
#ifndef VERSALO_FINDER_LIST_FILE_H
#define VERSALO_FINDER_LIST_FILE_H

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "search/line_list.h"
#include "search/word_list_reader.h"

namespace versalo {

class ListFile {
 public:
  ListFile() = default;
  ~ListFile();
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  // Opens `path` read-only; for a non-empty regular file, notes its size,
  // for Slice to read it in parts. False, with nothing held, when it
  // cannot be opened at all.
  bool Open(const char* path);
  // A non-empty regular file: Slice may read it. Its size is then size().
  bool in_parts() const { return in_parts_; }
  std::size_t size() const { return size_; }

  // Reads the list's first bytes from the descriptor, a piece at a time,
  // for as long as `more` takes them (returns true) and the list has more.
  // They stay held: a stream lends them before it reads on, and a slice
  // reads its parts at their offsets anyway. Once, before any reading.
  void ReadHead(const std::function<bool(std::string_view piece)>& more);
  std::string_view head() const { return head_; }
  // The list's text begins `count` bytes in, within the head: no slice or
  // stream lends the bytes before it (and Slice's callers begin at start()).
  void SkipStart(std::size_t count) { start_ = count; }
  std::size_t start() const { return start_; }

  // Lends nothing more, from any slice or stream of this list, as if the
  // list had ended: for a search whose results can no longer be written.
  void Stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

  // Lends the bytes [begin, end) of a list read in parts, read at their
  // offsets into one block of at most `block` bytes, reused.
  class Slice : public ListBytes {
   public:
    Slice(const ListFile& list, std::size_t begin, std::size_t end, std::size_t block);
    std::size_t Lend(const char*& bytes, std::size_t max) override;
    bool failed() const override { return failed_; }
    // The reader asked past the slice's end: it read the slice to its end,
    // and did not stop at a SUB.
    bool read_to_end() const { return read_to_end_; }
    // Lends [begin, end) from now on, as a new slice would, in the same
    // block.
    void Restart(std::size_t begin, std::size_t end);

   private:
    const ListFile& list_;
    std::size_t lent_;  // the next byte to lend
    std::size_t end_;
    std::size_t block_;
    std::unique_ptr<char[]> buffer_;
    bool failed_ = false;
    bool read_to_end_ = false;
  };

  // Lends the list as it is read from the descriptor, in blocks of at most
  // `block` bytes: for a list that is not read in parts.
  class Stream : public ListBytes {
   public:
    Stream(const ListFile& list, std::size_t block);
    std::size_t Lend(const char*& bytes, std::size_t max) override;
    bool failed() const override { return failed_; }

   private:
    const ListFile& list_;
    std::size_t block_;
    std::size_t head_at_;  // the next byte of the head to lend
    std::unique_ptr<char[]> buffer_;
    bool failed_ = false;
  };

 private:
  void Close();

  int fd_ = -1;
  std::size_t size_ = 0;  // the file's size at Open, when read in parts
  bool in_parts_ = false;
  std::string head_;  // the first bytes, read by ReadHead
  bool head_failed_ = false;
  std::size_t start_ = 0;
  std::atomic<bool> stopped_{false};
};

// The list, just opened, read whole into memory from its start, room made
// for all of a regular file at once. `cut_short`: a read failed part way,
// or memory ran out, and the list holds what came before.
LineList ReadWholeList(ListFile& file, bool& cut_short);

}  // namespace versalo

#endif  // VERSALO_FINDER_LIST_FILE_H
