#include "search/closest_rhymes.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>
#include <utility>

#include "search/arrange.h"
#include "search/ending_pattern.h"
#include "search/letters.h"
#include "search/reverse_sort.h"
#include "search/rhyme_search.h"

namespace versalo {

namespace {

// A candidate of a word's closest rhymes: its line, whether it is one of
// the rhymes (not the word itself), the bytes it shares with the word and
// its syllables.
struct Rank {
  LineNumber number;
  bool rhyme;
  std::size_t shared, syllables;
};

// What each byte of a query's word, from its end, allows: the word is no
// pattern ('?' is itself), but by sound its final run allows the pairs.
EndingPattern WordPattern(const RhymeQuery& query) {
  return EndingPattern(query.ending, false, query.sound, query.encoding);
}

// The closest rhymes of `query.ending` among `count` candidates, each told
// by rank(i) (which may be asked again of the same i), in file order or in
// reverse order when the query asks for it: grouped by the bytes shared,
// longest first, and, in syllables order, by syllables within.
template <typename RankOf>
ClosestRhymes GroupClosest(const LineList& list, const RhymeQuery& query, std::size_t count, RankOf rank) {
  ClosestRhymes closest;
  RhymeResult& result = closest.rhymes;
  result.outcome = list.cut_short() ? SearchOutcome::ListCutShort : SearchOutcome::Listed;
  const std::string& word = query.ending;
  // The bytes of the word's last k letters, [k], and its letters.
  const std::vector<std::size_t> ends = LetterEnds(word, query.encoding);
  const std::size_t letters = ends.size() - 1;
  // The lines each shared length keeps, [letters - shared].
  std::vector<std::size_t> by_length(letters + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const Rank ranked = rank(i);
    if (!ranked.rhyme) continue;
    if (ranked.syllables >= result.by_syllables.size()) result.by_syllables.resize(ranked.syllables + 1);
    ++result.by_syllables[ranked.syllables];
    if (KeepsSyllables(query, ranked.syllables)) ++by_length[letters - ranked.shared];
  }
  // By shared length, longest first (each length a group), and, in
  // syllables order, by syllables within; in file order the lengths'
  // counts are the sort's own.
  const bool by_syllables = query.order == ResultOrder::kSyllables;
  const std::size_t kinds = by_syllables ? result.by_syllables.size() : 1;
  const std::size_t slots = (letters + 1) * kinds;
  result.lines.resize(std::accumulate(by_length.begin(), by_length.end(), std::size_t{0}));
  // Each candidate's slot, and its line.
  const auto keyed = [&](std::size_t i) {
    const Rank ranked = rank(i);
    const std::size_t slot = !ranked.rhyme || !KeepsSyllables(query, ranked.syllables)
                                 ? slots
                                 : (letters - ranked.shared) * kinds + (by_syllables ? ranked.syllables : 0);
    return std::pair<std::size_t, LineNumber>{slot, ranked.number};
  };
  if (by_syllables) {
    SortByKey(count, slots, keyed, std::span<LineNumber>(result.lines));
  } else {
    PlaceByKey(by_length, count, keyed, std::span<LineNumber>(result.lines));
  }
  for (std::size_t length = letters; length >= kMinEndingLength; --length) {
    const std::size_t lines = by_length[letters - length];
    if (lines > 0) closest.groups.push_back({word.substr(word.size() - ends[length]), lines});
  }
  return closest;
}

// The closest rhymes among the candidates, the lines that end with the
// word's last bytes, in file order or in reverse order when the query asks
// for it: `candidates`; or with `all` every line of `list`, in file order,
// or in the order of `candidates` when it is given (all of them, sorted).
// Without `by_syllables` the result's by_syllables stays empty, as in
// OrderHeld, and no line's syllables are counted unless the query keeps or
// orders lines by them.
// Each candidate's line is read once, and what it told kept in twelve
// bytes for the passes after the first, which reading the line again cost
// more than. Every line is read in file order, where one line's bytes
// follow another's, and what they told then taken in the order asked:
// read in a sorted order, each line was a wait on memory.
ClosestRhymes RankClosest(const LineList& list, const RhymeQuery& query, std::span<const LineNumber> candidates,
                          bool all = false, bool by_syllables = true) {
  const std::string& word = query.ending;
  const EndingPattern pattern = WordPattern(query);
  // What a candidate's line told: `shared` 0 for the word itself, no
  // rhyme (a rhyme shares two letters or more). No line that a list can hold
  // has 2^32 vowels.
  struct CandidateLine {
    LineNumber number;
    std::uint32_t shared, syllables;
  };
  const bool syllables = by_syllables || CountsSyllables(query);
  const auto read_candidate = [&](LineNumber number) {
    CandidateLine it{number, 0, 0};
    const std::string_view line = list.line(number);
    if (line == word) return it;
    it.shared = static_cast<std::uint32_t>(pattern.LettersMatched(line, kMinEndingLength));
    if (syllables) it.syllables = static_cast<std::uint32_t>(SyllableCount(line, query.encoding));
    return it;
  };
  std::vector<CandidateLine> candidate_lines(all ? list.size() : candidates.size());
  for (std::size_t i = 0; i < candidate_lines.size(); ++i) {
    candidate_lines[i] = read_candidate(all ? static_cast<LineNumber>(i) : candidates[i]);
  }
  if (all && !candidates.empty()) {
    std::vector<CandidateLine> in_order(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) in_order[i] = candidate_lines[candidates[i]];
    candidate_lines = std::move(in_order);
  }
  ClosestRhymes closest = GroupClosest(list, query, candidate_lines.size(), [&candidate_lines](std::size_t i) {
    const CandidateLine& it = candidate_lines[i];
    return Rank{it.number, it.shared != 0, it.shared, it.syllables};
  });
  if (!by_syllables) closest.rhymes.by_syllables.clear();
  return closest;
}

// The closest rhymes through the index, reading no candidate's line but
// the word's equals: in the index's order the lines that share at least k
// of the word's last bytes stand together, in a run (in a few runs by
// sound), within the runs of k - 1; each candidate shares the longest k
// whose runs hold its place. The candidates are then put in file order
// within each length, unless the query asks for reverse order, which is
// the index's.
ClosestRhymes RankIndexed(const LineList& list, const ReverseIndex& index, const RhymeQuery& query) {
  const std::string& word = query.ending;
  const EndingPattern pattern = WordPattern(query);
  const std::span<const Allowed> from_end = pattern.from_end();
  const std::span<const LineNumber> order = index.order();
  IndexWalk::Runs runs, longer;
  // The candidates' places in the index's order, ascending, and the bytes
  // each shares with the word.
  std::vector<std::uint32_t> places;
  std::vector<std::uint32_t> shared;
  for (std::size_t length = kMinEndingLength; length <= from_end.size(); ++length) {
    IndexWalk walk(list, order, from_end.first(length), nullptr, &longer);
    longer.clear();
    if (length == kMinEndingLength) {
      walk.Walk();
      for (const auto& [first, last] : longer) {
        for (std::size_t at = first; at < last; ++at) places.push_back(static_cast<std::uint32_t>(at));
      }
      shared.assign(places.size(), static_cast<std::uint32_t>(length));
    } else {
      for (const auto& [first, last] : runs) walk.Walk(first, last, length - 1);
      for (const auto& [first, last] : longer) {
        const std::size_t i = static_cast<std::size_t>(
            std::lower_bound(places.begin(), places.end(), static_cast<std::uint32_t>(first)) - places.begin());
        std::fill(shared.begin() + static_cast<std::ptrdiff_t>(i),
                  shared.begin() + static_cast<std::ptrdiff_t>(i + (last - first)), static_cast<std::uint32_t>(length));
      }
    }
    if (longer.empty()) break;
    runs.swap(longer);
  }
  // The candidates, as ranked, in the order the query asks for.
  if (query.order != ResultOrder::kReverse) {
    // By length (the order GroupClosest keeps), then by line number.
    std::vector<std::size_t> by_length(word.size() + 1);
    for (const std::uint32_t length : shared) ++by_length[word.size() - length];
    std::vector<LineNumber> lines(places.size());
    const std::vector<std::size_t> start = PlaceByKey(
        by_length, places.size(),
        [&](std::size_t i) {
          return std::pair<std::size_t, LineNumber>{word.size() - shared[i], order[places[i]]};
        },
        std::span<LineNumber>(lines));
    for (std::size_t group = 0; group + 1 < start.size(); ++group) {
      ToFileOrder(list.size(), std::span<LineNumber>(lines).subspan(start[group], start[group + 1] - start[group]));
      std::fill(shared.begin() + static_cast<std::ptrdiff_t>(start[group]),
                shared.begin() + static_cast<std::ptrdiff_t>(start[group + 1]),
                static_cast<std::uint32_t>(word.size() - group));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) places[i] = lines[i];
  } else {
    for (std::uint32_t& place : places) place = order[place];
  }
  // `places` now holds the candidates' lines; the word itself shares 0
  // bytes, no rhyme.
  std::vector<std::uint32_t> syllables(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    syllables[i] = static_cast<std::uint32_t>(ReverseIndex::SyllablesOf(list, &index, places[i]));
    if (shared[i] == word.size() && list.line(places[i]) == word) shared[i] = 0;
  }
  return GroupClosest(list, query, places.size(), [&](std::size_t i) {
    return Rank{places[i], shared[i] != 0, shared[i], syllables[i]};
  });
}

}  // namespace

RhymeQuery ClosestCandidates(const RhymeQuery& word) {
  RhymeQuery query;
  query.encoding = word.encoding;
  query.ending = word.ending.substr(word.ending.size() - LetterEnds(word.ending, word.encoding)[kMinEndingLength]);
  query.sound = word.sound;  // the final run is counted from the end alike
  query.order = word.order == ResultOrder::kReverse ? ResultOrder::kReverse : ResultOrder::kFile;
  return query;
}

ClosestRhymes FindClosestRhymes(const LineList& list, const ReverseIndex* index, const RhymeQuery& query) {
  if (LetterCount(query.ending, query.encoding) < kMinEndingLength) {
    ClosestRhymes closest;
    closest.rhymes.outcome = SearchOutcome::EndingTooShort;
    return closest;
  }
  if (index != nullptr && query.encoding == Encoding::kCp1251) return RankIndexed(list, *index, query);
  const RhymeResult candidates = FindRhymes(list, nullptr, ClosestCandidates(query));
  return RankClosest(list, query, candidates.lines);
}

ClosestRhymes RankHeld(const LineList& held, const RhymeQuery& query, bool by_syllables) {
  // Every line held is a candidate, in file order, or sorted in reverse
  // order when the query asks for it.
  std::vector<LineNumber> candidates;
  if (query.order == ResultOrder::kReverse) {
    candidates.resize(held.size());
    std::iota(candidates.begin(), candidates.end(), LineNumber{0});
    SortFromEnd(candidates, SortedLines{held, nullptr, nullptr, query.encoding},
                EndingPattern(ClosestCandidates(query)).fixed());
  }
  return RankClosest(held, query, candidates, true, by_syllables);
}

ClosestRhymes FindClosestRhymes(const WordListOptions& list_file, const RhymeQuery& query, LineList& held) {
  const SearchOutcome outcome = LetterCount(query.ending, query.encoding) < kMinEndingLength
                                    ? SearchOutcome::EndingTooShort
                                    : HoldRhymeLines(ClosestCandidates(query), list_file, held);
  ClosestRhymes closest;
  if (outcome == SearchOutcome::Listed || outcome == SearchOutcome::ListCutShort) closest = RankHeld(held, query);
  closest.rhymes.outcome = outcome;
  return closest;
}

}  // namespace versalo
