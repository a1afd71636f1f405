/*
 * Checks that FindRhymes lists the lines that end in a given ending. With patterns on, '?' stands
 * for any byte. With sound on, the ending's final run of paired letters matches either letter of
 * each pair. Every case runs by scan and by ReverseIndex, and both must give the same lines in
 * file order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "search/arrange.h"
#include "search/block_scan.h"
#include "search/closest_rhymes.h"
#include "search/cp1251.h"
#include "search/letters.h"
#include "search/line_list.h"
#include "search/line_scan.h"
#include "search/reverse_index.h"
#include "search/rhyme_search.h"
#include "search/word_endings.h"
#include "tests/search/line_model.h"
#include "tests/search/rhyme_model.h"
#include "tests/support/temp_dir.h"

namespace versalo {
namespace {

// One query and its expected lines, given in the same text as the list.
struct QueryCase {
  const char* name;
  const char* ending;
  bool patterns, sound;
  std::vector<std::string> found;  // in file order
};

TEST(EndingPatternTest, EndingsPatternsAndSound) {
  const LineList list = ListOf(
      "град\nбрат\nбрак\nгрозд\nпрост\nгрост\nпроздт\nГРАД\nБРАТ\nдина\nдена\nдъна\nдна\n"
      "кой?\nдат\nдад\nтат\nпад\nпаз\nпас\nза\nжаб\nжап\n");
  // Only the final run bends under sound. "дат" ends in a one-letter run, so "дад" matches but
  // "тат" does not. "зд" is a single run and takes "прост". A vowel at the end, as in "за", leaves
  // no run, and upper case matches only upper case.
  const std::vector<QueryCase> cases = {
      {"plain", "ад", false, false, {"град", "дад", "пад"}},
      {"sound: the last letter's pair", "ад", false, true, {"град", "брат", "дат", "дад", "тат", "пад"}},
      {"sound: the whole final run", "зд", false, true, {"грозд", "прост", "грост"}},
      {"sound: the run only", "дат", false, true, {"дат", "дад"}},
      {"sound: upper case pairs", "АД", false, true, {"ГРАД", "БРАТ"}},
      {"sound: no run after a vowel", "за", false, true, {"за"}},
      {"sound: з/с", "аз", false, true, {"паз", "пас"}},
      {"sound: б/п", "аб", false, true, {"жаб", "жап"}},
      {"pattern", "д?на", true, false, {"дина", "дена", "дъна"}},
      {"pattern: every line of two bytes or more", "??", true, false, {}},  // filled below
      {"? is a byte without patterns", "й?", false, false, {"кой?"}},
      {"? without patterns is not a letter", "д?на", false, false, {}},
      {"pattern and sound", "?д", true, true,
       {"град", "брат", "грозд", "прост", "грост", "проздт", "дат", "дад", "тат", "пад"}},
  };
  for (QueryCase c : cases) {
    SCOPED_TRACE(c.name);
    // With patterns, each '?' takes any byte, so every line of two bytes or more matches, "кой?"
    // included.
    if (std::string(c.ending) == "??") {
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list.line(i).size() >= 2) c.found.push_back(Utf8(list.line(i)));
      }
    }
    const RhymeQuery query = QueryFor(Cp(c.ending), c.patterns, c.sound);
    // One index per case, built over the same list the scan uses.
    const ReverseIndex index(list);
    for (const ReverseIndex* used : {static_cast<const ReverseIndex*>(nullptr), &index}) {
      const RhymeResult result = FindRhymes(list, used, query);
      EXPECT_EQ(result.outcome, SearchOutcome::Listed);
      EXPECT_EQ(Texts(list, result.lines), c.found) << (used ? "index" : "scan");
    }
  }
}

}  // namespace
}  // namespace versalo
