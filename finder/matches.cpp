// Each chunk's matches written in turn, counted, or held and joined.
#include "finder/matches.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace versalo {

namespace {

// How much of a chunk's output may wait for the chunks before it: past it,
// its thread waits too, so a common ending costs no more memory than this
// a thread.
constexpr std::size_t kWaitingLimit = 1 << 20;

// The output of chunks searched two at a time, written in chunk order: a
// chunk's output is written only once every chunk before it is done and
// its output written. Until then it is held, up to kWaitingLimit, after which
// the chunk's thread waits for its turn. A chunk that ends the list (a
// SUB, a read error, a line too long to hold, a failed write) ends the
// turns: what later chunks write is dropped.
class Turns {
 public:
  explicit Turns(Output& out) : out_(out) {}

  // Writes `bytes` for chunk `chunk`, or holds them in `waiting` until its
  // turn. False when a write fails.
  bool Write(std::size_t chunk, std::string& waiting, std::string_view bytes) {
    std::unique_lock lock(mutex_);
    if (turn_ != chunk && !ended_ && waiting.size() + bytes.size() <= kWaitingLimit) {
      waiting.append(bytes);
      return true;
    }
    turned_.wait(lock, [&] { return turn_ == chunk || ended_; });
    if (ended_) return true;
    lock.unlock();
    // Only the chunk whose turn it is writes.
    return WriteWaiting(waiting) && out_.Write(bytes);
  }

  // Chunk `chunk` is searched: at its turn, writes what waited and passes
  // the turn on, or, when it ended the list (`whole` false), ends the
  // turns. False when writing what waited failed.
  bool Finish(std::size_t chunk, std::string& waiting, bool whole) {
    std::unique_lock lock(mutex_);
    turned_.wait(lock, [&] { return turn_ == chunk || ended_; });
    if (ended_) return true;
    const bool written = WriteWaiting(waiting);
    if (whole && written) {
      ++turn_;
    } else {
      ended_ = true;
    }
    turned_.notify_all();
    return written;
  }

 private:
  bool WriteWaiting(std::string& waiting) {
    const bool written = waiting.empty() || out_.Write(waiting);
    waiting.clear();
    return written;
  }

  Output& out_;
  std::mutex mutex_;
  std::condition_variable turned_;
  std::size_t turn_ = 0;
  bool ended_ = false;
};

// The output of one thread's chunks, through the turns: of `chunk` now.
class ChunkOutput : public Output {
 public:
  explicit ChunkOutput(Turns& turns) : turns_(turns) {}
  bool Write(std::string_view bytes) override { return turns_.Write(chunk, waiting, bytes); }
  bool Finish(bool whole) { return turns_.Finish(chunk, waiting, whole); }

  std::size_t chunk = 0;
  std::string waiting;  // what waits for the chunk's turn

 private:
  Turns& turns_;
};

// Each chunk's matches written as lines, in chunk order.
class WrittenMatches : public ChunkSearch {
 public:
  WrittenMatches(const PartSearch& search, Output& out, Conversion conversion)
      : search_(search), turns_(out), conversion_(conversion) {}

  void Begin(ListFile& list, std::size_t) override { list_ = &list; }
  std::unique_ptr<Searcher> NewSearcher() override { return std::make_unique<Writer>(*this); }
  bool write_failed() const { return write_failed_; }

 private:
  // One block, one sink and one output waiting for its turn serve all the
  // thread's chunks: a failed write ends them all anyway.
  class Writer : public Searcher {
   public:
    explicit Writer(WrittenMatches& all) : all_(all), out_(all.turns_), sink_(all.conversion_, out_, all.list_) {}
    SearchOutcome Search(std::size_t chunk, const WordListOptions& reader) override {
      out_.chunk = chunk;
      return all_.search_(sink_, reader);
    }
    bool Finish(std::size_t, bool whole) override {
      sink_.Flush();
      const bool written = out_.Finish(whole && !sink_.failed());
      if (sink_.failed() || !written) all_.write_failed_ = true;
      // The chunks after one that ended the list are not wanted.
      const bool goes_on = whole && !sink_.failed() && written;
      if (!goes_on) all_.list_->Stop();
      return goes_on;
    }

   private:
    WrittenMatches& all_;
    ChunkOutput out_;
    OutputSink sink_;
  };

  const PartSearch& search_;
  Turns turns_;
  Conversion conversion_;
  ListFile* list_ = nullptr;
  std::atomic<bool> write_failed_{false};
};

// Each chunk's matches counted; the count is of the chunks up to the first
// that ended the list, that one included.
class CountedMatches : public ChunkSearch {
 public:
  explicit CountedMatches(const PartSearch& search) : search_(search) {}

  void Begin(ListFile&, std::size_t chunks) override { counts_.assign(chunks, 0); }
  std::unique_ptr<Searcher> NewSearcher() override { return std::make_unique<Counter>(*this); }
  std::size_t Total(const ListEnd& end) const {
    std::size_t lines = 0;
    for (std::size_t k = 0; k < counts_.size() && k <= end.chunk; ++k) lines += counts_[k];
    return lines;
  }

 private:
  class Counter : public Searcher {
   public:
    explicit Counter(CountedMatches& all) : all_(all) {}
    SearchOutcome Search(std::size_t chunk, const WordListOptions& reader) override {
      CountingSink counted(all_.counts_[chunk]);
      return all_.search_(counted, reader);
    }

   private:
    CountedMatches& all_;
  };

  const PartSearch& search_;
  std::vector<std::size_t> counts_;
};

// Adds the lines of `from` after those of `to`; may throw std::bad_alloc.
void AddLines(const LineList& from, LineList& to) {
  for (std::size_t i = 0, at = 0; i < from.size(); ++i) {
    const std::string_view line = from.line(i, at);
    at += line.size() + 1;
    to.Add(line);
  }
}

// Each chunk's matches held apart.
class HeldMatches : public ChunkSearch {
 public:
  explicit HeldMatches(const PartHold& hold) : hold_(hold) {}

  void Begin(ListFile&, std::size_t chunks) override { parts_.resize(chunks); }
  std::unique_ptr<Searcher> NewSearcher() override { return std::make_unique<Holder>(*this); }

  // Joins the chunks' matches in `held`, in chunk order, up to the first
  // that ended the list.
  SearchOutcome Join(const ListEnd& end, LineList& held) {
    held = std::move(parts_[0]);
    for (std::size_t k = 1; k < parts_.size() && k <= end.chunk; ++k) {
      try {
        AddLines(parts_[k], held);
      } catch (const std::bad_alloc&) {
        return SearchOutcome::ListCutShort;
      }
      parts_[k] = LineList();
    }
    return held.cut_short() ? SearchOutcome::ListCutShort : end.outcome;
  }

 private:
  class Holder : public Searcher {
   public:
    explicit Holder(HeldMatches& all) : all_(all) {}
    SearchOutcome Search(std::size_t chunk, const WordListOptions& reader) override {
      LineList& part = all_.parts_[chunk];
      const SearchOutcome outcome = all_.hold_(part, reader);
      // Of several, each in memory of its own size: what a hold takes at
      // first is room for a whole list's matches, and every chunk's stands
      // until the end.
      if (all_.parts_.size() > 1) {
        try {
          LineList fitted;
          fitted.Reserve(part.text().size(), part.size());
          AddLines(part, fitted);
          part = std::move(fitted);
        } catch (const std::bad_alloc&) {
        }
      }
      return outcome;
    }

   private:
    HeldMatches& all_;
  };

  const PartHold& hold_;
  std::vector<LineList> parts_;
};

}  // namespace

FinderResult ListMatches(const PartSearch& search, bool count_only, Output& out, const FinderOptions& options) {
  if (count_only) {
    CountedMatches counted(search);
    const ListEnd end = SearchChunks(options, counted);
    FinderResult result{end.outcome};
    if (end.outcome == SearchOutcome::Listed || end.outcome == SearchOutcome::ListCutShort) {
      result.write_failed = !WriteCount(out, counted.Total(end));
    }
    return result;
  }
  WrittenMatches written(search, out, options.conversion);
  const ListEnd end = SearchChunks(options, written);
  return {end.outcome, written.write_failed()};
}

SearchOutcome HoldMatches(const PartHold& hold, LineList& held, const ListReading& reading) {
  HeldMatches parts(hold);
  const ListEnd end = SearchChunks(reading, parts);
  if (end.outcome == SearchOutcome::ListMissing) return end.outcome;
  return parts.Join(end, held);
}

}  // namespace versalo
