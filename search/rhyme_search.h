// Searches beyond the plain one, whose matches are arranged (arrange.h):
// on a list held in memory, through its index or a slice at a time, and on
// a word list read in turn, of which only the matches are held.
#ifndef VERSALO_SEARCH_RHYME_SEARCH_H
#define VERSALO_SEARCH_RHYME_SEARCH_H

#include <cstddef>
#include <vector>

#include "search/ending_pattern.h"
#include "search/line_list.h"
#include "search/query.h"
#include "search/reverse_index.h"
#include "search/reverse_sort.h"
#include "search/word_list_reader.h"

namespace versalo {

// The lines of `list` that match `query`. With an index of the list (of a
// Windows-1251 list: a UTF-8 query looks at every line), it is looked up;
// without one (null), every line is looked at. Both give the same.
RhymeResult FindRhymes(const LineList& list, const ReverseIndex* index, const RhymeQuery& query);

// FindRhymes without an index, a slice of the list at a time, for a front
// end that must answer something else between slices (or drop the search).
// Calling order: Step until it returns true, or not at all; then Finish
// once, which looks at the lines that are left. The list must outlive it.
class RhymeScan {
 public:
  RhymeScan(const LineList& list, RhymeQuery query);
  // Looks at the next lines, about `bytes` bytes of them (whole lines, at
  // least one); true once every line has been.
  bool Step(std::size_t bytes);
  RhymeResult Finish();

 private:
  const LineList& list_;
  RhymeQuery query_;
  EndingPattern pattern_;
  std::size_t at_ = 0;  // where the next line looked at starts
  bool done_ = false;
  RhymeResult result_;
  std::vector<std::size_t> starts_;  // where each match starts
};

// FindRhymes on a word list read in turn by the reader: only the matches
// are held, in `held`, whose line numbers the result gives; only they are
// sorted. ListMissing when the list cannot be opened; a read error, a line
// too long or memory running out ends the list (ListCutShort).
RhymeResult FindRhymes(const WordListOptions& list_file, const RhymeQuery& query, LineList& held);

// That search in its steps, for a front end that reads the list its own
// way (in parts, say) and joins what each part held:
//  - HoldRhymeLines: FindRhymeLines (line_scan.h) into `held`, which it
//    empties first; memory running out ends the list there (ListCutShort),
//    and the lines held so far stand, as after a read error.
//  - OrderHeld: FindRhymes' result for `held`, which holds the matches of
//    `query` in file order; without `by_syllables` the result's
//    by_syllables stays empty, for a front end that shows no counts. With
//    `both`, a sort of kSharedSortFrom matches or more is shared between
//    two pieces of work.
// The outcome they give is Listed, or ListCutShort when `held` is.
SearchOutcome HoldRhymeLines(const RhymeQuery& query, const WordListOptions& list_file, LineList& held);
RhymeResult OrderHeld(const LineList& held, const RhymeQuery& query, bool by_syllables = true,
                      const BothRunner& both = {});

}  // namespace versalo

#endif  // VERSALO_SEARCH_RHYME_SEARCH_H
