#include "search/reverse_index.h"

#include <algorithm>
#include <string_view>

#include "search/letters.h"
#include "search/reverse_sort.h"

namespace versalo {

ReverseIndex::ReverseIndex(const LineList& list) : order_(list.size()), syllables_(list.size()) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    order_[i] = static_cast<LineNumber>(i);
    syllables_[i] = static_cast<unsigned char>(std::min<std::size_t>(SyllableCount(list.line(i)), 255));
  }
  SortFromEnd(order_, SortedLines{list});
}

void IndexWalk::Walk(std::size_t first, std::size_t last, std::size_t d) {
  if (first == last) return;
  if (d == from_end_.size()) {
    if (lines_ != nullptr) lines_->insert(lines_->end(), order_.begin() + first, order_.begin() + last);
    if (runs_ != nullptr) runs_->push_back({first, last});
    found_ += last - first;
    return;
  }
  const Allowed& allowed = from_end_[d];
  if (!allowed.any) {
    const unsigned char low = std::min(allowed.byte, allowed.pair);
    const unsigned char high = std::max(allowed.byte, allowed.pair);
    WalkByte(first, last, d, low);
    if (high != low) WalkByte(first, last, d, high);
    return;
  }
  // Any byte: each run of one byte in turn; the lines that end here first.
  for (std::size_t at = Below(first, last, d, 0); at < last;) {
    const int byte = Byte(at, d);
    const std::size_t end = Below(at, last, d, byte + 1);
    Walk(at, end, d + 1);
    at = end;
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

void IndexWalk::WalkByte(std::size_t first, std::size_t last, std::size_t d, unsigned char byte) {
  const std::size_t from = Below(first, last, d, byte);
  Walk(from, Below(from, last, d, byte + 1), d + 1);
}

}  // namespace versalo
