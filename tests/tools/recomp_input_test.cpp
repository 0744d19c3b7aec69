// The translator's inputs and outputs: reading the decode table the game
// program writes, the block database lines, which blocks it translates,
// and the layout of the set units.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/temp_folder.h"
#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"
#include "tools/recomp/set_writer.h"

namespace {

using translator::DecodeTable;
using translator::GuestBlock;

// The table the game program wrote for the comparison test.
const DecodeTable& GameTable() {
  static const DecodeTable table = [] {
    DecodeTable t;
    std::string error;
    EXPECT_TRUE(translator::ReadDecodeTable(RECOMP_TEST_DECODE_TABLE, t, error)) << error;
    return t;
  }();
  return table;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecompDecodeTable, ReadsWhatTheGameProgramWrote) {
  const DecodeTable& table = GameTable();
  ASSERT_EQ(table.kinds.size(), 65536u);
  struct Case {
    uint16_t opcode;
    uint16_t kind;
    bool slotLegal;
    uint8_t cycles;
  } const cases[] = {
      {0x000B, 141, false, 2}, // RTS
      {0x0009, 0, true, 1},    // NOP
      {0x8B00, 129, false, 2}, // BF, taken or not
      {0xFFFF, 142, false, 1}, // undefined
      {0x4F26, 64, true, 1},   // LDS.L @R15+,PR
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opcode);
    EXPECT_EQ(table.kinds[c.opcode], c.kind);
    EXPECT_EQ(table.slotLegal[c.opcode], c.slotLegal);
    EXPECT_EQ(table.cycles[c.opcode], c.cycles);
  }
}

TEST(RecompDecodeTable, RejectsFilesThatAreNoDecodeTable) {
  const std::vector<uint8_t> good = FileBytes(RECOMP_TEST_DECODE_TABLE);
  ASSERT_EQ(good.size(), translator::kDecodeTableBytes);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"too long", longer});
  std::vector<uint8_t> badKind = good;
  badKind[2 * 0x1234] = 143;
  cases.push_back({"kind beyond the last", badKind});
  std::vector<uint8_t> badSlot = good;
  badSlot[131072 + 2 * 0x0009] = 7; // NOP's slot number must be 143
  cases.push_back({"slot number of another kind", badSlot});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeTable table;
    std::string error;
    EXPECT_FALSE(translator::ParseDecodeTable(c.bytes, table, error));
    EXPECT_FALSE(error.empty());
  }
  DecodeTable table;
  std::string error;
  EXPECT_FALSE(translator::ReadDecodeTable("/nonexistent/decode.bin", table, error));
  EXPECT_EQ(error, "cannot be opened");
}

TEST(RecompBlockList, ParsesDatabaseLines) {
  struct Case {
    const char* line;
    bool ok;
    uint32_t address;
    std::vector<uint8_t> code;
  } const cases[] = {
      {"06000000 000B0009", true, 0x06000000, {0x00, 0x0B, 0x00, 0x09}},
      {"0600ABCD e001000b0009", true, 0x0600ABCD, {0xE0, 0x01, 0x00, 0x0B, 0x00, 0x09}},
      {"06000000000B0009", false, 0, {}},
      {"06000000 000B009", false, 0, {}},
      {"06000000 000B00G9", false, 0, {}},
      {"06000000 ", false, 0, {}},
      {"0600000 000B0009", false, 0, {}},
      {"", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GuestBlock block;
    std::string error;
    EXPECT_EQ(translator::ParseBlockLine(c.line, block, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(block.address, c.address);
      EXPECT_EQ(block.code, c.code);
    }
  }
}

GuestBlock Block(uint32_t address, std::vector<uint16_t> opcodes) {
  GuestBlock block;
  block.address = address;
  for (uint16_t op : opcodes) {
    block.code.push_back(static_cast<uint8_t>(op >> 8));
    block.code.push_back(static_cast<uint8_t>(op));
  }
  return block;
}

TEST(RecompBlockList, TranslatesOnlyBlocksOfTheTranslatedForm) {
  struct Case {
    const char* what;
    GuestBlock block;
    bool translated;
  };
  const std::vector<uint16_t> nops48(48, 0x0009);
  std::vector<uint16_t> nops49(49, 0x0009);
  const Case cases[] = {
      {"rts, nop", Block(0x06004000, {0x000B, 0x0009}), true},
      {"48 instructions", Block(0x06004000, nops48), true},
      {"bt/s with its slot, then rts", Block(0x06004000, {0x8D01, 0x0009, 0x000B, 0x0009}), true},
      {"bt/s as the last instruction", Block(0x06004000, {0x0009, 0x8D01}), false},
      {"49 instructions", Block(0x06004000, nops49), false},
      {"one instruction", Block(0x06004000, {0x0009}), false},
      {"rts without its slot", Block(0x06004000, {0x0009, 0x000B}), false},
      {"code after rts and its slot", Block(0x06004000, {0x000B, 0x0009, 0x0009}), false},
      {"branch in a slot", Block(0x06004000, {0x000B, 0x8B00}), false},
      {"sleep", Block(0x06004000, {0x001B, 0x000B, 0x0009}), false},
      {"trapa", Block(0x06004000, {0xC320, 0x000B, 0x0009}), false},
      {"clrt runs only interpreted", Block(0x06004000, {0x0008, 0x000B, 0x0009}), false},
      {"mac.l runs only interpreted", Block(0x06004000, {0x012F, 0x000B, 0x0009}), false},
      {"low work RAM", Block(0x00204000, {0x000B, 0x0009}), false},
      {"odd address", Block(0x06004001, {0x000B, 0x0009}), false},
      {"high work RAM mirror", Block(0x26004000, {0x000B, 0x0009}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(translator::CheckBlock(GameTable(), c.block).empty(), c.translated);
  }
}

TEST(RecompBlockList, ReadsTheDatabaseInTableOrder) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("blocks.txt");
  std::ofstream(path) << "# vantor block database: address, code bytes\n"
                         "06004010 000B0009\n"
                         "06004000 E002000B0009\n"
                         "06004000 E001000B0009\r\n"
                         "06004000 E001000B0009\n"
                         "nonsense\n"
                         "\n"
                         "00000400 000B0009\n"
                         "06004000 E001000B00090009\n"
                         "0600400C E00100090009000B0009\n";
  std::vector<GuestBlock> blocks;
  ASSERT_TRUE(translator::ReadBlockList(path, GameTable(), blocks));
  // The version that is a prefix comes before the longer one; the ROM
  // block, the line with code after the slot and the nonsense are left out.
  const std::vector<GuestBlock> expected = {
      Block(0x06004000, {0xE001, 0x000B, 0x0009}),
      Block(0x06004000, {0xE002, 0x000B, 0x0009}),
      Block(0x0600400C, {0xE001, 0x0009, 0x0009, 0x000B, 0x0009}),
      Block(0x06004010, {0x000B, 0x0009}),
  };
  ASSERT_EQ(blocks.size(), expected.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].address, expected[i].address) << i;
    EXPECT_EQ(blocks[i].code, expected[i].code) << i;
  }
  EXPECT_FALSE(translator::ReadBlockList(folder.File("missing.txt"), GameTable(), blocks));
}

TEST(RecompSets, CutsSetsOf400AndRemovesStaleUnits) {
  test_disc::TempFolder folder;
  std::ofstream(folder.File("blocks_005.cpp")) << "stale";
  std::ofstream(folder.File("notes.txt")) << "kept";
  std::vector<GuestBlock> blocks;
  for (uint32_t i = 0; i < 401; ++i)
    blocks.push_back(Block(0x06004000 + 4 * i, {0x000B, 0x0009}));
  size_t sets = 0, functions = 0;
  std::string error;
  ASSERT_TRUE(translator::WriteSets(GameTable(), blocks, folder.path, sets, functions, error)) << error;
  EXPECT_EQ(sets, 2u);
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::exists(folder.File("blocks_000.cpp")));
  EXPECT_TRUE(fs::exists(folder.File("blocks_001.cpp")));
  EXPECT_FALSE(fs::exists(folder.File("blocks_005.cpp")));
  EXPECT_TRUE(fs::exists(folder.File("notes.txt")));

  std::ifstream in(folder.File("blocks_001.cpp"));
  const std::string second((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Record indices start again in every set.
  EXPECT_NE(second.find("struct BlockSet<1>"), std::string::npos);
  EXPECT_NE(second.find("static void n06004640_0("), std::string::npos);
  EXPECT_NE(second.find("{0x06004640, 2, code_b06004640_0, nullptr, BlockSet<1>::n06004640_0},"), std::string::npos);
  EXPECT_NE(second.find("g_blocks_1_count = 1;"), std::string::npos);
  EXPECT_NE(second.find("g_functions_1_count = 0;"), std::string::npos);
}

} // namespace
