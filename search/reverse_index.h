// The reverse index of a list held in memory: its line numbers in
// reverse-dictionary order (reverse_sort.h), where the lines that end with
// the same bytes stand together, so that the lines an ending pattern
// matches are found by binary search, in runs.
#ifndef VERSALO_SEARCH_REVERSE_INDEX_H
#define VERSALO_SEARCH_REVERSE_INDEX_H

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "search/ending_pattern.h"
#include "search/letters.h"
#include "search/line_list.h"

namespace versalo {

// The list's line numbers sorted in reverse-dictionary order. It also
// holds each line's syllable count, so that the matches are counted
// without reading their text. Five bytes a line.
class ReverseIndex {
 public:
  ReverseIndex() = default;
  explicit ReverseIndex(const LineList& list);
  std::span<const LineNumber> order() const { return order_; }
  // The syllables of line `line`; 255 stands for that many or more.
  std::size_t syllables(LineNumber line) const { return syllables_[line]; }
  // The syllables of line `line` of `list`, the list indexed, or of a list
  // without an index (null). An index is made of a Windows-1251 list only:
  // a list in UTF-8 is looked at line by line.
  static std::size_t SyllablesOf(const LineList& list, const ReverseIndex* index, LineNumber line) {
    return index != nullptr && index->syllables(line) < 255 ? index->syllables(line)
                                                            : SyllableCount(list.line(line), Encoding::kCp1251);
  }
  std::size_t memory() const { return order_.capacity() * sizeof(LineNumber) + syllables_.capacity(); }

 private:
  std::vector<LineNumber> order_;
  std::vector<unsigned char> syllables_;
};

// Walks an index's order as a tree for the lines that an ending pattern's
// bytes, `from_end`, allow: the lines in [first, last) of `order` share
// their last `d` bytes, and so stand sorted by the byte before those.
class IndexWalk {
 public:
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
  // Each match found is added to `lines` when given, and each run of the
  // order that holds matches, [first, last), to `runs`, in order.
  IndexWalk(const LineList& list, std::span<const LineNumber> order, std::span<const Allowed> from_end,
            std::vector<LineNumber>* lines = nullptr, Runs* runs = nullptr)
      : list_(list), order_(order), from_end_(from_end), lines_(lines), runs_(runs) {}

  // Walks [first, last) of the order, whose lines share `d` bytes that the
  // pattern allows.
  void Walk(std::size_t first, std::size_t last, std::size_t d);
  // Walks the whole order.
  void Walk() { Walk(0, order_.size(), 0); }
  // How many matches were found.
  std::size_t found() const { return found_; }

 private:
  int Byte(std::size_t at, std::size_t d) const;
  // The first place in [first, last) whose byte `d` from the end is at least
  // `byte`.
  std::size_t Below(std::size_t first, std::size_t last, std::size_t d, int byte) const;
  // [first, last) of the order, whose lines share their last `d` bytes.
  struct Range {
    std::size_t first, last, d;
  };
  // The run of `range` whose byte `d` from the end is `byte`, as a range
  // that shares one byte more.
  Range ByteRun(const Range& range, unsigned char byte) const;

  const LineList& list_;
  std::span<const LineNumber> order_;
  std::span<const Allowed> from_end_;
  std::vector<LineNumber>* lines_;
  Runs* runs_;
  std::size_t found_ = 0;
  std::vector<Range> pending_;  // the ranges Walk has yet to walk
};

}  // namespace versalo

#endif  // VERSALO_SEARCH_REVERSE_INDEX_H
