#include "finder/options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "search/arrange.h"

namespace versalo {
namespace {

// versalo-find's arguments after its name, as main gets them: they stand
// as long as the list named among them is looked at.
class Argv {
 public:
  explicit Argv(std::vector<std::string> args) : args_(std::move(args)) {
    args_.insert(args_.begin(), "versalo-find");
    for (std::string& arg : args_) pointers_.push_back(arg.data());
    pointers_.push_back(nullptr);
  }
  CommandLine Parse() { return ParseCommandLine(static_cast<int>(args_.size()), pointers_.data()); }

 private:
  std::vector<std::string> args_;
  std::vector<char*> pointers_;
};

// What `args` ask for, but the list they name.
CommandLine Parse(std::vector<std::string> args) {
  CommandLine line = Argv(std::move(args)).Parse();
  line.list = nullptr;
  return line;
}

struct CommandCase {
  std::vector<std::string> args;
  Command command;
};

// The options pick the command: a query's options beyond the plain ending
// make a rhyme search, but --order=file alone does not; --rhymes and --word
// take the ending as a word.
TEST(OptionsTest, OptionsPickTheCommand) {
  const CommandCase cases[] = {
      {{"ta"}, Command::kSearch},
      {{"-c", "ta"}, Command::kSearch},
      {{"--order=file", "ta"}, Command::kSearch},
      {{"--order=reverse", "ta"}, Command::kRhymes},
      {{"--order=reverse", "--order=file", "ta"}, Command::kRhymes},
      {{"--syllables=2", "ta"}, Command::kRhymes},
      {{"--sound", "ta"}, Command::kRhymes},
      {{"-p", "t?"}, Command::kRhymes},
      {{"--rhymes", "--sound", "-c", "ta"}, Command::kClosestRhymes},
      {{"--word", "--order=file", "ta"}, Command::kWordEndings},
      {{"--help", "--bogus"}, Command::kHelp},
      {{"--version"}, Command::kVersion},
  };
  for (const CommandCase& c : cases) {
    EXPECT_EQ(Parse(c.args).command, c.command) << ::testing::PrintToString(c.args);
  }
}

// The ending, the list and the query's options as given; an ending after
// "--" may start with '-'.
TEST(OptionsTest, ReadsTheEndingListAndQuery) {
  Argv named({"--order=syllables", "--syllables=1,3-4", "--sound", "-c", "--", "-ta", "list.txt"});
  CommandLine line = named.Parse();
  ASSERT_EQ(line.command, Command::kRhymes) << line.error;
  EXPECT_EQ(line.query.ending, "-ta");
  ASSERT_NE(line.list, nullptr);
  EXPECT_STREQ(line.list, "list.txt");
  EXPECT_EQ(line.query.order, ResultOrder::kSyllables);
  EXPECT_TRUE(line.query.sound);
  EXPECT_FALSE(line.query.patterns);
  EXPECT_TRUE(line.count_only);
  EXPECT_FALSE(line.query.syllables.empty());
  EXPECT_TRUE(KeepsSyllables(line.query, 3) && KeepsSyllables(line.query, 4) && !KeepsSyllables(line.query, 2));

  line = Argv({"ta"}).Parse();
  EXPECT_EQ(line.list, nullptr);
  EXPECT_FALSE(line.count_only);
  EXPECT_FALSE(line.encoding.has_value());

  // The ending as typed: it is converted once the list's encoding is known.
  EXPECT_EQ(Parse({"та"}).query.ending, "та");
}

// --encoding names the list's encoding, in any case, with either name; the
// last one given counts. It is no option of the query: alone it leaves the
// plain search, and it goes with --word.
TEST(OptionsTest, EncodingNamesTheListsEncoding) {
  const std::pair<std::vector<std::string>, Encoding> cases[] = {
      {{"--encoding=cp1251", "ta"}, Encoding::kCp1251},
      {{"--encoding=Windows-1251", "ta"}, Encoding::kCp1251},
      {{"--encoding=UTF-8", "ta"}, Encoding::kUtf8},
      {{"--encoding", "utf8", "ta"}, Encoding::kUtf8},
      {{"--encoding=utf-8", "--encoding=CP1251", "ta"}, Encoding::kCp1251},
      {{"--word", "--encoding=utf-8", "ta"}, Encoding::kUtf8},
  };
  for (const auto& [args, encoding] : cases) {
    const CommandLine line = Parse(args);
    EXPECT_NE(line.command, Command::kBadUsage) << line.error;
    EXPECT_NE(line.command, Command::kRhymes) << ::testing::PrintToString(args);
    EXPECT_EQ(line.encoding, encoding) << ::testing::PrintToString(args);
  }
}

struct BadCase {
  std::vector<std::string> args;
  const char* error;  // a part of the message
};

// What cannot be run is bad usage, with a message saying why.
TEST(OptionsTest, BadUsageSaysWhy) {
  const BadCase cases[] = {
      {{"--order=sideways", "ta"}, "--order is file, reverse or syllables, not 'sideways'"},
      {{"--syllables=x", "ta"}, "--syllables takes counts and ranges"},
      {{"-x", "ta"}, "unknown option '-x'"},
      {{"-ta", "ta"}, "unknown option '-t'"},  // first in a cluster
      {{"-ct", "ta"}, "unknown option '-t'"},  // after a known one
      {{"--bogus", "ta"}, "unknown option '--bogus'"},
      {{"--word", "-c", "ta"}, "--word takes no other option"},
      {{"--word", "--rhymes", "ta"}, "--word takes no other option"},
      {{"--word", "--sound", "ta"}, "--word takes no other option"},
      {{"--rhymes", "-p", "ta"}, "--rhymes takes a word, not a pattern"},
      {{}, "give exactly one ENDING"},
      {{"ta", "a", "b"}, "give exactly one ENDING"},
      {{"--encoding=latin1", "ta"}, "--encoding is cp1251 or utf-8, not 'latin1'"},
      {{"--encoding=utf-16", "ta"}, "--encoding is cp1251 or utf-8, not 'utf-16'"},
      {{"--encoding=", "ta"}, "--encoding is cp1251 or utf-8, not ''"},
      {{"--encoding"}, "option '--encoding' needs a value"},
      {{"--order"}, "option '--order' needs a value"},
  };
  for (const BadCase& c : cases) {
    const CommandLine line = Parse(c.args);
    EXPECT_EQ(line.command, Command::kBadUsage) << ::testing::PrintToString(c.args);
    EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
  }
}

}  // namespace
}  // namespace versalo
