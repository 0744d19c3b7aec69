#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine/backup.h"
#include "support/file_size_limit.h"
#include "support/plain_user.h"
#include "tools/temp_folder.h"

using vantor::bup::BackupFile;
using vantor::bup::BackupMemory;

namespace {

// This test program's rename is wrapped (tests/machine/CMakeLists.txt): with
// a count set, the process ends just before that many-th rename, as a crash
// between two writes of a file would end it.
int g_renamesBeforeCrash = 0;
constexpr int kCrashed = 86;

} // namespace

extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __wrap_rename(const char* from, const char* to) {
  if (g_renamesBeforeCrash > 0 && --g_renamesBeforeCrash == 0)
    _exit(kCrashed);
  return __real_rename(from, to);
}

namespace {

constexpr char kSignature[] = "BackUpRam Format";

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Formatted(size_t size) {
  std::vector<uint8_t> image(size, 0);
  for (size_t at = 0; at < 64; at += 16)
    std::memcpy(image.data() + at, kSignature, 16);
  return image;
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

BackupFile Save(const std::string& name, std::vector<uint8_t> data) {
  return BackupFile{name, "comment", 1, 0x01020304, std::move(data)};
}

// An empty image that lives in memory only.
BackupMemory Empty() {
  BackupMemory memory;
  memory.Open("", vantor::bup::kImageSize);
  return memory;
}

const uint8_t* Block(const BackupMemory& memory, uint32_t n) { return memory.image.data() + 64 * n; }

int Entries(const test_disc::TempFolder& folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder.path), {}));
}

} // namespace

// What Open makes of the file that it finds. A file without the signature
// is never formatted over: it moves aside beside itself, with one line
// naming both paths, and a new image takes its name.
TEST(BackupOpen, KeepsSignedFilesAndMovesTheRestAside) {
  std::vector<uint8_t> signedShort = Formatted(100);
  signedShort[80] = 0x5A; // content past the signature survives
  std::vector<uint8_t> signedLong = Formatted(40000);
  signedLong[32767] = 0x11;
  signedLong[32768] = 0x22; // beyond the image: ignored
  const std::vector<uint8_t> garbage = Pattern(32768, 3);
  const std::vector<uint8_t> halfSignature(kSignature, kSignature + 10);
  std::vector<uint8_t> flipped = Formatted(32768); // one byte of the first signature copy
  flipped[3] ^= 0x20;
  flipped[64 * 2] = 0x80;
  const std::vector<uint8_t> discImage = Pattern(2352 * 40, 9);

  struct Case {
    const char* label;
    bool exists;
    std::vector<uint8_t> file;
    bool keeps;   // image taken as read, file untouched
    bool movesAside; // else a new image is written in its place
  };
  const Case cases[] = {
      {"missing", false, {}, false, false},
      {"empty", true, {}, false, false},
      {"half a signature", true, halfSignature, false, true},
      {"no signature", true, garbage, false, true},
      {"a flipped byte in the signature", true, flipped, false, true},
      {"a disc image", true, discImage, false, true},
      {"short but signed", true, signedShort, true, false},
      {"long and signed", true, signedLong, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test_disc::TempFolder folder;
    const std::string path = folder.File("backup.bin");
    if (c.exists)
      WriteFile(path, c.file);
    BackupMemory memory;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(memory.Open(path, vantor::bup::kImageSize));
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(memory.image.size(), 32768u);
    EXPECT_TRUE(memory.IsHeaderValid());
    if (c.keeps) {
      std::vector<uint8_t> expected = c.file;
      expected.resize(32768, 0);
      EXPECT_EQ(memory.image, expected);
      EXPECT_EQ(ReadFile(path), c.file);
    } else {
      EXPECT_EQ(memory.image, Formatted(32768));
      EXPECT_EQ(ReadFile(path), memory.image);
    }
    const std::string aside = path + ".damaged-1";
    if (c.movesAside) {
      EXPECT_EQ(ReadFile(aside), c.file);
      EXPECT_EQ(said, "backup: '" + path + "' is no backup image (it lacks the signature): kept it as '" + aside +
                          "' and started a new image\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(aside));
      EXPECT_EQ(said, "");
    }
    EXPECT_EQ(Entries(folder), c.movesAside ? 2 : 1) << "no temporary file stays";
  }
}

// A second damaged file goes beside the first, never over it.
TEST(BackupOpen, EveryDamagedFileKeepsItsOwnName) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("backup.bin");
  for (uint8_t n = 1; n <= 3; ++n) {
    WriteFile(path, Pattern(500, n));
    BackupMemory memory;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(memory.Open(path, vantor::bup::kImageSize));
    testing::internal::GetCapturedStderr();
  }
  for (uint8_t n = 1; n <= 3; ++n)
    EXPECT_EQ(ReadFile(path + ".damaged-" + std::to_string(n)), Pattern(500, n));
}

// A name that holds no file (a folder, a pipe, a device) is refused whole:
// nothing is read (a pipe would stall the start), nothing replaces it, and
// the backup library then has no image to offer.
TEST(BackupOpen, NamesThatAreNoFileAreRefusedAndLeftAlone) {
  test_disc::TempFolder folder;
  std::filesystem::create_directory(folder.File("folder"));
  ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0666), 0);
  std::filesystem::create_symlink("/dev/null", folder.File("null"));
  struct Case {
    std::string path;
    std::filesystem::file_type type;
    const char* kind;
  };
  const Case cases[] = {
      {folder.File("folder"), std::filesystem::file_type::directory, "a folder"},
      {folder.File("pipe"), std::filesystem::file_type::fifo, "a pipe"},
      {folder.File("null"), std::filesystem::file_type::character, "a device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    BackupMemory memory;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(memory.Open(c.path, vantor::bup::kImageSize));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "backup: cannot read '" + c.path + "': it is " + c.kind + ", not a regular file\n");
    EXPECT_TRUE(memory.image.empty());
    EXPECT_EQ(std::filesystem::status(c.path).type(), c.type);
  }
  EXPECT_EQ(Entries(folder), 3);
  EXPECT_EQ(std::filesystem::status("/dev/null").type(), std::filesystem::file_type::character);
}

TEST(BackupOpen, SecondOpenStartsOverFromTheNewFile) {
  test_disc::TempFolder folder;
  BackupMemory memory;
  memory.Open(folder.File("one.bin"), vantor::bup::kImageSize);
  ASSERT_EQ(memory.Import(Save("FIRST", {9}), false), 0);
  memory.Open(folder.File("two.bin"), vantor::bup::kImageSize);
  EXPECT_TRUE(memory.List().empty());
  EXPECT_EQ(memory.path, folder.File("two.bin"));
}

// The exact bytes of one-block and two-block saves.
TEST(BackupLayout, SavesOfOneAndTwoBlocks) {
  BackupMemory memory = Empty();
  const std::vector<uint8_t> small = Pattern(28, 0x40);
  const std::vector<uint8_t> large = Pattern(29, 0x90);
  ASSERT_EQ(memory.Import(BackupFile{"SMALL", "ONE BLOCK", 2, 0xA1B2C3D4, small}, false), 0);
  ASSERT_EQ(memory.Import(BackupFile{"LARGE", "TWO", 3, 7, large}, false), 0);

  const uint8_t* b2 = Block(memory, 2);
  const uint8_t expectedHead[] = {0x80, 0, 0, 0, 'S', 'M', 'A', 'L', 'L', 0, 0, 0, 0, 0, 0, 2,
                                  'O', 'N', 'E', ' ', 'B', 'L', 'O', 'C', 'K', 0,
                                  0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0, 28, 0, 0};
  EXPECT_EQ(std::memcmp(b2, expectedHead, sizeof expectedHead), 0);
  EXPECT_EQ(std::memcmp(b2 + 36, small.data(), 28), 0);

  // The second save takes blocks 3 and 4; its list names block 4, then ends.
  const uint8_t* b3 = Block(memory, 3);
  const uint8_t* b4 = Block(memory, 4);
  EXPECT_EQ(b3[0], 0x80);
  EXPECT_EQ(b3[33], 29);
  EXPECT_EQ(b3[34], 0);
  EXPECT_EQ(b3[35], 4);
  EXPECT_EQ(b3[36], 0);
  EXPECT_EQ(b3[37], 0);
  // Data from stream offset 34: 26 bytes in the first block, 3 in the second.
  EXPECT_EQ(std::memcmp(b3 + 38, large.data(), 26), 0);
  EXPECT_EQ(b4[0], 0);
  EXPECT_EQ(std::memcmp(b4 + 4, large.data() + 26, 3), 0);
  for (int i = 7; i < 64; ++i)
    EXPECT_EQ(b4[i], 0) << "byte " << i;

  const std::vector<BackupMemory::Found> saves = memory.Scan();
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].blocks, std::vector<uint32_t>({2}));
  EXPECT_EQ(saves[0].dataOffset, 32u);
  EXPECT_EQ(saves[1].blocks, std::vector<uint32_t>({3, 4}));
  EXPECT_EQ(saves[1].dataOffset, 34u);
  EXPECT_EQ(memory.GetUsedBlocks(), 2u + 1u + 2u);
}

TEST(BackupLayout, BlocksNeededFollowsTheBlockCapacity) {
  struct Case {
    uint64_t size;
    uint32_t blocks;
  };
  const Case cases[] = {{0, 1}, {28, 1}, {29, 2}, {86, 2}, {87, 3}, {144, 3}, {29550, 510}, {29551, 511}};
  for (const Case& c : cases)
    EXPECT_EQ(vantor::bup::BlocksNeeded(c.size), c.blocks) << c.size << " bytes";
}

// Everything stored comes back the same, from memory and from the file.
TEST(BackupRoundTrip, SavesSurviveReopeningTheFile) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("backup.bin");
  BackupMemory memory;
  memory.Open(path, vantor::bup::kImageSize);
  const std::vector<BackupFile> files = {
      {"SKYREND_01", "Stage 3", 0, 123456, Pattern(1000, 1)},
      {"SKYREND_02", "", 5, 0, {}},
      {"X", "0123456789", 0xFF, 0xFFFFFFFF, Pattern(58 * 7 + 28, 9)},
  };
  for (const BackupFile& f : files)
    ASSERT_EQ(memory.Import(f, false), 0) << f.name;
  ASSERT_TRUE(memory.Delete("SKYREND_02"));

  BackupMemory reopened;
  reopened.Open(path, vantor::bup::kImageSize);
  EXPECT_EQ(reopened.image, memory.image);
  const std::vector<vantor::bup::BackupFileInfo> list = reopened.List();
  ASSERT_EQ(list.size(), 2u);
  for (const BackupFile& f : {files[0], files[2]}) {
    SCOPED_TRACE(f.name);
    const auto back = reopened.Export(f.name);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->comment, f.comment);
    EXPECT_EQ(back->language, f.language);
    EXPECT_EQ(back->date, f.date);
    EXPECT_EQ(back->data, f.data);
  }
  EXPECT_EQ(list[0].name, "SKYREND_01");
  EXPECT_EQ(list[0].size, 1000u);
  EXPECT_EQ(list[0].blockCount, vantor::bup::BlocksNeeded(1000));
  EXPECT_EQ(list[1].name, "X");
  EXPECT_EQ(list[1].blockCount, 8u);
  EXPECT_FALSE(reopened.Export("SKYREND_02").has_value());
}

TEST(BackupImport, ExistingNameWithAndWithoutOverwrite) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("backup.bin");
  BackupMemory memory;
  memory.Open(path, vantor::bup::kImageSize);
  ASSERT_EQ(memory.Import(Save("GAME", Pattern(200, 1)), false), 0);
  ASSERT_EQ(memory.Import(Save("OTHER", Pattern(10, 2)), false), 0);
  const std::vector<uint8_t> before = memory.image;

  EXPECT_EQ(memory.Import(Save("GAME", Pattern(5, 3)), false), vantor::bup::kImportExists);
  EXPECT_EQ(memory.image, before);
  EXPECT_EQ(ReadFile(path), before);

  // The replacement may reuse the old save's blocks: GAME held 2 to 5, OTHER
  // holds 6, and the new GAME fits in 2 to 3.
  EXPECT_EQ(memory.Import(Save("GAME", Pattern(80, 4)), true), vantor::bup::kImportReplaced);
  const std::vector<BackupMemory::Found> saves = memory.Scan();
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].name, "GAME");
  EXPECT_EQ(saves[0].blocks, std::vector<uint32_t>({2, 3}));
  EXPECT_EQ(saves[1].name, "OTHER");
  EXPECT_EQ(Block(memory, 4)[4], 0); // the old save's other blocks are cleared
  EXPECT_EQ(memory.Export("GAME")->data, Pattern(80, 4));
  EXPECT_EQ(ReadFile(path), memory.image);
}

TEST(BackupImport, CapacityOfAnEmptyImage) {
  BackupMemory memory = Empty();
  const std::vector<uint8_t> empty = memory.image;
  EXPECT_EQ(memory.Import(Save("TOO BIG", std::vector<uint8_t>(29551, 1)), false), vantor::bup::kImportNoRoom);
  EXPECT_EQ(memory.image, empty);
  EXPECT_EQ(memory.Import(Save("FULL", std::vector<uint8_t>(29550, 1)), false), 0);
  EXPECT_EQ(memory.GetUsedBlocks(), 512u);
  EXPECT_EQ(memory.Import(Save("MORE", {}), false), vantor::bup::kImportNoRoom);
  EXPECT_EQ(memory.Export("FULL")->data.size(), 29550u);
}

TEST(BackupImport, ReplacementThatDoesNotFitKeepsTheOldSave) {
  BackupMemory memory = Empty();
  ASSERT_EQ(memory.Import(Save("A", std::vector<uint8_t>(20000, 1)), false), 0);
  ASSERT_EQ(memory.Import(Save("B", std::vector<uint8_t>(5000, 2)), false), 0);
  const std::vector<uint8_t> before = memory.image;
  EXPECT_EQ(memory.Import(Save("B", std::vector<uint8_t>(10000, 3)), true), vantor::bup::kImportNoRoom);
  EXPECT_EQ(memory.image, before);
}

TEST(BackupImport, LongNamesAndCommentsAreCutButCompareWhole) {
  BackupMemory memory = Empty();
  ASSERT_EQ(memory.Import(BackupFile{"ABCDEFGHIJKL", "COMMENT TOO LONG", 0, 0, {1}}, false), 0);
  const auto list = memory.List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "ABCDEFGHIJK");
  EXPECT_EQ(list[0].comment, "COMMENT TO");
  // The whole given name is compared, so the cut name is no match for it.
  EXPECT_FALSE(memory.Export("ABCDEFGHIJKL").has_value());
  EXPECT_EQ(memory.Import(BackupFile{"ABCDEFGHIJKL", "", 0, 0, {2}}, false), vantor::bup::kImportStored);
  EXPECT_EQ(memory.List().size(), 2u);
  EXPECT_FALSE(memory.Delete("abcdefghijk")); // case matters
}

TEST(BackupExport, SizeFieldBeyondTheBlocksGivesWhatTheBlocksHold) {
  BackupMemory memory = Empty();
  ASSERT_EQ(memory.Import(Save("BIG", Pattern(100, 5)), false), 0); // 3 blocks
  // Claim 0x7FFFFFFF bytes.
  uint8_t* size = memory.image.data() + 64 * 2 + 30;
  size[0] = 0x7F;
  size[1] = size[2] = size[3] = 0xFF;
  const auto back = memory.Export("BIG");
  ASSERT_TRUE(back.has_value());
  // 3 blocks of 60 payload bytes, data from stream offset 36.
  ASSERT_EQ(back->data.size(), 180u - 36u);
  EXPECT_TRUE(std::equal(back->data.begin(), back->data.begin() + 100, Pattern(100, 5).begin()));
  EXPECT_EQ(memory.List()[0].size, 0x7FFFFFFFu);
}

TEST(BackupDelete, MissingNameChangesNothing) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("backup.bin");
  BackupMemory memory;
  memory.Open(path, vantor::bup::kImageSize);
  ASSERT_EQ(memory.Import(Save("HERE", {1}), false), 0);
  WriteFile(path, {1, 2, 3}); // so that any write would show
  const std::vector<uint8_t> before = memory.image;
  EXPECT_FALSE(memory.Delete("GONE"));
  EXPECT_EQ(memory.image, before);
  EXPECT_EQ(ReadFile(path), std::vector<uint8_t>({1, 2, 3}));
  EXPECT_TRUE(memory.Delete("HERE"));
  EXPECT_EQ(memory.image, Formatted(32768));
  EXPECT_EQ(ReadFile(path), memory.image);
}

// Damaged saves are passed over and scanning goes on behind them.
TEST(BackupScan, DamagedListsAreNoSaves) {
  struct Case {
    const char* label;
    std::vector<uint8_t> list; // bytes from block byte 34 on
  };
  const Case cases[] = {
      {"names block 600", {0x02, 0x58, 0x00, 0x00}},
      {"names block 512", {0x02, 0x00, 0x00, 0x00}},
      {"never ends", {}}, // every pair of the block reads 0x0002: itself, forever
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BackupMemory memory = Empty();
    // GOOD in block 3, behind the damaged candidate in block 2.
    ASSERT_EQ(memory.Import(Save("FILLER", {}), false), 0);
    ASSERT_EQ(memory.Import(Save("GOOD", {7, 8}), false), 0);
    ASSERT_TRUE(memory.Delete("FILLER"));
    uint8_t* b2 = memory.image.data() + 64 * 2;
    if (c.list.empty()) {
      for (int i = 4; i < 64; i += 2)
        b2[i + 1] = 2;
    } else {
      std::memcpy(b2 + 4, "BROKEN", 6);
      std::memcpy(b2 + 34, c.list.data(), c.list.size());
    }
    b2[0] = 0x80;
    const std::vector<BackupMemory::Found> saves = memory.Scan();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].name, "GOOD");
    EXPECT_EQ(saves[0].firstBlock, 3u);
    EXPECT_FALSE(memory.Export("BROKEN").has_value());
    EXPECT_FALSE(memory.Delete("BROKEN"));
    // The damaged candidate's block counts as free.
    ASSERT_EQ(memory.Import(Save("NEW", {1}), false), 0);
    EXPECT_EQ(memory.Scan()[0].name, "NEW");
    EXPECT_EQ(memory.Scan()[0].firstBlock, 2u);
  }
}

// Lists that name the reserved block or one block twice belong to no save.
TEST(BackupScan, RepeatedAndReservedBlocksMakeNoSave) {
  struct Case {
    const char* label;
    std::vector<uint8_t> list; // block bytes 34 on of the candidate in block 5
  };
  const Case cases[] = {
      {"the reserved block", {0x00, 0x01, 0x00, 0x00}},
      {"itself", {0x00, 0x05, 0x00, 0x00}},
      {"a block twice", {0x00, 0x06, 0x00, 0x06, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BackupMemory memory = Empty();
    uint8_t* b5 = memory.image.data() + 64 * 5;
    b5[0] = 0x80;
    std::memcpy(b5 + 4, "ODD", 3);
    std::memcpy(b5 + 34, c.list.data(), c.list.size());
    EXPECT_TRUE(memory.Scan().empty());
    EXPECT_EQ(memory.GetUsedBlocks(), 2u);
    EXPECT_FALSE(memory.Export("ODD").has_value());
  }
}

// The scan finds the save named listed and no other; the blocks in use are
// the reserved two and the listed save's; hidden reads as no save.
void ExpectOnlySave(const BackupMemory& memory, const std::string& listed, uint32_t used, const std::string& hidden) {
  const std::vector<BackupMemory::Found> saves = memory.Scan();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].name, listed);
  EXPECT_EQ(memory.GetUsedBlocks(), used);
  EXPECT_FALSE(memory.Export(hidden).has_value());
}

// A real save of three blocks (2, 3, 4) whose middle block has its mark bit
// flipped: the stray mark reads as a save named by the real save's data.
struct FlippedMark {
  BackupMemory memory = Empty();
  std::vector<uint8_t> data = Pattern(140, 1);

  FlippedMark() {
    // Block 3 holds data bytes 24 to 83: the stray save's name from byte 24,
    // its list at bytes 54 and 55 (0: it ends at once).
    std::memcpy(data.data() + 24, "GHOST\0", 6);
    data[54] = data[55] = 0;
    EXPECT_EQ(memory.Import(Save("REAL", data), false), 0);
    EXPECT_EQ(memory.Scan().at(0).blocks, std::vector<uint32_t>({2, 3, 4}));
    memory.image[64 * 3] |= 0x80;
  }
};

// Every block belongs to one save: a candidate that names a block of an
// earlier save is no save, so the stray mark shows nothing and deleting its
// name can't cost the real save a block.
TEST(BackupScan, AFlippedMarkInASaveIsNoSaveOfItsOwn) {
  FlippedMark image;
  BackupMemory& memory = image.memory;
  ExpectOnlySave(memory, "REAL", 5, "GHOST");
  EXPECT_FALSE(memory.Delete("GHOST"));
  EXPECT_EQ(memory.Export("REAL")->data, image.data);

  // A save stored under the stray's name is a new save and takes free blocks.
  ASSERT_EQ(memory.Import(Save("GHOST", {1, 2}), true), vantor::bup::kImportStored);
  EXPECT_EQ(memory.Scan().at(1).blocks, std::vector<uint32_t>({5}));
  EXPECT_EQ(memory.Export("REAL")->data, image.data);

  // Replacing the real save clears its blocks, the stray mark with them.
  ASSERT_EQ(memory.Import(Save("REAL", {3}), true), vantor::bup::kImportReplaced);
  EXPECT_EQ(Block(memory, 3)[0], 0);
  ASSERT_EQ(memory.List().size(), 2u);
  EXPECT_EQ(memory.Export("REAL")->data, std::vector<uint8_t>({3}));
}

// Two lists that name the same block: the later save is not listed, and
// deleting the earlier one leaves the shared block to the other list.
TEST(BackupScan, ABlockListedByTwoSavesStaysWithTheLaterOne) {
  BackupMemory memory = Empty();
  ASSERT_EQ(memory.Import(Save("FIRST", Pattern(50, 1)), false), 0);  // blocks 2, 3
  ASSERT_EQ(memory.Import(Save("SECOND", Pattern(50, 2)), false), 0); // blocks 4, 5
  memory.image[64 * 4 + 35] = 3; // SECOND's list now names block 3
  const std::vector<uint8_t> shared(Block(memory, 3), Block(memory, 3) + 64);

  ExpectOnlySave(memory, "FIRST", 4, "SECOND");

  ASSERT_TRUE(memory.Delete("FIRST"));
  EXPECT_EQ(Block(memory, 2)[0], 0);
  EXPECT_EQ(std::vector<uint8_t>(Block(memory, 3), Block(memory, 3) + 64), shared);
  ASSERT_EQ(memory.Scan().size(), 1u);
  EXPECT_EQ(memory.Scan()[0].blocks, std::vector<uint32_t>({4, 3}));
}

// Every change reaches the file whole or not at all: a write that fails half
// way (here the file-size limit cuts it at 1,000 bytes, as a full disc
// would) leaves the earlier file in place, undoes the change in memory and
// is said once on standard error until a write works again.
TEST(BackupFileWrites, AFailedWriteChangesNothingAndIsSaidOnce) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("backup.bin");
  BackupMemory memory;
  ASSERT_TRUE(memory.Open(path, vantor::bup::kImageSize));
  ASSERT_EQ(memory.Import(Save("FIRST", Pattern(3000, 1)), false), 0);
  const std::vector<uint8_t> onDisk = ReadFile(path);
  ASSERT_EQ(onDisk, memory.image);

  std::string said;
  {
    testing_support::FileSizeLimit limit(1000);
    testing::internal::CaptureStderr();
    EXPECT_EQ(memory.Import(Save("SECOND", Pattern(3000, 2)), false), vantor::bup::kImportNotWritten);
    EXPECT_EQ(memory.Import(Save("FIRST", Pattern(10, 3)), true), vantor::bup::kImportNotWritten);
    EXPECT_FALSE(memory.Delete("FIRST"));
    EXPECT_FALSE(memory.Format());
    said = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(said, "backup: cannot write '" + path + "': " + std::strerror(EFBIG) + "\n");
  EXPECT_EQ(memory.image, onDisk);
  EXPECT_EQ(ReadFile(path), onDisk);
  EXPECT_EQ(Entries(folder), 1);

  // The next change that can be written brings the file up to date, and a
  // later failure is said again.
  ASSERT_TRUE(memory.Delete("FIRST"));
  EXPECT_EQ(ReadFile(path), memory.image);
  {
    testing_support::FileSizeLimit limit(1000);
    testing::internal::CaptureStderr();
    EXPECT_EQ(memory.Import(Save("THIRD", {1}), false), vantor::bup::kImportNotWritten);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  }
}

// An image in a folder that takes no new files can't be replaced safely,
// though the file itself may be written: that is said at Open already, not
// at the game's first save, and every save then fails without touching it.
TEST(BackupFileWrites, AFolderThatTakesNoFilesIsSaidAtOpen) {
  test_disc::TempFolder folder;
  chmod(folder.path.c_str(), 0755);
  const std::string locked = folder.File("locked");
  std::filesystem::create_directory(locked);
  const std::string path = locked + "/backup.bin";
  WriteFile(path, Formatted(32768));
  chmod(path.c_str(), 0666);
  chmod(locked.c_str(), 0555);

  const std::string problems = testing_support::RunAsPlainUser([&]() -> std::string {
    BackupMemory memory;
    testing::internal::CaptureStderr();
    const bool opened = memory.Open(path, vantor::bup::kImageSize);
    const std::string said = testing::internal::GetCapturedStderr();
    std::string result;
    if (!opened || !memory.IsHeaderValid())
      result += "the image was not opened; ";
    if (said.rfind("backup: cannot write '" + path + "': the file may be written but its folder", 0) != 0)
      result += "said: " + said;
    testing::internal::CaptureStderr();
    if (memory.Import(Save("GAME", {1}), false) != vantor::bup::kImportNotWritten)
      result += "a save was taken as written; ";
    if (!testing::internal::GetCapturedStderr().empty())
      result += "the failure was said twice; ";
    return result;
  });
  chmod(locked.c_str(), 0755);
  if (problems == testing_support::kNoPlainUser)
    GTEST_SKIP() << problems;
  EXPECT_EQ(problems, "");
  EXPECT_EQ(ReadFile(path), Formatted(32768));
}

// The game replaces a save by writing it under its name: the old save goes
// and the new one comes in one write of the file, so a crash can't end
// between a write without the old one and the write with the new one.
TEST(BackupFileWrites, ACrashWhileReplacingASaveKeepsASave) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("backup.bin");
  {
    BackupMemory memory;
    ASSERT_TRUE(memory.Open(path, vantor::bup::kImageSize));
    ASSERT_EQ(memory.Import(Save("GAME", Pattern(200, 1)), false), 0);
    ASSERT_EQ(memory.Import(Save("OTHER", Pattern(10, 2)), false), 0);
    const pid_t child = fork();
    if (child == 0) {
      g_renamesBeforeCrash = 2; // a second write of the file ends the process
      memory.Import(Save("GAME", Pattern(80, 4)), true);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the replacement wrote the file twice";
  }
  BackupMemory reopened;
  ASSERT_TRUE(reopened.Open(path, vantor::bup::kImageSize));
  const auto game = reopened.Export("GAME");
  ASSERT_TRUE(game.has_value()) << "neither the old nor the new save survived";
  EXPECT_EQ(game->data, Pattern(80, 4));
  EXPECT_EQ(reopened.Export("OTHER")->data, Pattern(10, 2));
}

TEST(BackupFileWrites, LinkAndPermissionsOfTheFileAreKept) {
  test_disc::TempFolder folder;
  const std::string real = folder.File("real.bin");
  const std::string link = folder.File("link.bin");
  WriteFile(real, Formatted(32768));
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, link);

  BackupMemory memory;
  memory.Open(link, vantor::bup::kImageSize);
  ASSERT_EQ(memory.Import(Save("LINKED", {4, 5, 6}), false), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(real), memory.image);
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
