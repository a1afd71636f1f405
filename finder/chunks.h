// The engine every versalo-find search reads the list through. The list is
// opened once; a regular file is read in parts at their offsets, and when
// it is large, in chunks that begin at line starts, searched by two threads
// at once, each taking every other chunk; anything else is read from the
// descriptor to its end as one chunk. What becomes of each chunk's matches
// (written in turn, counted, held) is the search's own (see matches.h).
#ifndef VERSALO_FINDER_CHUNKS_H
#define VERSALO_FINDER_CHUNKS_H

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "finder/list_file.h"
#include "search/query.h"
#include "search/word_list_reader.h"

namespace versalo {

// How the list is read.
struct ListReading {
  const char* path = kWordListName;
  // The list opened already (and its encoding found): `path` is then not
  // opened again.
  ListFile* opened = nullptr;
  // The blocks the reader asks for, each read into the same buffer: a
  // smaller block costs a large list more reads, a larger one gains
  // nothing.
  std::size_t block_size = 128 * 1024;
  // A regular file at least this large is searched in chunks by two
  // threads; below it, the second thread costs about what it saves.
  std::size_t split_from = 32 << 20;
  // The chunks' size, or half the list when that is less. Each chunk
  // begins at a line start, the first after its nominal start.
  std::size_t chunk_size = 4 << 20;
};

// The list `reading` names: the one opened already, or else `own`, opened
// at its path; null when that cannot be opened.
ListFile* OpenList(const ListReading& reading, ListFile& own);

// Where the chunks of `list`, read in parts, start: from the list's start
// on (ListFile::start), every chunk_size bytes
// (or half the list, when that is less) or just after, at a line start, and
// the list's size at the end. At least two chunks where the list has a line
// break to split at; one where it has none near.
std::vector<std::size_t> ChunkStarts(const ListFile& list, const ListReading& reading);

// Runs work(1, 2) on a thread of its own and work(0, 2) on this one, so
// that the two take every other piece of work, from 1 and from 0; or
// work(0, 1) on this one alone when no thread can be started. What either
// throws is thrown here, once both are done.
void OnTwoThreads(const std::function<void(std::size_t first, std::size_t stride)>& work);

// The same for two pieces of work, `one` on its own thread: the core's
// BothRunner.
void OnTwoThreads(const std::function<void()>& one, const std::function<void()>& other);

// A search of the list, chunk by chunk.
class ChunkSearch {
 public:
  // The search of the chunks one thread takes, in their order.
  class Searcher {
   public:
    virtual ~Searcher() = default;
    // Searches chunk `chunk`, read as `reader` says, and returns its
    // outcome. An exception ends the list there, as a read error does.
    virtual SearchOutcome Search(std::size_t chunk, const WordListOptions& reader) = 0;
    // Chunk `chunk` is searched; `whole` when it was read to its end and
    // listed. Returns whether the list goes on after it: false when it did
    // not, or when its results could not be written.
    virtual bool Finish(std::size_t chunk, bool whole) {
      (void)chunk;
      return whole;
    }
  };

  virtual ~ChunkSearch() = default;
  // Called once before any chunk is searched, with the list opened and the
  // number of its chunks.
  virtual void Begin(ListFile& list, std::size_t chunks) = 0;
  // A searcher for one thread's chunks.
  virtual std::unique_ptr<Searcher> NewSearcher() = 0;
};

// How the list ended: at the first chunk that ended it, with that chunk's
// outcome, or at the number of chunks, Listed, when none did. ListMissing
// when the list cannot be opened, and then nothing was searched.
struct ListEnd {
  SearchOutcome outcome = SearchOutcome::Listed;
  std::size_t chunk = 0;
};

// Reads the list as `reading` says, for `search`. A chunk whose outcome is
// not Listed, that was not read to its end (a SUB) or whose Finish says so
// ends the list: the chunks after the first that does are not begun, and
// the ones before it go on, so that it cannot cut them short.
ListEnd SearchChunks(const ListReading& reading, ChunkSearch& search);

}  // namespace versalo

#endif  // VERSALO_FINDER_CHUNKS_H
