// versalo-find's commands, each a search of the list's chunks (matches.h)
// or of the list held whole, and the output of what it found.
#include "finder/commands.h"

#include <span>
#include <string>

#include "finder/list_file.h"
#include "finder/memory.h"
#include "search/arrange.h"
#include "search/letters.h"
#include "search/line_list.h"
#include "search/line_scan.h"
#include "search/word_endings.h"

namespace versalo {

namespace {

// Passes on the matches of the syllable counts a query keeps.
class KeptSyllables : public ResultSink {
 public:
  KeptSyllables(const RhymeQuery& query, ResultSink* out) : query_(query), out_(out) {}
  void Clear() override { out_->Clear(); }
  void Add(std::string_view line) override {
    if (KeepsSyllables(query_, SyllableCount(line, query_.encoding))) out_->Add(line);
  }

 private:
  const RhymeQuery& query_;
  ResultSink* out_;
};

// An ending (or word) shorter than the shortest searched, in letters of the
// list's encoding.
bool TooShort(const RhymeQuery& query) { return LetterCount(query.ending, query.encoding) < kMinEndingLength; }

// Holds the matches of `query` in a part of the list; `query` must outlive
// it.
PartHold MatchesOf(const RhymeQuery& query) {
  return [&query](LineList& held, const WordListOptions& part) { return HoldRhymeLines(query, part, held); };
}

// Writes the lines `lines` of `held`, or with `count_only` how many they
// are, after a search that ended with `outcome`.
FinderResult WriteHeldLines(const LineList& held, std::span<const LineNumber> lines, SearchOutcome outcome,
                            bool count_only, Output& out, const FinderOptions& options) {
  if (count_only) return {outcome, !WriteCount(out, lines.size())};
  OutputSink sink(options.conversion, out);
  // Lines in another order than the file's lie anywhere in what is held:
  // each is asked of the memory a few lines before it is written, so that
  // the wait for it passes while those are written.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + kAhead < lines.size()) __builtin_prefetch(held.line(lines[i + kAhead]).data());
    sink.Add(held.line(lines[i]));
    if (sink.failed()) break;
  }
  sink.Flush();
  return {outcome, sink.failed()};
}

}  // namespace

FinderResult SearchList(const RhymeQuery& query, bool count_only, Output& out, const FinderOptions& options) {
  if (TooShort(query)) return {SearchOutcome::EndingTooShort};
  // Bytes compared, which serves either encoding: a whole UTF-8 ending
  // matches only at a letter's start.
  const std::string_view ending = query.ending;
  const PartSearch search = [ending](ResultSink& sink, const WordListOptions& part) {
    return FindEndingMatches(ending, sink, part);
  };
  return ListMatches(search, count_only, out, options);
}

FinderResult SearchRhymes(const RhymeQuery& query, bool count_only, Output& out, const FinderOptions& options) {
  if (TooShort(query)) return {SearchOutcome::EndingTooShort};
  // Only another order holds the matches: a count is the same in any.
  if (query.order != ResultOrder::kFile && !count_only) {
    HoldInLargePages();
    LineList held;
    const SearchOutcome outcome = HoldMatches(MatchesOf(query), held, options);
    if (outcome != SearchOutcome::Listed && outcome != SearchOutcome::ListCutShort) return {outcome};
    const BothRunner both = [](const std::function<void()>& one, const std::function<void()>& other) {
      OnTwoThreads(one, other);
    };
    return WriteHeldLines(held, OrderHeld(held, query, false, both).lines, outcome, count_only, out, options);
  }
  // In file order, each match is written (or counted) as it is found.
  const PartSearch search = [&query](ResultSink& sink, const WordListOptions& part) {
    if (query.syllables.empty()) return FindRhymeLines(query, sink, part);
    KeptSyllables kept(query, &sink);
    return FindRhymeLines(query, kept, part);
  };
  return ListMatches(search, count_only, out, options);
}

FinderResult SearchClosestRhymes(const RhymeQuery& query, bool count_only, Output& out, const FinderOptions& options) {
  if (TooShort(query)) return {SearchOutcome::EndingTooShort};
  HoldInLargePages();
  LineList held;
  const RhymeQuery candidates = ClosestCandidates(query);
  const SearchOutcome outcome = HoldMatches(MatchesOf(candidates), held, options);
  if (outcome == SearchOutcome::ListMissing) return {outcome};
  return WriteHeldLines(held, RankHeld(held, query, false).rhymes.lines, outcome, count_only, out, options);
}

FinderResult ListWordEndings(const RhymeQuery& query, Output& out, const FinderOptions& options) {
  if (TooShort(query)) return {SearchOutcome::EndingTooShort};
  HoldInLargePages();
  ListFile own;
  ListFile* file = OpenList(options, own);
  if (file == nullptr) return {SearchOutcome::ListMissing};
  bool cut_short = false;
  const LineList list = ReadWholeList(*file, cut_short);
  // Each as a line of the list's encoding, converted as the lines are: the
  // tab and the digits are the same bytes in all of them.
  OutputSink sink(options.conversion, out);
  for (const EndingCount& ending : CountWordEndings(list, nullptr, query.ending, query.encoding)) {
    sink.Add(std::string(ending.ending) + '\t' + std::to_string(ending.count));
  }
  sink.Flush();
  return {cut_short ? SearchOutcome::ListCutShort : SearchOutcome::Listed, sink.failed()};
}

}  // namespace versalo
