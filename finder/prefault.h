// Memory that is about to be written throughout, faulted in at once.
#ifndef VERSALO_FINDER_PREFAULT_H
#define VERSALO_FINDER_PREFAULT_H

#include <cstddef>

namespace versalo {

// Asks the system for the whole pages of [start, start + size) now, in one
// call, rather than one fault at a time as each is first written: a fault
// took 10 to 14 µs on the virtual machines we measured, and a search of
// the Bulgarian list met 31 of them reading into its block and 16 writing
// a common ending's output. Where the system cannot, the pages come as
// they are written, as before.
void Prefault(void* start, std::size_t size);

}  // namespace versalo

#endif  // VERSALO_FINDER_PREFAULT_H
