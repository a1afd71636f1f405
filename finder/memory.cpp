// The heap's tuning for versalo-find's searches, and prefaulting.
#include "finder/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace versalo {

void ReturnLargeBlocks() { mallopt(M_MMAP_THRESHOLD, 256 * 1024); }

void HoldInLargePages() {
  constexpr std::uintptr_t kLargePage = 2 << 20;
  constexpr std::size_t kPad = 64 << 20;
  // Once: what the heap grew by is marked for good.
  static void* kept[2] = {};
  if (kept[0] != nullptr) return;
  // Blocks up to 32 MiB from the heap (more is glibc's limit), which grows
  // 64 MiB at a time and keeps what is freed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, kPad);
  mallopt(M_TRIM_THRESHOLD, 2 * kPad);
  // A block that makes the heap grow now, so that what it grew by can be
  // marked, and one that fills the heap up to the first whole large page
  // in it: both kept, untouched, so that what comes after begins there.
  // Under a sanitizer's allocator they lie outside the heap, and nothing is
  // marked.
  void* const grown = kept[0] = std::malloc(1 << 20);
  const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const auto end = reinterpret_cast<std::uintptr_t>(grown) + (1 << 20);
  const std::uintptr_t from = (end + 64 + kLargePage - 1) & ~(kLargePage - 1);
  if (grown == nullptr || from >= top || top - end > kPad + kLargePage) return;
  kept[1] = std::malloc(from - end - 64);
  madvise(reinterpret_cast<void*>(from), top - from, MADV_HUGEPAGE);  // a request, no more
}

void Prefault(void* start, std::size_t size) {
#ifdef MADV_POPULATE_WRITE  // Linux 5.14 on; older systems refuse it
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(page - 1);
  if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)size;
#endif
}

}  // namespace versalo
