// The one scan that finds the lines whose end matches an ending pattern, in
// file order: in a word list read in turn by the reader, and in a slice of
// a list held in memory. The plain search is its simplest case.
//
// How it looks at the lines of a plain stretch of bytes (only whole lines
// that each end with a break, no NUL and no SUB in them), one way for the
// whole scan, chosen by the pattern:
//  - When the pattern's last bytes allow one byte each, the reader's pass
//    over the block finds the lines that end with them (the candidates),
//    and the pattern confirms each, unless the pass has compared it whole.
//  - Otherwise, when one of its last eight bytes allows one byte only, the
//    lines that hold it in that place, found with memchr, are compared.
//  - Otherwise every line is compared.
// The lines outside such stretches (around a NUL, a SUB, or a line without
// a break) come one at a time, and the pattern compares each.
#ifndef VERSALO_SEARCH_LINE_SCAN_H
#define VERSALO_SEARCH_LINE_SCAN_H

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/ending_pattern.h"
#include "search/line_list.h"
#include "search/query.h"
#include "search/word_list_reader.h"

namespace versalo {

// Lists in `sink` every line of the word list that ends with exactly the
// bytes of `ending`. Holds nothing between calls: every call reads the file
// as it is then.
SearchOutcome FindEndingMatches(std::string_view ending, ResultSink& sink,
                                const WordListOptions& list = {});

// Lists in `sink`, in file order, every line of the word list (read in
// place, by the reader's line rules) whose end matches `query`'s ending,
// with its patterns and sound; neither the order nor the syllables are
// applied, so that a front end may write the matches as they come (see
// KeepsSyllables) or hold only them. Outcomes and calls to the sink as
// FindEndingMatches.
SearchOutcome FindRhymeLines(const RhymeQuery& query, ResultSink& sink,
                             const WordListOptions& list = {});

// Adds to `starts`, in file order, where each line of `list` that matches
// `pattern` and starts in [from, end) of its text starts; `from` is a
// line's start, `end` one too or the text's end.
void ScanHeldLines(const EndingPattern& pattern, const LineList& list, std::size_t from, std::size_t end,
                   std::vector<std::size_t>& starts);

}  // namespace versalo

#endif  // VERSALO_SEARCH_LINE_SCAN_H
