// The closest rhymes of a word.
//
// The rules:
//  - A line is one when its last kMinEndingLength letters or more
//    (letters.h) are the word's, compared letter by letter from the end,
//    with rhymes by sound (ending_pattern.h) when asked for (the word's
//    final run of obstruents); '?' is a letter like any other. The shared
//    ending is the longest run of them.
//  - A line equal to the word, byte for byte, is not one of them.
//  - They stand by the length of the shared ending, longest first; lines
//    that share as much stand in the chosen order (arrange.h).
//  - They are counted by syllables before the syllable counts asked for
//    are kept.
//  - A group is the lines kept that share the same length: the word's last
//    letters of that length, and how many lines share them, longest first.
#ifndef VERSALO_SEARCH_CLOSEST_RHYMES_H
#define VERSALO_SEARCH_CLOSEST_RHYMES_H

#include <cstddef>
#include <string>
#include <vector>

#include "search/line_list.h"
#include "search/query.h"
#include "search/reverse_index.h"
#include "search/word_list_reader.h"

namespace versalo {

struct RhymeGroup {
  std::string ending;     // the word's last letters that the group's lines share
  std::size_t count = 0;  // its lines
};

struct ClosestRhymes {
  // EndingTooShort for a word shorter than kMinEndingLength (nothing else
  // is set); ListMissing only from a list read in turn.
  RhymeResult rhymes;
  std::vector<RhymeGroup> groups;  // in the order of rhymes.lines
};

// The closest rhymes of `query.ending`, a word, in `list`, with the query's
// order, sound and syllables ('?' is no pattern here). With an index (of a
// Windows-1251 list) the lines that end with the word's last two letters
// are looked up; without, every line is looked at. Both give the same.
ClosestRhymes FindClosestRhymes(const LineList& list, const ReverseIndex* index, const RhymeQuery& query);

// The same, on a word list read in turn by the reader: only the lines that
// end with the word's last two letters are held, in `held`, whose line
// numbers the result gives (the same scan as FindRhymes on a list read in
// turn). A read error, a line too long or memory running out ends the list
// (ListCutShort).
ClosestRhymes FindClosestRhymes(const WordListOptions& list_file, const RhymeQuery& query, LineList& held);

// That search in its steps, for a front end that holds the candidates its
// own way (HoldRhymeLines, rhyme_search.h):
//  - ClosestCandidates: the query whose matches are a word's candidates,
//    its last kMinEndingLength letters;
//  - RankHeld: FindClosestRhymes' result for `held`, which holds those in
//    file order; without `by_syllables` the result's by_syllables stays
//    empty, for a front end that shows no counts. The outcome it gives is
//    Listed, or ListCutShort when `held` is.
RhymeQuery ClosestCandidates(const RhymeQuery& word);
ClosestRhymes RankHeld(const LineList& held, const RhymeQuery& query, bool by_syllables = true);

}  // namespace versalo

#endif  // VERSALO_SEARCH_CLOSEST_RHYMES_H
