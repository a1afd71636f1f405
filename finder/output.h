// versalo-find's output: where its bytes go, each match written as a line
// or only counted, and a count written as a line.
#ifndef VERSALO_FINDER_OUTPUT_H
#define VERSALO_FINDER_OUTPUT_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "finder/conversion.h"
#include "finder/list_file.h"
#include "finder/memory.h"
#include "search/query.h"

namespace versalo {

// Where output bytes go: standard output in the program, a string in tests.
class Output {
 public:
  virtual ~Output() = default;
  // False when the bytes could not all be written.
  virtual bool Write(std::string_view bytes) = 0;
};

// Straight to descriptor 1, a block a write: through stdio, a block that
// does not end on its buffer's bounds costs two writes, and a copy of its
// tail into that buffer.
class StdoutOutput : public Output {
 public:
  bool Write(std::string_view bytes) override;
};

// Writes each match as a line, through a buffer of its own so that a common
// ending costs few writes; converted as asked (conversion.h), else byte for
// byte. A line
// is the reader's own copy, which nothing can change while a write waits,
// and a long one goes out a piece at a time, so that a huge line never has
// a second copy.
//
// The first write that fails stops the list, so the search ends there; the
// lines after it are not written.
class OutputSink : public ResultSink {
 public:
  // `list` is the list the lines come from, to be stopped when a write
  // fails; none in tests of the output alone.
  OutputSink(Conversion conversion, Output& out, ListFile* list = nullptr)
      : conversion_(conversion),
        out_(out),
        list_(list),
        buffer_(new char[kFlushAt + kSpare]),
        capacity_(kFlushAt + kSpare) {
    Prefault(buffer_.get(), capacity_);
  }
  ~OutputSink() override { Flush(); }

  void Clear() override {}
  void Add(std::string_view line) override;
  void Flush();
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kFlushAt = 64 * 1024;
  // Room past kFlushAt: used_ stays below kFlushAt between calls, so a
  // line shorter than this fits with its LF without a look at the room.
  static constexpr std::size_t kSpare = 256;
  // Appends line text to the buffer, converted when asked.
  void Append(std::string_view text);
  // Room for `count` more bytes at the buffer's end, which grows when it
  // has less; may throw std::bad_alloc.
  char* Room(std::size_t count) {
    if (capacity_ - used_ < count) Grow(count);
    return buffer_.get() + used_;
  }
  void Grow(std::size_t count);

  Conversion conversion_;
  Output& out_;
  ListFile* list_;
  bool failed_ = false;
  // What waits to be written: [0, used_) of capacity_ bytes. A plain
  // array, not a string: most lines are a few bytes, and a string's
  // bookkeeping for each (its size, its terminating NUL) cost more than
  // copying them.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::size_t capacity_;
};

// Counts the matches it is given, in `lines`, and keeps none of them: the
// output of -c.
class CountingSink : public ResultSink {
 public:
  explicit CountingSink(std::size_t& lines) : lines_(lines) {}
  void Clear() override { lines_ = 0; }
  void Add(std::string_view) override { ++lines_; }

 private:
  std::size_t& lines_;
};

// Writes `count` as a decimal number on a line; false when that fails.
bool WriteCount(Output& out, std::size_t count);

}  // namespace versalo

#endif  // VERSALO_FINDER_OUTPUT_H
