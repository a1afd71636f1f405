// versalo-find's commands: the plain search of an ending, the searches with
// a rhyme query's options (orders, syllables, sound, patterns), a word's
// closest rhymes and a word's endings. Each lists its results as lines, or
// with `count_only` only how many there are, as a decimal number on a line.
// Each refuses an ending (or word) of fewer than 2 letters in the query's
// encoding (the list's) before it reads the list, and converts the lines as
// FinderOptions::conversion says.
#ifndef VERSALO_FINDER_COMMANDS_H
#define VERSALO_FINDER_COMMANDS_H

#include "finder/matches.h"
#include "finder/output.h"
#include "search/closest_rhymes.h"
#include "search/query.h"
#include "search/rhyme_search.h"

namespace versalo {

// Lists, in file order, every line that ends with exactly `query.ending`
// (its other options are not asked).
FinderResult SearchList(const RhymeQuery& query, bool count_only, Output& out, const FinderOptions& options);

// Lists the lines that match `query`, in its order: in file order each
// match is written as it is found; another order holds only the matches,
// and sorts those.
FinderResult SearchRhymes(const RhymeQuery& query, bool count_only, Output& out, const FinderOptions& options);

// Lists the closest rhymes of `query.ending`, a word, in the query's order
// within each shared length: only the lines that end with the word's last
// two letters are held, and they alone are then ordered.
FinderResult SearchClosestRhymes(const RhymeQuery& query, bool count_only, Output& out, const FinderOptions& options);

// Lists the endings of `query.ending`, a word, from two letters up, shortest
// first, each as "ENDING<TAB>COUNT", from the whole list read into memory
// once.
FinderResult ListWordEndings(const RhymeQuery& query, Output& out, const FinderOptions& options);

}  // namespace versalo

#endif  // VERSALO_FINDER_COMMANDS_H
