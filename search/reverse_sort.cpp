#include "search/reverse_sort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/block_scan.h"
#include "search/letters.h"
#include "search/sse2.h"

namespace versalo {

namespace {

unsigned char At(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// EndKey, a byte at a time.
std::uint64_t EndKeyByBytes(std::string_view line, std::size_t skip) {
  std::uint64_t key = 0;
  for (std::size_t d = skip; d < skip + 8; ++d) key = key << 8 | (d < line.size() ? At(line, line.size() - 1 - d) : 0);
  return key;
}

// Eight bytes of a line read from its end into one number, from the byte
// `skip` places before its end back: a missing byte is 0, which no line's
// text holds, so a line that is the end of another comes before it.
// `readable` is where the text that holds the line begins: a line shorter
// than the key is read with the bytes before it, down to there, and those
// are masked off. Small enough to be inlined where keys are made.
inline std::uint64_t EndKey(std::string_view line, std::size_t skip, const char* readable) {
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes read as one little-endian number put the last of them
    // highest.
    const char* const end = line.data() + line.size();
    if (static_cast<std::size_t>(end - readable) >= skip + 8) {
      std::uint64_t key;
      std::memcpy(&key, end - skip - 8, 8);
      // The top `in_line` bytes kept, without a branch: whether a line is
      // longer than the key is a coin toss in a dictionary.
      const std::size_t in_line = std::min<std::size_t>(line.size() > skip ? line.size() - skip : 0, 8);
      const std::uint64_t kept = ~std::uint64_t{0} << ((64 - 8 * in_line) & 63);
      return key & kept & (0 - static_cast<std::uint64_t>(in_line != 0));
    }
  }
  return EndKeyByBytes(line, skip);
}

// An item to sort with the key it is sorted by: twelve bytes of its line
// read from the end, an EndKey `high` and the nearer half of the next one
// `low`. Twelve bytes decide all but a few of a dictionary's lines at once
// (bench/README.md has how many). Sixteen bytes an item, not twenty-four,
// is a third less to move at each level of the sort.
struct Keyed {
  std::uint64_t high;
  std::uint32_t low;
  std::uint32_t at;  // its place; a list holds at most 2^32 - 1 lines
};
constexpr std::size_t kKeyBytes = 12;

// A function object rather than a function, so that std::sort inlines it.
constexpr auto kByKey = [](const Keyed& a, const Keyed& b) {
  if (a.high != b.high) return a.high < b.high;
  return a.low != b.low ? a.low < b.low : a.at < b.at;
};

bool SameKey(const Keyed& a, const Keyed& b) { return a.high == b.high && a.low == b.low; }

// Puts [first, last) into buckets by the byte of their keys at `shift`,
// keeping their order within each, into `to` (room for as many items,
// apart from them), or, without it, in place, which does not keep it;
// ends[b] is where bucket b ends. False, with nothing moved, when every key
// has the same byte there.
//
// Neighbours mostly have the same byte, and an item counted or written
// through its bucket's counter waits for the one before it to be done
// with that counter. So a long range is taken into `to` as `kWays`
// stretches, each with counters of its own, an item of each in turn: as
// many items at once as stretches. Each stretch's items go to a bucket
// after those of the stretches before it, so the order is kept.
template <int kWays>
bool BucketIn(Keyed* first, Keyed* last, int shift, Keyed* to, std::size_t (&ends)[256]) {
  const auto byte = [shift](const Keyed& item) {
    return static_cast<std::size_t>((shift >= 32 ? item.high >> (shift - 32) : item.low >> shift) & 0xFF);
  };
  // Each way's stretch; the last one's also takes what is left over.
  const std::size_t size = static_cast<std::size_t>(last - first), stretch = size / kWays;
  // Calls visit(way, item) for every item, an item of each stretch in turn.
  const auto in_turn = [first, size, stretch](const auto& visit) {
    for (std::size_t i = 0; i < stretch; ++i) {
      for (int way = 0; way < kWays; ++way) visit(way, first[way * stretch + i]);
    }
    for (std::size_t i = kWays * stretch; i < size; ++i) visit(kWays - 1, first[i]);
  };
  // Counts, then where each way's next item in the bucket goes; a range
  // holds less than 2^32 items, as a list holds less than 2^32 lines.
  std::uint32_t next[kWays][256] = {};
  in_turn([&](int way, const Keyed& item) { ++next[way][byte(item)]; });
  std::uint32_t at = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    const std::uint32_t from = at;
    for (int way = 0; way < kWays; ++way) at += std::exchange(next[way][b], at);
    if (at - from == size) return false;
    ends[b] = at;
  }
  if (to != nullptr) {
    // Each item written to its bucket in `to`, in turn. Swapped in place,
    // each item would wait for the one before it, and go to a place
    // anywhere in the range: a cache miss once the range outgrows the
    // cache (twice the time in all).
    in_turn([&](int way, const Keyed& item) { to[next[way][byte(item)]++] = item; });
  } else {
    // Each item swapped straight into its bucket (one way only: Bucket
    // takes more only into other memory).
    for (std::size_t b = 0; b < 256; ++b) {
      while (next[0][b] < ends[b]) {
        Keyed item = first[next[0][b]];
        for (std::size_t to = byte(item); to != b; to = byte(item)) std::swap(item, first[next[0][to]++]);
        first[next[0][b]++] = item;
      }
    }
  }
  return true;
}

bool Bucket(Keyed* first, Keyed* last, int shift, Keyed* to, std::size_t (&ends)[256]) {
  // Four counters to a bucket cost a few hundred items' time to set up.
  constexpr std::ptrdiff_t kFourWaysFrom = 256;
  if (to != nullptr && last - first >= kFourWaysFrom) return BucketIn<4>(first, last, shift, to, ends);
  return BucketIn<1>(first, last, shift, to, ends);
}

// A few items are sorted by key, then place, by putting each where as many
// items come before it: no branch depends on what the items hold, as the
// comparisons of a sort do, which are mispredicted about every other time.
// With AVX2, four comparisons at once, each item against all, and so up to
// 64 items, which would otherwise take two or three rounds of buckets; in
// 64-bit builds only, as the 32-bit one could be timed here only under an
// emulator. On other 64-bit processors whose
// compiler has 128-bit numbers, a key and place make one, each pair is
// compared once, and up to 32. Elsewhere (WebAssembly, 32-bit Windows) the
// comparisons of 128-bit numbers cost more than the mispredictions:
// std::sort, up to 32.
constexpr std::size_t kFewUpTo = 32;
constexpr bool kWide = SIZE_MAX > UINT32_MAX;

#if defined(VERSALO_AVX2)
constexpr std::size_t kFewUpToAvx2 = 64;

// The counts of the items before each, as signed 64-bit comparisons can
// make them: each number with its top bit flipped, and the last four
// filled up with the highest number, which no item's is (that would take a
// place of 2^32 - 1, and a list holds fewer lines).
VERSALO_TARGET_AVX2 void SortFewAvx2(const Keyed* first, std::size_t size, Keyed* to) {
  static_assert(kFewUpToAvx2 % 4 == 0, "whole steps of four");
  constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
  Keyed items[kFewUpToAvx2];
  alignas(32) std::int64_t high[kFewUpToAvx2], low[kFewUpToAvx2];
  for (std::size_t i = 0; i < size; ++i) {
    items[i] = first[i];
    high[i] = static_cast<std::int64_t>(items[i].high ^ kTopBit);
    low[i] = static_cast<std::int64_t>((std::uint64_t{items[i].low} << 32 | items[i].at) ^ kTopBit);
  }
  for (std::size_t i = size; i % 4 != 0; ++i) high[i] = low[i] = INT64_MAX;
  for (std::size_t i = 0; i < size; ++i) {
    const __m256i h = _mm256_set1_epi64x(high[i]), l = _mm256_set1_epi64x(low[i]);
    __m256i before = _mm256_setzero_si256();  // -1 a lane for each item before
    for (std::size_t j = 0; j < size; j += 4) {
      const __m256i hj = _mm256_load_si256(reinterpret_cast<const __m256i*>(high + j));
      const __m256i lj = _mm256_load_si256(reinterpret_cast<const __m256i*>(low + j));
      before = _mm256_add_epi64(
          before, _mm256_or_si256(_mm256_cmpgt_epi64(h, hj),
                                  _mm256_and_si256(_mm256_cmpeq_epi64(h, hj), _mm256_cmpgt_epi64(l, lj))));
    }
    const __m128i two = _mm_add_epi64(_mm256_castsi256_si128(before), _mm256_extracti128_si256(before, 1));
    const int place = -_mm_cvtsi128_si32(_mm_add_epi64(two, _mm_unpackhi_epi64(two, two)));
    to[place] = items[i];
  }
}
#endif

// How many items SortFew takes at most.
std::size_t FewUpTo() {
#if defined(VERSALO_AVX2)
  if (kWide && CurrentScanPath() == ScanPath::kAvx2) return kFewUpToAvx2;
#endif
  return kFewUpTo;
}

// Sorts the `size` items at `first` into `to`, which may be `first`.
void SortFew(const Keyed* first, std::size_t size, Keyed* to) {
#if defined(VERSALO_AVX2)
  if (kWide && CurrentScanPath() == ScanPath::kAvx2) return SortFewAvx2(first, size, to);
#endif
#if defined(__SIZEOF_INT128__)
  if constexpr (kWide) {
    __extension__ using Wide = unsigned __int128;
    Keyed items[kFewUpTo];
    Wide whole[kFewUpTo];
    for (std::size_t i = 0; i < size; ++i) {
      items[i] = first[i];
      whole[i] = static_cast<Wide>(items[i].high) << 64 | (std::uint64_t{items[i].low} << 32 | items[i].at);
    }
    std::size_t place[kFewUpTo] = {};
    for (std::size_t i = 1; i < size; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        const bool before = whole[j] < whole[i];
        place[i] += before;
        place[j] += !before;
      }
    }
    for (std::size_t i = 0; i < size; ++i) to[place[i]] = items[i];
    return;
  }
#endif
  if (to != first) std::copy(first, first + size, to);
  std::sort(to, to + size, kByKey);
}

// Sorts the `size` items at `home` by key, then place, where the keys
// agree in the bits above `shift` + 8 (counted in the twelve bytes, `high`
// above `low`): into buckets by the byte at `shift`, each bucket then by the
// next byte; `few` items or fewer by SortFew (FewUpTo), and many whose keys
// agree in full by their places. With `spare` (as many items), each round
// of buckets moves the items across, from `home` into `spare` or back, and
// they start there when `in_spare`; they end at `home`. Without it, in
// place.
void SortKeyed(Keyed* home, Keyed* spare, bool in_spare, std::size_t size, int shift, std::size_t few) {
  for (;; shift -= 8) {
    Keyed* const at = in_spare ? spare : home;
    if (size <= few) {
      SortFew(at, size, home);
      return;
    }
    if (shift < 0) {
      if (in_spare) std::copy(spare, spare + size, home);
      std::sort(home, home + size, kByKey);
      return;
    }
    std::size_t ends[256];
    Keyed* const to = spare == nullptr ? nullptr : in_spare ? home : spare;
    if (!Bucket(at, at + size, shift, to, ends)) continue;  // the same byte in every key
    if (spare != nullptr) in_spare = !in_spare;
    for (std::size_t b = 0, from = 0; b < 256; from = ends[b++]) {
      const std::size_t count = ends[b] - from;
      if (count > 1) {
        SortKeyed(home + from, spare == nullptr ? nullptr : spare + from, in_spare, count, shift - 8, few);
      } else if (count == 1 && in_spare) {
        home[from] = spare[from];
      }
    }
    return;
  }
}

// Writes the code of one letter of UTF-8 (letters.h) as the sort reads
// it, backwards: its first byte just before `at`, the next before that,
// and returns where it starts. Codes keep the order of code points, and a
// byte of no sequence comes after them all, by its value; no code is the
// start of another, so that keys compare as the letters do. The letters of
// Bulgarian text take a byte each, as in Windows-1251:
//  - ASCII as itself;
//  - U+0080 to U+03FF as 0x80 and the code point in two bytes;
//  - U+0400 to U+047D (Cyrillic) as one byte, 0x81 to 0xFE;
//  - any other, and a byte of no sequence (as 0x110000 and its value), as
//    0xFF and three bytes.
inline char* PutLetterCode(std::string_view letter, char* at) {
  const auto byte = [&letter](std::size_t i) { return static_cast<unsigned char>(letter[i]); };
  if (letter.size() == 1 && byte(0) < 0x80) {
    *--at = letter[0];
    return at;
  }
  std::uint32_t point = 0x110000u + byte(0);
  if (letter.size() > 1) {
    point = byte(0) & (0x7Fu >> letter.size());
    for (std::size_t i = 1; i < letter.size(); ++i) point = point << 6 | (byte(i) & 0x3Fu);
  }
  if (point >= 0x400 && point < 0x47E) {
    *--at = static_cast<char>(0x81 + (point - 0x400));
    return at;
  }
  const bool two = point < 0x400;
  *--at = two ? '\x80' : '\xFF';
  if (!two) *--at = static_cast<char>(point >> 16);
  *--at = static_cast<char>(point >> 8 & 0xFF);
  *--at = static_cast<char>(point & 0xFF);
  return at;
}

// SortFromEnd, with text(item) the line of each item. Each is sorted by
// the twelve bytes before the `shared` ones; the items whose keys are
// equal, and whose lines are longer than the key, by the next twelve, and
// so on.
template <typename Text>
void SortItemsFromEnd(std::span<std::uint32_t> items, const LineList& list, Text text, std::size_t shared,
                      const BothRunner* both) {
  using Item = std::uint32_t;
  const char* const readable = list.text().data();
  const auto key = [&text, readable](const Item& item, std::uint32_t at, std::size_t skip) {
    const std::string_view line = text(item);
    return Keyed{EndKey(line, skip, readable), static_cast<std::uint32_t>(EndKey(line, skip + 8, readable) >> 32), at};
  };
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) keyed.push_back(key(items[i], static_cast<std::uint32_t>(i), shared));
  constexpr int kTop = 8 * kKeyBytes - 8;  // the shift of a key's first byte
  const std::size_t few = FewUpTo();
  // A few items, which the cache holds, are sorted in place. So are very
  // many (a whole list's): their scratch would cost more in fresh memory
  // pages than it saves, and as much memory again. And so are any when
  // there is no memory for it.
  constexpr std::size_t kScratchFrom = 256, kScratchUpTo = 1 << 18;
  std::vector<Keyed> scratch;
  try {
    if (keyed.size() >= kScratchFrom && keyed.size() <= kScratchUpTo) scratch.resize(keyed.size());
  } catch (const std::bad_alloc&) {
  }
  const auto scratch_at = [&scratch](std::size_t at) { return scratch.empty() ? nullptr : scratch.data() + at; };
  // Parts of the items whose keys agree above `shift` + 8 are sorted, and
  // then each run of equal keys in them further, each at once, before the
  // next, so that only the runs within it wait: a run [first, last) shares
  // its last `skip` bytes, and all have more.
  struct Part {
    std::size_t first, last;
    int shift;
  };
  struct Run {
    std::size_t first, last, skip;
  };
  const auto sort_parts = [&](std::span<const Part> parts) {
    std::vector<Run> runs;
    const auto find_runs = [&](std::size_t first, std::size_t last, std::size_t skip) {
      for (std::size_t at = first; at < last;) {
        std::size_t end = at + 1;
        while (end < last && SameKey(keyed[end], keyed[at])) ++end;
        // A key's last byte is 0 when its lines end before it: equal lines.
        if (end - at > 1 && (keyed[at].low & 0xFF) != 0) runs.push_back({at, end, skip + kKeyBytes});
        at = end;
      }
    };
    for (const Part& part : parts) {
      SortKeyed(keyed.data() + part.first, scratch_at(part.first), false, part.last - part.first, part.shift, few);
      find_runs(part.first, part.last, shared);
      while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        for (std::size_t i = run.first; i < run.last; ++i) keyed[i] = key(items[keyed[i].at], keyed[i].at, run.skip);
        SortKeyed(keyed.data() + run.first, scratch_at(run.first), false, run.last - run.first, kTop, few);
        find_runs(run.first, run.last, run.skip);
      }
    }
  };
  const Part whole{0, keyed.size(), kTop};
  if (both == nullptr || !*both || keyed.size() < kSharedSortFrom) {
    sort_parts({&whole, 1});
  } else {
    // Many items, with two threads to run on: the largest part is put into
    // buckets by the first byte at which its keys differ, and each bucket
    // becomes a part, until none holds more than half of the items (or the
    // largest cannot be split: every key in it the same). A dictionary's
    // lines that end alike mostly go on alike: of the lines of the
    // Bulgarian list that end in та, four in five end in ата.
    std::vector<Part> parts{whole};
    for (;;) {
      const auto largest = std::max_element(
          parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.last - a.first < b.last - b.first; });
      const Part part = *largest;
      if (part.last - part.first <= keyed.size() / 2) break;
      std::size_t ends[256];
      int shift = part.shift;
      Keyed* const spare = scratch_at(part.first);
      while (shift >= 0 && !Bucket(keyed.data() + part.first, keyed.data() + part.last, shift, spare, ends)) {
        shift -= 8;
      }
      if (shift < 0) break;
      if (spare != nullptr) std::copy(spare, spare + (part.last - part.first), keyed.data() + part.first);
      parts.erase(largest);
      for (std::size_t b = 0, from = 0; b < 256; from = ends[b++]) {
        if (ends[b] - from > 1) parts.push_back({part.first + from, part.first + ends[b], shift - 8});
      }
    }
    // The largest parts first, each to the thread with fewer items so far.
    std::sort(parts.begin(), parts.end(),
              [](const Part& a, const Part& b) { return a.last - a.first > b.last - b.first; });
    std::vector<Part> halves[2];
    std::size_t sizes[2] = {};
    for (const Part& part : parts) {
      const int half = sizes[0] <= sizes[1] ? 0 : 1;
      halves[half].push_back(part);
      sizes[half] += part.last - part.first;
    }
    if (halves[1].empty()) {
      sort_parts(halves[0]);  // it could not be split
    } else {
      (*both)([&] { sort_parts(halves[0]); }, [&] { sort_parts(halves[1]); });
    }
  }
  // Into place through the keys, which are no longer needed: no copy of
  // the items.
  static_assert(sizeof(Item) <= sizeof(std::uint64_t));
  for (Keyed& item : keyed) item.high = static_cast<std::uint64_t>(items[item.at]);
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = static_cast<Item>(keyed[i].high);
}

}  // namespace

void SortFromEnd(std::span<std::uint32_t> items, const SortedLines& lines, std::size_t shared, const BothRunner* both) {
  const LineList& list = lines.list;
  // Calls sort(text), text(item) being the item's line.
  const auto with_text = [&lines, &list](const auto& sort) {
    if (lines.starts != nullptr) {
      const LineNumber* const numbers = lines.numbers;
      const std::size_t* const starts = lines.starts;
      return sort([&](std::uint32_t i) { return list.line(numbers != nullptr ? numbers[i] : i, starts[i]); });
    }
    if (lines.numbers != nullptr) {
      const LineNumber* const numbers = lines.numbers;
      return sort([&](std::uint32_t i) { return list.line(numbers[i]); });
    }
    sort([&list](std::uint32_t line) { return list.line(line); });
  };
  if (lines.encoding == Encoding::kCp1251) {
    return with_text([&](const auto& text) { SortItemsFromEnd(items, list, text, shared, both); });
  }
  // In UTF-8 the items' lines are sorted as keys that hold each letter's
  // code (PutLetterCode) the other way round: read from the end, a key
  // gives the line's letters from the end, each code from its first byte.
  LineList keys;
  std::size_t key_shared = SIZE_MAX;  // the codes of the shared bytes, when all agree
  with_text([&](const auto& text) {
    // As many bytes as the lines, which the keys of Bulgarian text halve:
    // the list is never moved, and only the pages written are taken.
    std::size_t bytes = 0;
    for (const std::uint32_t item : items) bytes += text(item).size() + 1;
    keys.Reserve(bytes, items.size());
    // Each key is written from its end back, into room for the most its
    // line's bytes can take.
    std::string room;
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The lines lie anywhere in the list: each is asked of the memory a
      // few keys before it is read, which a key's letters would otherwise
      // wait for in turn.
      if (i + kAhead < items.size()) {
        const std::string_view ahead = text(items[i + kAhead]);
        __builtin_prefetch(ahead.data() + ahead.size() / 2);
      }
      const std::string_view line = text(items[i]);
      if (room.size() < line.size() * kMostLetterBytes) room.resize(line.size() * kMostLetterBytes);
      char* const last = room.data() + line.size() * kMostLetterBytes;
      char* at = last;
      std::size_t shared_codes = SIZE_MAX;
      for (std::size_t end = line.size(); end > 0;) {
        if (line.size() - end == shared) shared_codes = static_cast<std::size_t>(last - at);
        const std::size_t start = LetterStart(line, end, lines.encoding);
        at = PutLetterCode(line.substr(start, end - start), at);
        end = start;
      }
      if (line.size() == shared) shared_codes = static_cast<std::size_t>(last - at);
      key_shared = key_shared == SIZE_MAX || key_shared == shared_codes ? shared_codes : 0;
      keys.Add(std::string_view(at, static_cast<std::size_t>(last - at)));
    }
  });
  std::vector<std::uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  SortItemsFromEnd(
      std::span<std::uint32_t>(order), keys, [&keys](std::uint32_t k) { return keys.line(k); },
      key_shared == SIZE_MAX ? 0 : key_shared, both);
  std::vector<std::uint32_t> sorted(items.size());
  for (std::size_t k = 0; k < order.size(); ++k) sorted[k] = items[order[k]];
  std::copy(sorted.begin(), sorted.end(), items.begin());
}

}  // namespace versalo
