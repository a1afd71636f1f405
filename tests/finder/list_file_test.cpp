#include "finder/list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/temp_dir.h"

namespace versalo {
namespace {

// Everything a slice or stream lends from now on, in blocks of at most
// `block` bytes.
std::string LendAll(ListBytes& list, std::size_t block) {
  std::string bytes;
  const char* lent = nullptr;
  for (std::size_t count; (count = list.Lend(lent, block)) > 0;) {
    EXPECT_LE(count, block);
    bytes.append(lent, count);
  }
  return bytes;
}

std::string Letters(std::size_t size) {
  std::string bytes(size, 'a');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

// The file's bytes come back in order, in blocks of the size asked, also
// past the first MiB, read in parts (blocks of at most the slice's own size:
// LendAll checks), from a slice restarted on another part, and as a stream.
TEST(ListFileTest, LendsTheWholeFile) {
  testing::TempDir dir;
  const std::string bytes = Letters((3 << 20) + 17);
  const std::string path = dir.Write("rym.txt", bytes);
  for (std::size_t block : {std::size_t{1000}, std::size_t{256 * 1024}}) {
    ListFile list;
    ASSERT_TRUE(list.Open(path.c_str()));
    ASSERT_TRUE(list.in_parts());
    ASSERT_EQ(list.size(), bytes.size());
    const std::size_t size = list.size();
    ListFile::Slice whole(list, 0, size, block), head(list, 0, 5000, block), tail(list, 5000, size, block);
    const std::string label = "block " + std::to_string(block);
    EXPECT_EQ(LendAll(whole, block), bytes) << label;
    EXPECT_TRUE(whole.read_to_end()) << label;
    EXPECT_EQ(LendAll(head, block) + LendAll(tail, block), bytes) << label;
    EXPECT_FALSE(whole.failed() || head.failed() || tail.failed()) << label;
    head.Restart(7, 70000);
    EXPECT_EQ(LendAll(head, block), bytes.substr(7, 70000 - 7)) << label;
    EXPECT_TRUE(head.read_to_end()) << label;
    ListFile::Stream stream(list, block);
    EXPECT_EQ(LendAll(stream, block), bytes) << label;
    EXPECT_FALSE(stream.failed()) << label;
  }
}

// A list read in parts that shrinks ends at the first read that finds
// nothing where bytes were: a read error, not the end of the part. One
// that grows is read as it was when opened.
TEST(ListFileTest, SliceOfAShrunkListFails) {
  testing::TempDir dir;
  const std::string bytes = Letters(100000);
  const std::string path = dir.Write("rym.txt", bytes);
  ListFile list;
  ASSERT_TRUE(list.Open(path.c_str()));
  ListFile::Slice slice(list, 0, bytes.size(), 4096);
  const char* lent = nullptr;
  ASSERT_EQ(slice.Lend(lent, 4096), 4096u);
  ASSERT_EQ(truncate(path.c_str(), 6000), 0);
  ASSERT_EQ(slice.Lend(lent, 4096), 6000u - 4096u);
  EXPECT_EQ(std::string(lent, 6000 - 4096), bytes.substr(4096, 6000 - 4096));
  EXPECT_EQ(slice.Lend(lent, 4096), 0u);
  EXPECT_TRUE(slice.failed());
  EXPECT_FALSE(slice.read_to_end());

  dir.Write("rym.txt", bytes + "more\n");
  ListFile::Slice grown(list, 0, bytes.size(), 4096);
  EXPECT_EQ(LendAll(grown, 4096), bytes);
  EXPECT_TRUE(grown.read_to_end());
}

// What is not a non-empty regular file is not read in parts, but from the
// descriptor opened, to its end; what cannot be opened at all fails there.
TEST(ListFileTest, ReadsWhatIsNotARegularFileAsAStream) {
  testing::TempDir dir;
  dir.Write("empty.txt", "");
  ListFile list;
  EXPECT_FALSE(list.Open(dir.Path("missing.txt").c_str()));
  for (const char* name : {".", "empty.txt"}) {
    ASSERT_TRUE(list.Open(dir.Path(name).c_str())) << name;
    EXPECT_FALSE(list.in_parts()) << name;
    EXPECT_EQ(list.size(), 0u) << name;
  }
  // A folder opens, and fails on its first read.
  ASSERT_TRUE(list.Open(dir.Path(".").c_str()));
  ListFile::Stream folder(list, 100);
  const char* lent = nullptr;
  EXPECT_EQ(folder.Lend(lent, 100), 0u);
  EXPECT_TRUE(folder.failed());
}

// A stopped list lends nothing more, from a slice or a stream, and has not
// failed.
TEST(ListFileTest, StoppedListEnds) {
  testing::TempDir dir;
  const std::string path = dir.Write("rym.txt", Letters(100000));
  ListFile list;
  ASSERT_TRUE(list.Open(path.c_str()));
  ListFile::Slice slice(list, 0, list.size(), 1000);
  const char* lent = nullptr;
  ASSERT_EQ(slice.Lend(lent, 1000), 1000u);
  list.Stop();
  EXPECT_EQ(slice.Lend(lent, 1000), 0u);
  EXPECT_FALSE(slice.read_to_end() || slice.failed());

  ASSERT_TRUE(list.Open("/dev/zero"));
  ASSERT_FALSE(list.in_parts());
  ListFile::Stream stream(list, 1000);
  EXPECT_EQ(stream.Lend(lent, 1000), 1000u);
  list.Stop();
  EXPECT_EQ(stream.Lend(lent, 1000), 0u);
  EXPECT_FALSE(stream.failed());
}

// The whole list read into memory, as --word reads it, from a regular file
// or from what is not one; a read error cuts it short.
TEST(ListFileTest, ReadsTheWholeList) {
  testing::TempDir dir;
  const std::string bytes = "ab\r\ncd\n" + Letters(3 << 20) + "\nef";
  const std::string path = dir.Write("rym.txt", bytes);
  bool cut_short = true;
  ListFile file;
  ASSERT_TRUE(file.Open(path.c_str()));
  LineList list = ReadWholeList(file, cut_short);
  EXPECT_FALSE(cut_short);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.line(0), "ab");
  EXPECT_EQ(list.line(2), Letters(3 << 20));
  EXPECT_EQ(list.line(3), "ef");

  ASSERT_TRUE(file.Open(dir.Path(".").c_str()));
  list = ReadWholeList(file, cut_short);
  EXPECT_TRUE(cut_short);
  EXPECT_EQ(list.size(), 0u);
}

// The first bytes read before the search (ReadHead) are read once: a
// stream lends them first and then reads on, and a slice reads its part
// where it lies. Past SkipStart, neither lends the bytes before. A pipe
// cannot be read twice, so what the head took is not lost with it.
TEST(ListFileTest, LendsTheHeadReadFirst) {
  testing::TempDir dir;
  const std::string bytes = "\xEF\xBB\xBF" + Letters(100000);
  const std::string path = dir.Write("rym.txt", bytes);
  for (const std::size_t head : {std::size_t{1}, std::size_t{40000}}) {
    for (const std::size_t skip : {std::size_t{0}, std::size_t{3}}) {
      const std::string label = "head " + std::to_string(head) + ", skip " + std::to_string(skip);
      ListFile list;
      ASSERT_TRUE(list.Open(path.c_str()));
      list.ReadHead([&](std::string_view) { return list.head().size() < head; });
      ASSERT_GE(list.head().size(), head) << label;
      EXPECT_EQ(list.head(), std::string_view(bytes).substr(0, list.head().size())) << label;
      list.SkipStart(skip);
      ListFile::Stream stream(list, 1000);
      EXPECT_EQ(LendAll(stream, 1000), bytes.substr(skip)) << label;
      ListFile::Slice slice(list, list.start(), list.size(), 1000);
      EXPECT_EQ(LendAll(slice, 1000), bytes.substr(skip)) << label;
      bool cut_short = true;
      ASSERT_TRUE(list.Open(path.c_str()));
      list.ReadHead([](std::string_view) { return false; });
      list.SkipStart(skip);
      const LineList whole = ReadWholeList(list, cut_short);
      ASSERT_EQ(whole.size(), 1u) << label;
      EXPECT_EQ(whole.line(0), bytes.substr(skip)) << label;
      EXPECT_FALSE(cut_short) << label;
    }
  }
  // A FIFO: the head and the rest come from one reading of it.
  const std::string fifo = dir.Path("fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  });
  ListFile list;
  ASSERT_TRUE(list.Open(fifo.c_str()));
  ASSERT_FALSE(list.in_parts());
  list.ReadHead([&](std::string_view) { return list.head().size() < 3; });
  list.SkipStart(3);
  ListFile::Stream stream(list, 4096);
  EXPECT_EQ(LendAll(stream, 4096), bytes.substr(3));
  EXPECT_FALSE(stream.failed());
  writer.join();
}

}  // namespace
}  // namespace versalo
