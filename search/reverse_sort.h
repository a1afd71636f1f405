// Reverse-dictionary order: lines sorted by their letters read from the
// end (letters.h), each compared as an unsigned byte, or in UTF-8 as its
// code point (a byte of no sequence after them all, by its value); a line
// that is the end of another comes before it; equal lines keep the order
// they came in.
#ifndef VERSALO_SEARCH_REVERSE_SORT_H
#define VERSALO_SEARCH_REVERSE_SORT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "search/line_list.h"
#include "search/query.h"

namespace versalo {

// Runs two pieces of work and returns once both are done: on two threads,
// from a front end that has threads to give; the core starts none.
using BothRunner = std::function<void(const std::function<void()>&, const std::function<void()>&)>;
// Fewer items than this are sorted in less time than a second thread may
// take to start running, on a machine whose other core sleeps.
inline constexpr std::size_t kSharedSortFrom = std::size_t{1} << 18;

// The lines that the items to sort stand for: item k is line k of `list`,
// or, with `numbers`, line numbers[k]; with `starts`, that line starts at
// starts[k] of the list's text, which even a sparse list reaches at once.
struct SortedLines {
  const LineList& list;
  const LineNumber* numbers = nullptr;
  const std::size_t* starts = nullptr;
  Encoding encoding = Encoding::kCp1251;
};

// Puts `items` in reverse-dictionary order of their lines, keeping the
// order they came in among equal lines; all of the lines end with the same
// `shared` bytes, which are not looked at. With `both`, a sort of
// kSharedSortFrom items or more is shared between two pieces of work.
void SortFromEnd(std::span<std::uint32_t> items, const SortedLines& lines, std::size_t shared = 0,
                 const BothRunner* both = nullptr);

}  // namespace versalo

#endif  // VERSALO_SEARCH_REVERSE_SORT_H
