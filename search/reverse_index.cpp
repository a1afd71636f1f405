#include "search/reverse_index.h"

#include <algorithm>
#include <string_view>

#include "search/letters.h"
#include "search/reverse_sort.h"

namespace versalo {

ReverseIndex::ReverseIndex(const LineList& list) : order_(list.size()), syllables_(list.size()) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    order_[i] = static_cast<LineNumber>(i);
    syllables_[i] = static_cast<unsigned char>(std::min<std::size_t>(SyllableCount(list.line(i), Encoding::kCp1251), 255));
  }
  SortFromEnd(order_, SortedLines{list});
}

void IndexWalk::Walk(std::size_t first, std::size_t last, std::size_t d) {
  // Depth first, the ranges still to walk on a stack of their own, the next
  // on top: a pattern may be as long as a line, far deeper than the call
  // stack goes (a WebAssembly one least of all).
  pending_.push_back({first, last, d});
  while (!pending_.empty()) {
    const Range range = pending_.back();
    pending_.pop_back();
    if (range.first == range.last) continue;
    if (range.d == from_end_.size()) {
      if (lines_ != nullptr) lines_->insert(lines_->end(), order_.begin() + range.first, order_.begin() + range.last);
      if (runs_ != nullptr) runs_->push_back({range.first, range.last});
      found_ += range.last - range.first;
      continue;
    }
    const Allowed& allowed = from_end_[range.d];
    const std::size_t walked_later = pending_.size();
    if (!allowed.any) {
      const unsigned char low = std::min(allowed.byte, allowed.pair);
      const unsigned char high = std::max(allowed.byte, allowed.pair);
      pending_.push_back(ByteRun(range, low));
      if (high != low) pending_.push_back(ByteRun(range, high));
    } else {
      // Any byte: each run of one byte in turn; the lines that end here
      // first.
      for (std::size_t at = Below(range.first, range.last, range.d, 0); at < range.last;) {
        const std::size_t end = Below(at, range.last, range.d, Byte(at, range.d) + 1);
        pending_.push_back({at, end, range.d + 1});
        at = end;
      }
    }
    // The first of them on top.
    std::reverse(pending_.begin() + static_cast<std::ptrdiff_t>(walked_later), pending_.end());
  }
}

int IndexWalk::Byte(std::size_t at, std::size_t d) const {
  // The byte `d` places from the end of the line, or -1 past its start.
  const std::string_view line = list_.line(order_[at]);
  return d < line.size() ? static_cast<unsigned char>(line[line.size() - 1 - d]) : -1;
}

std::size_t IndexWalk::Below(std::size_t first, std::size_t last, std::size_t d, int byte) const {
  while (first < last) {
    const std::size_t middle = first + (last - first) / 2;
    if (Byte(middle, d) < byte) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return first;
}

IndexWalk::Range IndexWalk::ByteRun(const Range& range, unsigned char byte) const {
  const std::size_t from = Below(range.first, range.last, range.d, byte);
  return {from, Below(from, range.last, range.d, byte + 1), range.d + 1};
}

}  // namespace versalo
