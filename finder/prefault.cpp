/*
 * Prefaults the whole pages of a range for writing in one madvise call, where MADV_POPULATE_WRITE
 * exists.
 */
#include "finder/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace versalo {

void Prefault(void* start, std::size_t size) {
#ifdef MADV_POPULATE_WRITE  // Linux 5.14 on; older systems refuse it
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // madvise takes page-aligned ranges, so the start rounds up and the end down: page 4096, start
  // 5000, size 10000 gives [8192, 12288).
  const auto first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(page - 1);
  if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)size;
#endif
}

}  // namespace versalo
