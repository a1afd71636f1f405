/*
 * Lists a word's closest rhymes: an ending under the minimum length in bytes is refused before the
 * list is read, only lines matching the candidate query built from the word are held, and those
 * are ranked by the original query and written or counted.
 */
#include "finder/closest_rhymes.h"

#include "finder/held_search.h"
#include "finder/memory.h"
#include "search/line_list.h"

namespace versalo {

FinderResult SearchClosestRhymes(const RhymeQuery& query, bool count_only, Output& out,
                                 const FinderOptions& options) {
  if (query.ending.size() < kMinEndingLength) return {SearchOutcome::EndingTooShort};
  HoldInLargePages();
  LineList held;
  const RhymeQuery candidates = ClosestCandidates(query);
  const SearchOutcome outcome = HoldParts(HeldMatchesOf(candidates), held, options);
  // Only a missing list ends here; a list cut short still writes what was held, with that outcome.
  if (outcome == SearchOutcome::ListMissing) return {outcome};
  return WriteHeld(held, RankHeld(held, query, false).rhymes.lines, outcome, count_only, out, options);
}

}  // namespace versalo
