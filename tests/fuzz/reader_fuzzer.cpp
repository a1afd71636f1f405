// Differential fuzzing of the reader and the search against the plain model
// of the line rules, on every pass the build has here (plain, SSE2, AVX2),
// reading the file, from lent bytes (versalo-find's slices and stream of
// the file among them), and as versalo-find searches it, in halves or
// chunks at once; and the list held in memory, its
// matches found by a scan and through the reverse index, in every order;
// read in place, holding only the matches or listing them as they come, as
// versalo-find's options do; a word's closest rhymes, with each order and
// syllable counts kept; and the front coding the page's list comes in,
// decoded in pieces, against the encoder's model and a plain decoder; and
// the list written in UTF-8, which must answer every search as in
// Windows-1251, and the fuzzed bytes read as UTF-8, held, sparse and read
// in turn alike.
// The input's first byte picks the block size and the second the ending's
// length (and the front coding's version and flags for the fuzzed bytes);
// the ending is the input's last bytes, the rest is the word list.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include "finder/commands.h"
#include "finder/list_file.h"
#include "search/line_scan.h"
#include "search/front_coding.h"
#include "search/line_list.h"
#include "search/arrange.h"
#include "search/closest_rhymes.h"
#include "search/cp1251.h"
#include "search/letters.h"
#include "search/rhyme_search.h"
#include "search/word_endings.h"
#include "search/word_list_reader.h"
#include "tests/search/line_model.h"

namespace {

class RecordingSink : public versalo::ResultSink {
 public:
  void Clear() override {
    ++clears;
    lines.clear();
  }
  void Add(std::string_view line) override { lines.emplace_back(line); }
  int clears = 0;
  std::vector<std::string> lines;
};

class StringOutput : public versalo::Output {
 public:
  bool Write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

const std::string& ListPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/versalo-fuzz-" +
           std::to_string(getpid()) + ".txt";
  }();
  return path;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "reader_fuzzer: %s differs from the model\n", what);
    std::abort();
  }
}

// The front coding read as plainly as it can be: the outcome, and the list
// (whole lines only, when cut short; nothing to compare when refused).
// Sizes are not given here.
std::pair<versalo::FrontCodingOutcome, std::string> ModelFrontDecode(std::string_view coded) {
  using Outcome = versalo::FrontCodingOutcome;
  for (std::size_t i = 0; i < std::min<std::size_t>(4, coded.size()); ++i) {
    if (i < 3 ? coded[i] != "VFC"[i] : coded[i] != '1' && coded[i] != '2') return {Outcome::kNotFrontCoded, ""};
  }
  if (coded.size() < 5) return {Outcome::kCutShort, ""};
  if (coded[4] != 0 && coded[4] != 1) return {Outcome::kNotFrontCoded, ""};
  const bool keeps = coded[3] == '1';  // "VFC1": what is kept; "VFC2": what goes, in 7-bit groups
  std::string list, previous;
  for (std::size_t at = 5; at < coded.size();) {
    unsigned long long count = 0;
    for (int group = 0;; ++group) {
      if (at == coded.size()) return {Outcome::kCutShort, list};
      const auto byte = static_cast<unsigned char>(coded[at++]);
      count += static_cast<unsigned long long>(keeps ? byte : byte & 0x7F) << (7 * group);
      if (count > previous.size() || (!keeps && group == 7 && byte >= 0x80)) return {Outcome::kNotFrontCoded, ""};
      if (keeps || byte < 0x80) break;
    }
    const std::size_t shared = keeps ? count : previous.size() - count;
    const std::size_t lf = coded.find('\n', at);
    if (lf == std::string_view::npos) return {Outcome::kCutShort, list};
    previous = previous.substr(0, shared) + std::string(coded.substr(at, lf - at));
    list += previous + '\n';
    at = lf + 1;
  }
  if (coded[4] == 0 && !list.empty()) list.pop_back();
  return {Outcome::kDecoded, list};
}

// `coded` decoded in pieces of `piece` bytes, by a decoder that takes a
// list of `most` bytes at the most; what its string held at the most.
struct FrontDecoded {
  versalo::FrontCodingOutcome outcome;
  std::string list;
  std::size_t held = 0;
};
FrontDecoded FrontDecode(std::string_view coded, std::size_t piece, std::size_t most = SIZE_MAX) {
  FrontDecoded decoded;
  versalo::FrontDecoder decoder(decoded.list, most);
  for (std::size_t at = 0; at < coded.size(); at += piece) {
    decoder.Feed(coded.substr(at, piece));
    decoded.held = std::max(decoded.held, decoded.list.capacity());
  }
  decoded.outcome = decoder.Finish();
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Small blocks put every rule across a boundary, larger ones let the
  // vector passes run; now and then the program's own block size.
  const std::size_t block_size = data[0] == 255   ? 256 * 1024
                                 : data[0] >= 128 ? 64 + (data[0] - 128) * 4u
                                                  : 1 + data[0] % 64u;
  const std::size_t ending_size = std::min<std::size_t>(data[1] % 8, size - 2);
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string_view bytes = rest.substr(0, rest.size() - ending_size);
  const std::string_view ending = rest.substr(rest.size() - ending_size);

  std::FILE* file = std::fopen(ListPath().c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  versalo::WordListOptions options;
  options.path = ListPath().c_str();
  options.block_size = block_size;

  // The list front coded as the page gets it, and back, in the fuzzed
  // pieces; and the fuzzed bytes as front-coded lines, whatever they hold,
  // in either version.
  for (const char version : {'1', '2'}) {
    const FrontDecoded decoded = FrontDecode(versalo::testing::ModelFrontCode(bytes, version), block_size);
    Check(decoded.outcome == versalo::FrontCodingOutcome::kDecoded && decoded.list == bytes,
          "the front-coded list");
  }
  {
    const std::string coded = std::string("VFC") + ((data[1] & 8) != 0 ? '2' : '1') +
                              std::string(1, static_cast<char>(data[1] & 1)) + std::string(bytes);
    const auto model = ModelFrontDecode(coded);
    const FrontDecoded decoded = FrontDecode(coded, block_size);
    Check(decoded.outcome == model.first &&
              (model.first == versalo::FrontCodingOutcome::kNotFrontCoded || decoded.list == model.second),
          "the front decoding");
    // Decoded by one that takes at most a few hundred bytes (the fuzzed
    // block size): a whole list within that is the same, one past it is
    // refused as too large, and the string never holds much more than
    // that, whatever the pieces.
    if (model.first == versalo::FrontCodingOutcome::kDecoded) {
      const std::size_t most = block_size;
      const FrontDecoded bounded = FrontDecode(coded, 1 + data[0] % 32u, most);
      if (model.second.size() <= most) {
        Check(bounded.outcome == versalo::FrontCodingOutcome::kDecoded && bounded.list == model.second,
              "a list within the most the decoder takes");
      } else {
        Check(bounded.outcome == versalo::FrontCodingOutcome::kTooLarge, "a list past the most the decoder takes");
      }
      Check(bounded.held <= most + 512 + 32, "the memory a bounded decoder holds");
    }
  }

  const std::vector<std::string> expected = versalo::testing::ModelLines(bytes);
  const bool searchable = ending.size() >= versalo::kMinEndingLength;
  const std::vector<std::string> matches =
      searchable ? versalo::testing::ModelMatches(bytes, ending) : std::vector<std::string>{};
  versalo::testing::ForEachScanPath([&](versalo::ScanPath) {
    // Line by line.
    std::vector<std::string> lines;
    versalo::WordListReader reader;
    Check(reader.Open(options), "opening");
    for (versalo::LineRead read = reader.Next(); !read.end; read = reader.Next()) {
      lines.emplace_back(read.line);
    }
    Check(!reader.failed(), "the end of the list");
    reader.Close();
    Check(lines == expected, "the lines");

    // Through the runs whose pass reports the lines that end with the
    // ending's tail, which must be exactly those.
    const std::optional<versalo::LineEndTail> tail =
        searchable ? versalo::TailOf(ending) : std::nullopt;
    if (tail) {
      lines.clear();
      Check(reader.Open(options), "opening");
      for (;;) {
        std::string_view run;
        std::span<const std::size_t> ends;
        while (reader.NextPlainRun(run, *tail, ends)) {
          Check(!run.empty() && run.back() == '\n', "a run's end");
          Check(std::vector<std::size_t>(ends.begin(), ends.end()) ==
                    versalo::testing::ModelTailEnds(run, *tail),
                "the line ends a pass reports");
          for (const std::string& line : versalo::testing::ModelLines(run)) lines.push_back(line);
        }
        const versalo::LineRead read = reader.Next();
        if (read.end) break;
        lines.emplace_back(read.line);
      }
      Check(lines == expected, "the lines through runs");
    }

    // The search, through plain runs where the reader offers them: from the
    // file, from versalo-find's slice of it and its stream of the same
    // descriptor, and from lent bytes.
    // (A slice reads at offsets, and leaves the descriptor's alone.)
    versalo::ListFile file;
    Check(file.Open(options.path) && (file.in_parts() || bytes.empty()), "opening in parts");
    versalo::ListFile::Slice slice(file, 0, file.size(), block_size);
    versalo::ListFile::Stream stream(file, block_size);
    versalo::testing::StringLender lender{std::string(bytes)};
    versalo::WordListOptions from_slice = options, from_stream = options, from_lender = options;
    from_slice.lender = bytes.empty() ? nullptr : &slice;
    from_stream.lender = &stream;
    from_lender.lender = &lender;
    for (const versalo::WordListOptions& list : {options, from_slice, from_stream, from_lender}) {
      RecordingSink sink;
      const versalo::SearchOutcome outcome = versalo::FindEndingMatches(ending, sink, list);
      if (!searchable) {
        Check(outcome == versalo::SearchOutcome::EndingTooShort && sink.clears == 0,
              "a too short ending");
      } else {
        Check(outcome == versalo::SearchOutcome::Listed && sink.clears == 1, "the outcome");
        Check(sink.lines == matches, "the matches");
      }
    }

    // versalo-find's search, in two halves whenever there is a line break
    // near the middle, or now and then in chunks of 1 to 346 bytes.
    StringOutput out;
    versalo::FinderOptions finder;
    finder.path = options.path;
    finder.block_size = block_size;
    finder.split_from = 0;
    if (data[1] >= 128) finder.chunk_size = 1 + (data[1] / 8u - 16) * 23u;
    versalo::RhymeQuery plain;
    plain.ending = std::string(ending);
    const versalo::FinderResult result = versalo::SearchList(plain, false, out, finder);
    std::string listed;
    for (const std::string& line : matches) listed += line + '\n';
    Check(result.outcome == (searchable ? versalo::SearchOutcome::Listed
                                        : versalo::SearchOutcome::EndingTooShort) &&
              out.text == listed,
          "the search in halves or chunks");
  });

  // Held in memory: the same lines; a scan and the index find the same, in
  // file order the plain search's matches. The ending's first byte, if it
  // is not needed, picks the sound rule and patterns in turn.
  const versalo::LineList held{std::string(bytes)};
  const versalo::LineList sparse{std::string(bytes), 0};  // one offset every few lines
  for (const versalo::LineList* list : {&held, &sparse}) {
    std::vector<std::string> held_lines;
    for (std::size_t i = 0; i < list->size(); ++i) held_lines.emplace_back(list->line(i));
    Check(held_lines == expected, "the lines held in memory");
  }
  const versalo::ReverseIndex index(held);
  for (int order = 0; order < 3; ++order) {
    versalo::RhymeQuery query;
    query.ending = std::string(ending);
    query.order = static_cast<versalo::ResultOrder>(order);
    const versalo::RhymeResult plain = versalo::FindRhymes(held, nullptr, query);
    if (order == 0 && searchable) {
      std::vector<std::string> found;
      for (const versalo::LineNumber line : plain.lines) found.emplace_back(held.line(line));
      Check(found == matches, "the held list's matches");
    }
    if (order == static_cast<int>(versalo::ResultOrder::kReverse) && searchable) {
      // The model's matches read from the end, equal lines in file order.
      std::vector<std::string> reversed = matches;
      std::stable_sort(reversed.begin(), reversed.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
      });
      std::vector<std::string> found;
      for (const versalo::LineNumber line : plain.lines) found.emplace_back(held.line(line));
      Check(found == reversed, "the held list's matches in reverse order");
    }
    Check(versalo::FindRhymes(held, &index, query).lines == plain.lines, "the index");
    Check(versalo::FindRhymes(sparse, nullptr, query).lines == plain.lines, "the sparse list");
    query.sound = (data[1] & 0x40) != 0;
    query.patterns = (data[1] & 0x80) != 0;
    Check(versalo::FindRhymes(held, &index, query).lines ==
              versalo::FindRhymes(held, nullptr, query).lines,
          "the index, with sound or patterns");
    // Read in place, as versalo-find's options search: only the matches
    // held and put in order, or, in file order, each listed as it is read
    // and kept by syllables; both the held list's lines, in its order. The
    // block size's high bits pick syllable counts to keep.
    if (searchable) {
      if ((data[0] & 0xC0) != 0) query.syllables = {std::size_t{data[0]} / 64 - 1, 2};
      const versalo::RhymeResult held_found = versalo::FindRhymes(held, nullptr, query);
      std::string listed;
      std::vector<std::string> found_texts;
      for (const versalo::LineNumber line : held_found.lines) {
        found_texts.emplace_back(held.line(line));
        listed += found_texts.back() + '\n';
      }
      versalo::LineList kept;
      const versalo::RhymeResult read = versalo::FindRhymes(options, query, kept);
      std::vector<std::string> read_texts;
      for (const versalo::LineNumber line : read.lines) read_texts.emplace_back(kept.line(line));
      Check(read.outcome == versalo::SearchOutcome::Listed && read_texts == found_texts &&
                read.by_syllables == held_found.by_syllables,
            "the matches read in place and held");
      if (order == 0) {
        RecordingSink streamed;
        Check(versalo::FindRhymeLines(query, streamed, options) == versalo::SearchOutcome::Listed &&
                  streamed.clears == 1,
              "the outcome read in place");
        std::erase_if(streamed.lines, [&query](const std::string& line) {
          return !versalo::KeepsSyllables(query, versalo::SyllableCount(line, query.encoding));
        });
        Check(streamed.lines == found_texts, "the matches read in place, in file order");
      }
      {
        const bool count_only = (data[0] & 1) != 0;  // now and then only the count
        StringOutput out;
        versalo::FinderOptions finder;
        finder.path = options.path;
        finder.block_size = block_size;
        finder.split_from = 0;  // in file order, in halves or chunks as the plain search
        if (data[1] >= 128) finder.chunk_size = 1 + (data[1] / 8u - 16) * 23u;
        const versalo::FinderResult result = versalo::SearchRhymes(query, count_only, out, finder);
        Check(result.outcome == versalo::SearchOutcome::Listed &&
                  out.text == (count_only ? std::to_string(found_texts.size()) + '\n' : listed),
              "versalo-find's options");
      }
    }

    // The closest rhymes of the ending as a word: in file order without
    // sound, the model's lines by shared length, longest first; otherwise
    // a scan, the index, the sparse list and the list read in turn (from
    // the file, in the fuzzed blocks) all agree.
    query.patterns = false;
    query.syllables.clear();
    const versalo::ClosestRhymes closest = versalo::FindClosestRhymes(held, nullptr, query);
    const auto texts = [](const versalo::LineList& list, const versalo::ClosestRhymes& found) {
      std::vector<std::string> out;
      for (const versalo::LineNumber line : found.rhymes.lines) out.emplace_back(list.line(line));
      return out;
    };
    const auto groups = [](const versalo::ClosestRhymes& found) {
      std::vector<std::pair<std::string, std::size_t>> out;
      for (const versalo::RhymeGroup& group : found.groups) out.emplace_back(group.ending, group.count);
      return out;
    };
    if (order == 0 && !query.sound && searchable) {
      std::vector<std::pair<std::size_t, std::string>> model;  // (-shared, line), stably sorted
      for (const std::string& line : expected) {
        std::size_t shared = 0;
        while (shared < line.size() && shared < ending.size() &&
               line[line.size() - 1 - shared] == ending[ending.size() - 1 - shared]) {
          ++shared;
        }
        if (shared >= versalo::kMinEndingLength && line != ending) model.emplace_back(shared, line);
      }
      std::stable_sort(model.begin(), model.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      std::vector<std::string> model_lines;
      for (const auto& [shared, line] : model) model_lines.push_back(line);
      Check(texts(held, closest) == model_lines, "the closest rhymes");
    }
    // With syllable counts kept (the block size's high bits pick them) as
    // without, the others agree with the scan.
    if ((data[0] & 0xC0) != 0) query.syllables = {std::size_t{data[0]} / 64 - 1, 2};
    const versalo::ClosestRhymes scanned = versalo::FindClosestRhymes(held, nullptr, query);
    const versalo::ClosestRhymes indexed = versalo::FindClosestRhymes(held, &index, query);
    const versalo::ClosestRhymes sparse_found = versalo::FindClosestRhymes(sparse, nullptr, query);
    versalo::LineList kept;
    const versalo::ClosestRhymes read = versalo::FindClosestRhymes(options, query, kept);
    Check(read.rhymes.outcome == scanned.rhymes.outcome, "the closest rhymes' outcome");
    using Found = std::pair<const versalo::LineList*, const versalo::ClosestRhymes*>;
    for (const auto& [list, found] : {Found{&held, &indexed}, Found{&sparse, &sparse_found},
                                      Found{&kept, &read}}) {
      Check(texts(*list, *found) == texts(held, scanned) && groups(*found) == groups(scanned) &&
                found->rhymes.by_syllables == scanned.rhymes.by_syllables,
            "the closest rhymes, indexed, sparse or read in turn");
    }
  }

  // The same list written in UTF-8, a letter a sequence: every search
  // answers as in Windows-1251, line for line, with the index or without.
  // The fuzzed bytes themselves, read as UTF-8 whatever they hold, are
  // searched alike held, sparse and read in turn.
  std::string utf8_bytes;
  versalo::AppendCp1251AsUtf8(bytes, utf8_bytes);
  const versalo::LineList utf8{utf8_bytes};
  const versalo::LineList raw_sparse{std::string(bytes), 0};
  for (int order = 0; order < 3; ++order) {
    versalo::RhymeQuery query;
    query.ending = std::string(ending);
    query.order = static_cast<versalo::ResultOrder>(order);
    query.sound = (data[1] & 0x40) != 0;
    query.patterns = (data[1] & 0x80) != 0;
    if ((data[0] & 0xC0) != 0) query.syllables = {std::size_t{data[0]} / 64 - 1, 2};
    versalo::RhymeQuery in_utf8 = query;
    in_utf8.ending.clear();
    versalo::AppendCp1251AsUtf8(query.ending, in_utf8.ending);
    in_utf8.encoding = versalo::Encoding::kUtf8;
    const versalo::RhymeResult want = versalo::FindRhymes(held, &index, query);
    const versalo::RhymeResult got = versalo::FindRhymes(utf8, nullptr, in_utf8);
    Check(got.outcome == want.outcome && got.lines == want.lines && got.by_syllables == want.by_syllables,
          "the list in UTF-8");
    query.patterns = in_utf8.patterns = false;
    const versalo::ClosestRhymes want_closest = versalo::FindClosestRhymes(held, &index, query);
    const versalo::ClosestRhymes got_closest = versalo::FindClosestRhymes(utf8, nullptr, in_utf8);
    bool same_groups = got_closest.groups.size() == want_closest.groups.size();
    for (std::size_t i = 0; same_groups && i < got_closest.groups.size(); ++i) {
      std::string ending_utf8;
      versalo::AppendCp1251AsUtf8(want_closest.groups[i].ending, ending_utf8);
      same_groups =
          got_closest.groups[i].ending == ending_utf8 && got_closest.groups[i].count == want_closest.groups[i].count;
    }
    Check(got_closest.rhymes.lines == want_closest.rhymes.lines && same_groups &&
              got_closest.rhymes.by_syllables == want_closest.rhymes.by_syllables,
          "the closest rhymes in UTF-8");
    if (order == 0) {
      const auto want_endings = versalo::CountWordEndings(held, &index, query.ending);
      const auto got_endings = versalo::CountWordEndings(utf8, nullptr, in_utf8.ending, versalo::Encoding::kUtf8);
      bool same = got_endings.size() == want_endings.size();
      for (std::size_t i = 0; same && i < got_endings.size(); ++i) same = got_endings[i].count == want_endings[i].count;
      Check(same, "a word's endings in UTF-8");
    }

    versalo::RhymeQuery raw = query;
    raw.encoding = versalo::Encoding::kUtf8;
    raw.patterns = (data[1] & 0x80) != 0;
    const versalo::RhymeResult raw_held = versalo::FindRhymes(held, nullptr, raw);
    Check(versalo::FindRhymes(raw_sparse, nullptr, raw).lines == raw_held.lines, "the bytes as UTF-8, sparse");
    if (searchable && raw_held.outcome == versalo::SearchOutcome::Listed) {
      versalo::LineList kept;
      const versalo::RhymeResult read = versalo::FindRhymes(options, raw, kept);
      std::vector<std::string> read_texts, held_texts;
      for (const versalo::LineNumber line : read.lines) read_texts.emplace_back(kept.line(line));
      for (const versalo::LineNumber line : raw_held.lines) held_texts.emplace_back(held.line(line));
      Check(read.outcome == versalo::SearchOutcome::Listed && read_texts == held_texts,
            "the bytes as UTF-8, read in turn");
    }
    raw.patterns = false;
    const versalo::ClosestRhymes raw_closest = versalo::FindClosestRhymes(held, nullptr, raw);
    const versalo::ClosestRhymes raw_closest_sparse = versalo::FindClosestRhymes(raw_sparse, nullptr, raw);
    Check(raw_closest.rhymes.lines == raw_closest_sparse.rhymes.lines, "the closest rhymes of the bytes as UTF-8");
    const auto raw_endings = versalo::CountWordEndings(held, nullptr, raw.ending, versalo::Encoding::kUtf8);
    const auto raw_endings_sparse =
        versalo::CountWordEndings(raw_sparse, nullptr, raw.ending, versalo::Encoding::kUtf8);
    bool same = raw_endings.size() == raw_endings_sparse.size();
    for (std::size_t i = 0; same && i < raw_endings.size(); ++i) {
      same =
          raw_endings[i].ending == raw_endings_sparse[i].ending && raw_endings[i].count == raw_endings_sparse[i].count;
    }
    Check(same, "a word's endings of the bytes as UTF-8");
  }
  return 0;
}
