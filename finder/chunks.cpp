// Cutting the list into chunks at line starts, the two threads that search
// them, and the engine that reads every search's list.
#include "finder/chunks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "search/bytes.h"

namespace versalo {

namespace {

// How far past a chunk's nominal start a line break is looked for: a list
// of very long lines makes fewer, longer chunks rather than looking through
// a line twice.
constexpr std::size_t kSplitReach = 64 * 1024;
constexpr std::size_t kBoundaryLook = 4096;  // bytes read at a time for it

// Where a chunk that would start at `from` starts: just after the first LF
// from there on, so that no line spans two chunks; `size` when there is
// none near (or the list cannot be read there).
std::size_t ChunkStart(const ListFile& list, std::size_t from, std::size_t size) {
  const std::size_t reach = from + std::min(kSplitReach, size - from);
  ListFile::Slice near(list, from, reach, kBoundaryLook);
  const char* bytes = nullptr;
  for (std::size_t at = from, count; (count = near.Lend(bytes, kBoundaryLook)) > 0; at += count) {
    const std::size_t lf = FindByte(bytes, 0, count, kLf);
    if (lf < count) return at + lf + 1;
  }
  return size;
}

// The reader's options for bytes lent by `lender`, in the reading's blocks.
WordListOptions LentBy(const ListReading& reading, ListBytes& lender) {
  WordListOptions reader{reading.path, reading.block_size};
  reader.lender = &lender;
  return reader;
}

// The searcher's outcome for chunk `chunk`; an exception is a read error.
SearchOutcome SearchOne(ChunkSearch::Searcher& searcher, std::size_t chunk, const WordListOptions& reader) {
  try {
    return searcher.Search(chunk, reader);
  } catch (const std::exception&) {
    return SearchOutcome::ListCutShort;
  }
}

}  // namespace

ListFile* OpenList(const ListReading& reading, ListFile& own) {
  if (reading.opened != nullptr) return reading.opened;
  return own.Open(reading.path) ? &own : nullptr;
}

std::vector<std::size_t> ChunkStarts(const ListFile& list, const ListReading& reading) {
  const std::size_t size = list.size();
  const std::size_t chunk = std::max<std::size_t>(1, std::min(reading.chunk_size, size / 2));
  std::vector<std::size_t> starts{list.start()};
  for (std::size_t from = list.start() + chunk; from < size;) {
    const std::size_t start = ChunkStart(list, from, size);
    if (start < size) starts.push_back(start);
    from = (start < size ? start : from) + chunk;
  }
  starts.push_back(size);
  return starts;
}

void OnTwoThreads(const std::function<void(std::size_t first, std::size_t stride)>& work) {
  std::exception_ptr failed;
  std::thread thread;
  try {
    thread = std::thread([&] {
      try {
        work(1, 2);
      } catch (...) {
        failed = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    work(0, 1);
    return;
  }
  try {
    work(0, 2);
  } catch (...) {
    thread.join();
    throw;
  }
  thread.join();
  if (failed) std::rethrow_exception(failed);
}

void OnTwoThreads(const std::function<void()>& one, const std::function<void()>& other) {
  OnTwoThreads([&](std::size_t first, std::size_t stride) {
    if (first == 1 || stride == 1) one();
    if (first == 0) other();
  });
}

ListEnd SearchChunks(const ListReading& reading, ChunkSearch& search) {
  ListFile own;
  ListFile* opened = OpenList(reading, own);
  if (opened == nullptr) return {SearchOutcome::ListMissing};
  ListFile& list = *opened;
  if (!list.in_parts()) {
    // One chunk, read from the descriptor to its end.
    search.Begin(list, 1);
    ListFile::Stream stream(list, reading.block_size);
    const std::unique_ptr<ChunkSearch::Searcher> searcher = search.NewSearcher();
    const SearchOutcome outcome = SearchOne(*searcher, 0, LentBy(reading, stream));
    searcher->Finish(0, outcome == SearchOutcome::Listed);
    return {outcome};
  }
  const std::vector<std::size_t> starts = list.size() < reading.split_from
                                              ? std::vector<std::size_t>{list.start(), list.size()}
                                              : ChunkStarts(list, reading);
  const std::size_t chunks = starts.size() - 1;
  search.Begin(list, chunks);
  std::vector<SearchOutcome> outcomes(chunks, SearchOutcome::ListCutShort);
  std::atomic<std::size_t> first_end{chunks};
  // Searches every `stride`th chunk from `first` on, in one block.
  const auto search_chunks = [&](std::size_t first, std::size_t stride) {
    ListFile::Slice slice(list, 0, 0, reading.block_size);
    const std::unique_ptr<ChunkSearch::Searcher> searcher = search.NewSearcher();
    for (std::size_t k = first; k < chunks && k <= first_end; k += stride) {
      slice.Restart(starts[k], starts[k + 1]);
      outcomes[k] = SearchOne(*searcher, k, LentBy(reading, slice));
      const bool goes_on = searcher->Finish(k, outcomes[k] == SearchOutcome::Listed && slice.read_to_end());
      for (std::size_t end = first_end; !goes_on && k < end && !first_end.compare_exchange_weak(end, k);) {
      }
    }
  };
  if (chunks == 1) {
    search_chunks(0, 1);
  } else {
    OnTwoThreads(search_chunks);
  }
  const std::size_t end = first_end;
  return {end < chunks ? outcomes[end] : SearchOutcome::Listed, end};
}

}  // namespace versalo
