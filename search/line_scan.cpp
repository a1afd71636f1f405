#include "search/line_scan.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "search/bytes.h"
#include "search/letters.h"

namespace versalo {

namespace {

// A word list read in turn: its plain runs and the lines between them, as
// the reader gives them. A CR before an LF belongs to the break.
class ReaderLines {
 public:
  static constexpr bool kRaw = true;
  explicit ReaderLines(WordListReader& reader) : reader_(reader) {}
  // The next plain run (WordListReader::NextPlainRun), with the candidates
  // of `tail` in it; without a tail, the pass is asked for bytes few lines
  // end with (CR CR), and what it finds is not used.
  bool NextRun(std::string_view& run, const LineEndTail* tail, std::span<const std::size_t>& ends) {
    return reader_.NextPlainRun(run, tail != nullptr ? *tail : LineEndTail{0, kCr, kCr, false}, ends);
  }
  bool NextLine(std::string_view& line) {
    const LineRead read = reader_.Next();
    line = read.line;
    return !read.end;
  }

 private:
  WordListReader& reader_;
};

// The text [from, end) of a held list: each line followed by one LF, but
// perhaps the last, which comes alone. A CR before an LF is the text's.
class HeldText {
 public:
  static constexpr bool kRaw = false;
  HeldText(std::string_view text, std::size_t from, std::size_t end) : text_(text), from_(from), end_(end) {
    if (end == text.size() && end > from && !IsByte(text[end - 1], kLf)) {
      end_ = LineStartBefore(text.data(), from, end);
      last_ = text.substr(end_, end - end_);
      has_last_ = true;
    }
  }
  bool NextRun(std::string_view& run, const LineEndTail* tail, std::span<const std::size_t>& ends) {
    if (from_ >= end_) return false;
    const char* const bytes = text_.data() + from_;
    std::size_t size = end_ - from_;
    if (tail != nullptr) {
      // In batches of candidates, each run ending past the last one's break.
      const LineEndScan scan = ScanLineEnds(bytes, 0, size, *tail, ends_);
      if (scan.full) size = scan.next;
      ends = std::span<const std::size_t>(ends_, scan.count);
    } else {
      ends = {};
    }
    run = std::string_view(bytes, size);
    from_ += size;
    return true;
  }
  bool NextLine(std::string_view& line) {
    line = last_;
    return std::exchange(has_last_, false);
  }

 private:
  std::string_view text_;
  std::size_t from_, end_;
  std::string_view last_;
  bool has_last_ = false;
  std::size_t ends_[kLineEndBatch];
};

// Calls found(line) for every line of `lines` that matches `pattern`, in
// file order.
template <typename Lines, typename Found>
void ScanLines(const EndingPattern& pattern, Lines& lines, const Found& found) {
  constexpr bool raw = Lines::kRaw;
  const std::optional<LineEndTail> tail = pattern.Tail(raw);
  // An ending no longer than the tail: the pass has compared each line it
  // finds in full.
  const bool compared = tail && pattern.size() <= (tail->three ? 3u : 2u);
  const std::optional<PatternAnchor> anchor = tail ? std::nullopt : pattern.Anchor();
  // Once a candidate's last bytes are the pattern's fixed ones, those are
  // line text, and its start lies before them.
  const std::size_t text_before = compared ? pattern.size() : pattern.fixed_in_line() ? pattern.fixed() : 0;
  const bool vector = CurrentScanPath() != ScanPath::kPlain;  // for LineStartBeforeNear
  // The line that ends with the LF at `lf` and starts at `start`.
  const auto line_before = [](std::string_view run, std::size_t start, std::size_t lf) {
    const std::size_t end = raw && lf > start && IsByte(run[lf - 1], kCr) ? lf - 1 : lf;
    return run.substr(start, end - start);
  };
  for (;;) {
    std::string_view run;
    std::span<const std::size_t> ends;
    while (lines.NextRun(run, tail ? &*tail : nullptr, ends)) {
      if (tail) {
        for (const std::size_t end : ends) {
          // In a held list, before a CR (and its LF) the text goes on: it
          // ends with the CR.
          if (!raw && IsByte(run[end], kCr)) continue;
          if (!compared && !pattern.FixedEndsAt(run.data(), end)) continue;
          const std::size_t start = LineStartBeforeNear(run.data(), 0, end - text_before, vector);
          const std::string_view line = run.substr(start, end - start);
          if (compared || pattern.Matches(line)) found(line);
        }
        continue;
      }
      if (!anchor) {
        for (std::size_t start = 0; start < run.size();) {
          const std::size_t lf = FindByte(run.data(), start, run.size(), kLf);
          const std::string_view line = line_before(run, start, lf);
          if (pattern.Matches(line)) found(line);
          start = lf + 1;
        }
        continue;
      }
      // Only the lines whose break comes just after the fixed byte, `d`
      // bytes and a CR at most after it.
      const std::size_t d = anchor->from_end;
      for (std::size_t from = 0; from < run.size();) {
        const std::size_t at = FindByte(run.data(), from, run.size(), static_cast<unsigned char>(anchor->byte));
        if (at == run.size()) break;
        // A few bytes: a call to look through them would cost more.
        const std::size_t limit = std::min(run.size(), at + d + 3);
        std::size_t lf = at + 1;
        while (lf < limit && !IsByte(run[lf], kLf)) ++lf;
        if (lf == limit) {
          from = at + 1;
          continue;
        }
        const std::string_view line = line_before(run, LineStartBeforeNear(run.data(), 0, at, vector), lf);
        if (pattern.Matches(line)) found(line);
        from = lf + 1;
      }
    }
    std::string_view line;
    if (!lines.NextLine(line)) break;
    if (pattern.Matches(line)) found(line);
  }
}

}  // namespace

SearchOutcome FindRhymeLines(const RhymeQuery& query, ResultSink& sink, const WordListOptions& list) {
  if (LetterCount(query.ending, query.encoding) < kMinEndingLength) return SearchOutcome::EndingTooShort;
  WordListReader reader;
  if (!reader.Open(list)) return SearchOutcome::ListMissing;
  sink.Clear();
  ReaderLines lines(reader);
  ScanLines(EndingPattern(query), lines, [&sink](std::string_view line) { sink.Add(line); });
  const bool cut_short = reader.failed();
  reader.Close();
  return cut_short ? SearchOutcome::ListCutShort : SearchOutcome::Listed;
}

SearchOutcome FindEndingMatches(std::string_view ending, ResultSink& sink, const WordListOptions& list) {
  RhymeQuery query;
  query.ending = ending;
  return FindRhymeLines(query, sink, list);
}

void ScanHeldLines(const EndingPattern& pattern, const LineList& list, std::size_t from, std::size_t end,
                   std::vector<std::size_t>& starts) {
  const std::string_view text = list.text();
  HeldText lines(text, from, end);
  ScanLines(pattern, lines,
            [&](std::string_view line) { starts.push_back(static_cast<std::size_t>(line.data() - text.data())); });
}

}  // namespace versalo
