// The block database: hex text, reading an old file, merging the blocks of
// a run and writing the file back.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "runtime/block_database.h"
#include "support/file_size_limit.h"
#include "tools/temp_folder.h"

namespace {

using vantor::Entry;
using vantor::HexBytes;
using vantor::ReadBlockDatabase;
using vantor::Runtime;
using vantor::SaveBlockDatabase;

// Every saved file is expected to start with this line, so the comparisons below put it in front
// of the block lines.
const std::string kHeader = std::string(vantor::kBlockDatabaseHeader) + "\n";

// A file that does not exist reads as an empty string, which the test without a recording path
// relies on. Binary mode keeps carriage returns visible.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Any earlier content is replaced, and the stream closes on return, so the file is complete before
// a save reads it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(BlockDatabase, HexBytes) {
  const uint8_t bytes[] = {0x00, 0x0B, 0x00, 0x09, 0xAF, 0xFE, 0x5A};
  struct {
    size_t count;
    const char* text;
  } const cases[] = {{0, ""}, {1, "00"}, {4, "000B0009"}, {7, "000B0009AFFE5A"}};
  // Digits are upper case, two per byte and without separators. A count of 0 gives an empty
  // string.
  for (const auto& c : cases)
    EXPECT_EQ(HexBytes(bytes, c.count), c.text);
}

// A runtime over three small regions whose chains the test fills by hand.
class Recording : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path.empty());
    path = folder.File("blocks.txt");
    rt.recordBlocksPath = path;
    // This order fixes the region numbers that the tests pass to AddRan: 0 is high work RAM, 1 low
    // work RAM and 2 ROM.
    const uint32_t bases[] = {vantor::kRamHighBase, vantor::kRamLowBase, vantor::kRomBase};
    // A region of 0x100 bytes needs 0x80 chain heads, one per halfword. Offsets given to AddRan
    // must therefore stay below 0x100.
    for (int i = 0; i < 3; ++i)
      rt.regions[i] = {bases[i], 0x100, nullptr, std::vector<Entry*>(0x80)};
  }

  // Chains an entry over its own copy of the bytes at the offset, ran once.
  Entry& AddRan(int region, uint32_t offset, std::vector<uint8_t> bytes) {
    // The entry points into this stored copy, so it has to live until the save has read it.
    const std::vector<uint8_t>& code = codeStore.emplace_back(std::move(bytes));
    // The chain and the caller both hold on to this entry by address, so rt.entries must not move
    // its elements when it grows.
    Entry& entry = rt.entries.emplace_back();
    entry.code = code.data();
    entry.bytes = static_cast<uint16_t>(code.size());
    entry.runs = 1;
    // The new entry goes to the front of its chain, so a second version at the same offset comes
    // before the first. Offset 0x90 uses head 0x48.
    entry.next = rt.regions[region].heads[offset / 2];
    rt.regions[region].heads[offset / 2] = &entry;
    return entry;
  }

  void AddExplored(uint32_t address, std::vector<uint8_t> bytes) {
    char head[16];
    // A key is eight hexadecimal digits, a space and then the raw code bytes, not their
    // hexadecimal text.
    std::snprintf(head, sizeof head, "%08X ", address);
    // Building the string from a range keeps zero bytes. Code such as 00 0B would be lost if it
    // were treated as a C string.
    rt.explored.insert(std::string(head) + std::string(bytes.begin(), bytes.end()));
  }

  // Saves and returns what went to standard error.
  std::string Save() {
    testing::internal::CaptureStderr();
    SaveBlockDatabase(rt);
    return testing::internal::GetCapturedStderr();
  }

  test_disc::TempFolder folder;
  std::string path;
  std::deque<std::vector<uint8_t>> codeStore;
  Runtime rt;
};

TEST_F(Recording, DuplicatesAndCommentsOfTheOldFileCollapse) {
  // The two equal block lines count as one, and since that block was in the file already, none is
  // new.
  WriteFile(path, "06000000 000B0009\n# a note\n06000000 000B0009\n");
  const std::string messages = Save();
  EXPECT_EQ(ReadFile(path), kHeader + "06000000 000B0009\n");
  EXPECT_EQ(messages, "vantor: block database " + path + ": 1 blocks (0 new)\n");
}

TEST_F(Recording, OnlyBlockStartsThatRanAreWritten) {
  AddRan(0, 0x10, {0x00, 0x0B, 0x00, 0x09});                  // written
  AddRan(1, 0x20, {0xE0, 0x01, 0x00, 0x0B, 0x00, 0x09});      // written
  AddRan(2, 0x02, {0x00, 0x09, 0x00, 0x0B, 0x00, 0x09});      // written
  // AddRan sets the run count to 1, so it is put back to 0 here. Each of the following entries
  // differs from a written one in a single field.
  AddRan(0, 0x40, {0x00, 0x0B, 0x00, 0x09}).runs = 0;         // never ran
  AddRan(0, 0x50, {0x00, 0x0B, 0x00, 0x09}).offsetInBlock = 1; // inside a block
  AddRan(0, 0x60, {0x00, 0x0B, 0x00, 0x09}).singleStep = true;
  const vantor::FunctionRecord function{0x06000070, nullptr, nullptr, 0};
  AddRan(0, 0x70, {0x00, 0x0B, 0x00, 0x09}).function = &function;
  // Only the fact that the pointer is not null matters. No Lift stands behind it, so the save must
  // not read through it.
  AddRan(0, 0x80, {0x00, 0x0B, 0x00, 0x09}).lift = reinterpret_cast<const vantor::Lift*>(&function);
  // Two versions of one address, both ran.
  AddRan(0, 0x90, {0xE0, 0x03, 0x00, 0x0B, 0x00, 0x09});
  AddRan(0, 0x90, {0xE0, 0x02, 0x00, 0x0B, 0x00, 0x09});

  const std::string messages = Save();
  // Lines come out sorted by their text, whatever the region or the order of adding: the ROM block
  // was added third and stands first, and E002 precedes E003 at the shared address.
  EXPECT_EQ(ReadFile(path), kHeader +
                                "00000002 0009000B0009\n"
                                "00200020 E001000B0009\n"
                                "06000010 000B0009\n"
                                "06000090 E002000B0009\n"
                                "06000090 E003000B0009\n");
  EXPECT_EQ(messages, "vantor: block database " + path + ": 5 blocks (5 new)\n");
}

TEST_F(Recording, DiscoveredBlocksJoinAndAreCountedWhenNew) {
  AddRan(0, 0x10, {0x00, 0x0B, 0x00, 0x09});
  AddExplored(0x06000010, {0x00, 0x0B, 0x00, 0x09}); // ran as well
  AddExplored(0x06004000, {0xE0, 0x01, 0x00, 0x0B, 0x00, 0x09});
  AddExplored(0x06004100, {0x00, 0x0B, 0x00, 0x09});
  WriteFile(path, "06004100 000B0009\n"); // already in the file
  // The three sources hold three distinct blocks. 06000010 ran and was also discovered but counts
  // once, and 06004100 was in the file. That leaves two new blocks, of which only 06004000 is owed
  // to discovery alone.
  const std::string messages = Save();
  EXPECT_EQ(ReadFile(path), kHeader +
                                "06000010 000B0009\n"
                                "06004000 E001000B0009\n"
                                "06004100 000B0009\n");
  EXPECT_EQ(messages, "vantor: static discovery added 1 blocks that did not run\n"
                      "vantor: block database " +
                          path + ": 3 blocks (2 new)\n");
}

TEST_F(Recording, OldLinesAreKeptAsTheyStand) {
  const std::string longLine(600, 'A');
  // Blank lines, comments and carriage returns at line ends go away, even two in a row. A line
  // that is no block is kept as it is.
  WriteFile(path, "\n\r\n06000000 000B0009\r\n"
                  "not a block line\n"
                  "# comment\r\n" +
                      longLine + "\n" +
                      std::string(511, 'B') + "\n" +
                      "trailing line without end\r\r");
  Save();
  // A line longer than 511 characters is taken in pieces; one of exactly
  // 511 loses only its line end.
  std::set<std::string> expected = {"06000000 000B0009", "not a block line", std::string(511, 'A'),
                                    std::string(89, 'A'), std::string(511, 'B'),
                                    "trailing line without end"};
  // The set sorts the expected lines in the same order as the saved file. The 600 characters of
  // the long line appear as 511 + 89.
  std::string text = kHeader;
  for (const std::string& line : expected)
    text += line + "\n";
  EXPECT_EQ(ReadFile(path), text);
}

TEST_F(Recording, SavingTwiceChangesNothing) {
  AddRan(0, 0x10, {0x00, 0x0B, 0x00, 0x09});
  AddRan(1, 0x20, {0xE0, 0x01, 0x00, 0x0B, 0x00, 0x09});
  AddExplored(0x06004000, {0xE0, 0x01, 0x00, 0x0B, 0x00, 0x09});
  Save();
  const std::string first = ReadFile(path);
  // The second save finds all its blocks in the file that the first one wrote. None is new, so the
  // line about static discovery is absent as well.
  const std::string messages = Save();
  EXPECT_EQ(ReadFile(path), first);
  EXPECT_EQ(messages, "vantor: block database " + path + ": 3 blocks (0 new)\n");

  std::set<std::string> lines;
  std::string message;
  EXPECT_TRUE(ReadBlockDatabase(path, lines, message));
  // The header is not among the lines read back, so saving again cannot duplicate it.
  EXPECT_EQ(lines, (std::set<std::string>{"00200020 E001000B0009", "06000010 000B0009",
                                           "06004000 E001000B0009"}));
}

TEST_F(Recording, WritesNothingWhenNotRecording) {
  AddRan(0, 0x10, {0x00, 0x0B, 0x00, 0x09});
  // An empty path means that nothing is recorded, even though an entry ran.
  rt.recordBlocksPath.clear();
  EXPECT_EQ(Save(), "");
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(Recording, ReportsAFileThatCannotBeWritten) {
  AddRan(0, 0x10, {0x00, 0x0B, 0x00, 0x09});
  // The folder is missing, not just the file, and the save reports this instead of creating it.
  rt.recordBlocksPath = folder.File("missing/blocks.txt");
  EXPECT_EQ(Save(), "vantor: cannot write '" + rt.recordBlocksPath + "': cannot make a file in '" +
                        folder.File("missing") + "' (No such file or directory)\n");
}

// A write that fails half way keeps the database of the earlier runs whole.
TEST_F(Recording, AShortWriteKeepsTheEarlierDatabase) {
  AddRan(0, 0x10, {0x00, 0x0B, 0x00, 0x09});
  Save();
  const std::string earlier = ReadFile(path);
  ASSERT_EQ(earlier, kHeader + "06000010 000B0009\n");
  // About 10 KiB of lines against a 4 KiB limit (which the captured
  // messages stay well within).
  for (uint32_t i = 0; i < 300; ++i)
    AddExplored(0x06004000 + 16 * i, {0xE0, 0x01, 0x00, 0x0B, 0x00, 0x09});
  std::string messages;
  {
    // The limit covers the save alone and ends with this block, before the results are checked.
    testing_support::FileSizeLimit limit(4096);
    messages = Save();
  }
  EXPECT_EQ(messages, "vantor: static discovery added 300 blocks that did not run\n"
                      "vantor: cannot write '" +
                          path + "': " + std::strerror(EFBIG) + "\n");
  // The old content must survive byte for byte, so the new text cannot have been written over it
  // in place.
  EXPECT_EQ(ReadFile(path), earlier);
  // The database is the only file in the folder, so the failed attempt left no partial file
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

// What stands under the name is checked at start-up; at the end a name that
// holds no file is neither read (a pipe would stall) nor replaced.
TEST_F(Recording, NamesThatHoldNoFileAreRefused) {
  ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
  std::string message;
  // The check gives its reason without the program's prefix, which the save puts in front of its
  // own messages.
  EXPECT_FALSE(vantor::CanWriteBlockDatabase(path, message));
  EXPECT_EQ(message, "cannot write '" + path + "': it is a pipe, not a regular file");
  AddRan(0, 0x10, {0x00, 0x0B, 0x00, 0x09});
  EXPECT_EQ(Save(), "vantor: cannot read '" + path + "': it is a pipe, not a regular file; the recorded blocks are "
                    "not saved\n");
  // The name must still be a pipe after the save, not a regular file put in its place.
  EXPECT_EQ(std::filesystem::status(path).type(), std::filesystem::file_type::fifo);

  EXPECT_TRUE(vantor::CanWriteBlockDatabase(folder.File("new.txt"), message)) << message;
  EXPECT_FALSE(vantor::CanWriteBlockDatabase(folder.File("missing/new.txt"), message));
  // Asking whether a new file could be written must not leave that file behind.
  EXPECT_FALSE(std::filesystem::exists(folder.File("new.txt")));
}

TEST(BlockDatabaseRead, MissingFileAddsNothing) {
  std::set<std::string> lines{"kept"};
  std::string message = "old";
  // A missing file counts as success, as on a first run. The stale message is cleared and the
  // lines collected so far stay untouched.
  EXPECT_TRUE(ReadBlockDatabase("/nonexistent/blocks.txt", lines, message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(lines, std::set<std::string>{"kept"});
}

} // namespace
