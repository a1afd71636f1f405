// versalo-find's memory tuning: how the heap hands out and keeps memory,
// and pages asked for at once instead of faulted in one at a time.
#ifndef VERSALO_FINDER_MEMORY_H
#define VERSALO_FINDER_MEMORY_H

#include <cstddef>

namespace versalo {

// Large blocks straight from the system and back: the pieces of a long
// line are then returned one by one as they are joined, instead of staying
// in the heap once glibc has raised its threshold for them. Called once, at
// the program's start.
void ReturnLargeBlocks();

// Takes the memory for what a search holds from now on in pages of 2 MiB
// where the system allows: matches are written once and read a few times,
// megabytes of them for a common ending, and every 4 KiB page first touched
// costs a fault of its own, which for a common ending adds up to a good
// part of the search. Freed memory then stays with the process until it
// ends, which a search that holds its results does anyway.
void HoldInLargePages();

// Asks the system for the whole pages of [start, start + size) now, in one
// call, rather than one fault at a time as each is first written: a block
// read into or an output buffer written throughout would otherwise fault on
// every page, each fault costing more than copying the page. Where the
// system cannot, the pages come as they are written.
void Prefault(void* start, std::size_t size);

}  // namespace versalo

#endif  // VERSALO_FINDER_MEMORY_H
