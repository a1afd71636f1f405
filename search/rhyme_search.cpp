/*
 * Rhyme searches on a list held in memory and on a word list read in turn. With an index,
 * FindRhymes walks it by the ending read from its end. Without one, or with a UTF-8 query or a
 * short ending, RhymeScan looks at slices of the text, keeping each match's start and line number,
 * and Finish arranges them. HoldRhymeLines keeps a read list's matches in `held` through
 * HeldLines, and OrderHeld numbers and arranges them; the word-list FindRhymes runs the two in
 * turn.
 */
#include "search/rhyme_search.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <string_view>
#include <utility>

#include "search/arrange.h"
#include "search/bytes.h"
#include "search/letters.h"
#include "search/line_scan.h"

namespace versalo {

namespace {

// Holds each line it is given in a list of its own.
class HeldLines : public ResultSink {
 public:
  explicit HeldLines(LineList& held) : held_(held) {}
  // A reservation that fails is swallowed, so the search still runs with an empty list.
  void Clear() override {
    held_ = LineList();
    try {
      // Most searches' matches, with no copy as they come: only the pages
      // written to are ever taken.
      held_.Reserve(8 << 20, 1 << 19);
    } catch (const std::bad_alloc&) {
    }
  }
  void Add(std::string_view line) override { held_.Add(line); }

 private:
  LineList& held_;
};

}  // namespace

RhymeScan::RhymeScan(const LineList& list, RhymeQuery query) : list_(list), query_(std::move(query)), pattern_(query_) {
  // Letters, not bytes, are counted. Setting done_ makes Step do nothing, and Finish then returns
  // this outcome without arranging.
  if (LetterCount(query_.ending, query_.encoding) < kMinEndingLength) {
    result_.outcome = SearchOutcome::EndingTooShort;
    done_ = true;
    return;
  }
  result_.outcome = list_.cut_short() ? SearchOutcome::ListCutShort : SearchOutcome::Listed;
}

bool RhymeScan::Step(std::size_t bytes) {
  const std::string_view text = list_.text();
  // Once set, done_ stays true, so later calls only return it.
  if (done_ || at_ >= text.size()) return done_ = true;
  // The slice: whole lines, to the line break at or after `bytes` bytes.
  std::size_t end = text.size();
  // A request of more than what is left, such as SIZE_MAX, takes the rest and never adds to at_.
  // Otherwise, with at_ = 100 and bytes = 50, the LF is sought from 149; one at 160 ends the slice
  // at 161. A request of 0 is taken as 1.
  if (bytes <= text.size() - at_) {
    const std::size_t lf = FindByte(text.data(), at_ + std::max<std::size_t>(bytes, 1) - 1, text.size(), kLf);
    end = lf == text.size() ? text.size() : lf + 1;
  }
  // The matches found before this slice already have their numbers.
  const std::size_t found = starts_.size();
  ScanHeldLines(pattern_, list_, at_, end, starts_);
  // The matches' numbers, each sought from the one before.
  std::size_t number = result_.lines.empty() ? 0 : result_.lines.back();
  for (std::size_t k = found; k < starts_.size(); ++k) {
    number = list_.NumberAt(starts_[k], number);
    result_.lines.push_back(static_cast<LineNumber>(number));
  }
  at_ = end;
  return done_ = at_ >= text.size();
}

RhymeResult RhymeScan::Finish() {
  // SIZE_MAX is more than any remainder, so the lines left are taken in one slice.
  Step(SIZE_MAX);
  if (result_.outcome == SearchOutcome::EndingTooShort) return std::move(result_);
  Arrange(list_, query_, result_, &starts_);
  return std::move(result_);
}

RhymeResult FindRhymes(const LineList& list, const ReverseIndex* index, const RhymeQuery& query) {
  // An index is of a Windows-1251 list, its order that of bytes.
  if (index == nullptr || query.encoding != Encoding::kCp1251 ||
      LetterCount(query.ending, query.encoding) < kMinEndingLength) {
    return RhymeScan(list, query).Finish();
  }
  RhymeResult result;
  result.outcome = list.cut_short() ? SearchOutcome::ListCutShort : SearchOutcome::Listed;
  const EndingPattern pattern(query);
  IndexWalk(list, index->order(), pattern.from_end(), &result.lines).Walk();
  // The walk gives the index's reverse order; every other order starts from file order.
  if (query.order != ResultOrder::kReverse) ToFileOrder(list.size(), result.lines);
  OrderAndCount(list, index, query, result);
  return result;
}

SearchOutcome HoldRhymeLines(const RhymeQuery& query, const WordListOptions& list_file, LineList& held) {
  HeldLines sink(held);
  SearchOutcome outcome;
  try {
    outcome = FindRhymeLines(query, sink, list_file);
  } catch (const std::bad_alloc&) {
    outcome = SearchOutcome::ListCutShort;  // the lines held so far stand
  }
  // Only Listed is changed, so ListMissing or EndingTooShort stay as they are.
  if (outcome == SearchOutcome::Listed && held.cut_short()) outcome = SearchOutcome::ListCutShort;
  return outcome;
}

RhymeResult OrderHeld(const LineList& held, const RhymeQuery& query, bool by_syllables, const BothRunner& both) {
  RhymeResult result;
  result.outcome = held.cut_short() ? SearchOutcome::ListCutShort : SearchOutcome::Listed;
  result.lines.resize(held.size());
  // Every held line is a match, numbered 0 to size - 1 in file order, as Arrange needs.
  std::iota(result.lines.begin(), result.lines.end(), LineNumber{0});
  Arrange(held, query, result, nullptr, by_syllables, &both);
  if (!by_syllables) result.by_syllables.clear();
  return result;
}

RhymeResult FindRhymes(const WordListOptions& list_file, const RhymeQuery& query, LineList& held) {
  const SearchOutcome outcome = HoldRhymeLines(query, list_file, held);
  RhymeResult result;
  // With any other outcome the lines stay empty, and only the outcome is given.
  if (outcome == SearchOutcome::Listed || outcome == SearchOutcome::ListCutShort) result = OrderHeld(held, query);
  result.outcome = outcome;
  return result;
}

}  // namespace versalo
