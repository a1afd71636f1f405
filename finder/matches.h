// What becomes of the matches a search finds in each chunk of the list
// (see chunks.h): written as lines in chunk order, counted, or held apart
// and joined in chunk order. Every command lists or holds its matches here.
#ifndef VERSALO_FINDER_MATCHES_H
#define VERSALO_FINDER_MATCHES_H

#include <functional>

#include "finder/chunks.h"
#include "finder/output.h"
#include "search/line_list.h"
#include "search/query.h"
#include "search/word_list_reader.h"

namespace versalo {

struct FinderOptions : ListReading {
  Conversion conversion = Conversion::kNone;  // of the lines written
};

struct FinderResult {
  SearchOutcome outcome;
  bool write_failed = false;
};

// A search of one part of the list, read by `list`: lists its matches in
// `sink`, in file order, with the outcomes of FindEndingMatches.
using PartSearch = std::function<SearchOutcome(ResultSink& sink, const WordListOptions& list)>;

// Writes the matches of `search` in the whole list, each as a line, in file
// order; or, with `count_only`, only how many there are, as a decimal number
// on a line, also when the list was cut short, then of the lines read. The
// first failed write ends the search.
FinderResult ListMatches(const PartSearch& search, bool count_only, Output& out, const FinderOptions& options);

// A search of one part of the list, read by `list`, that holds its matches
// in `held`, in file order (see HoldRhymeLines).
using PartHold = std::function<SearchOutcome(LineList& held, const WordListOptions& list)>;

// The matches of `hold` in the whole list, in file order, in `held`, each
// chunk's held apart and then joined. ListMissing when the list cannot be
// opened; a read error, a line too long or memory running out ends the list
// (ListCutShort), and the lines held before stand.
SearchOutcome HoldMatches(const PartHold& hold, LineList& held, const ListReading& reading);

}  // namespace versalo

#endif  // VERSALO_FINDER_MATCHES_H
