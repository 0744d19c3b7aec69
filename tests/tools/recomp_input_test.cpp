// The translator's inputs and outputs: reading the decode table the game
// program writes, the block database lines, which blocks it translates,
// how it groups them into functions, and the layout of the set units.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/temp_folder.h"
#include "tools/recomp/block_list.h"
#include "tools/recomp/decode_table.h"
#include "tools/recomp/function_former.h"
#include "tools/recomp/set_writer.h"

namespace {

using translator::DecodeTable;
using translator::GuestBlock;
using vantor::machine::Op;

// The table the game program wrote for the comparison test.
const DecodeTable& GameTable() {
  // Runs on the first call and keeps the table for the tests that follow. ASSERT_TRUE would not
  // compile in a lambda that returns a value, so a failed read is recorded against the test that
  // called first, and that test goes on with whatever t then holds.
  static const DecodeTable table = [] {
    DecodeTable t;
    std::string error;
    EXPECT_TRUE(translator::ReadDecodeTable(RECOMP_TEST_DECODE_TABLE, t, error)) << error;
    return t;
  }();
  return table;
}

// A file that cannot be opened gives an empty vector rather than an error, so callers check the
// size. Binary mode keeps the bytes as they are on platforms that translate line ends.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecompDecodeTable, ReadsWhatTheGameProgramWrote) {
  const DecodeTable& table = GameTable();
  // One entry for each 16-bit opcode. This stops the test on a mismatch, because the lookups below
  // index with opcodes up to 0xFFFF.
  ASSERT_EQ(table.kinds.size(), 65536u);
  struct Case {
    uint16_t opcode;
    Op kind;
    uint8_t cycles;
  } const cases[] = {
      {0x000B, Op::RTS, 2},
      {0x0009, Op::NOP, 1},
      {0x8B00, Op::BF_disp, 2}, // taken or not
      {0xFFFF, Op::ILLEGAL, 1},
      {0x4F26, Op::LDS_L_AtRmInc_PR, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opcode);
    EXPECT_EQ(table.kinds[c.opcode], c.kind);
    EXPECT_EQ(table.cycles[c.opcode], c.cycles);
  }
}

TEST(RecompDecodeTable, RejectsFilesThatAreNoDecodeTable) {
  // The cases below, apart from the empty one, are copies of this accepted file with one
  // deliberate change, so a rejection can be traced to that change.
  const std::vector<uint8_t> good = FileBytes(RECOMP_TEST_DECODE_TABLE);
  // Must hold before the cases are built: they write at fixed offsets and take end() - 1, which an
  // empty file would not allow.
  ASSERT_EQ(good.size(), vantor::kDecodeTableSize);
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
  // Kind entries are two bytes wide, so opcode 0x1234 lies 0x2468 bytes into the kinds. The count
  // of kinds is itself the first number that is no kind.
  badKind[vantor::kDecodeKindsOffset + 2 * 0x1234] = vantor::machine::kOpKindCount;
  cases.push_back({"kind beyond the last", badKind});
  std::vector<uint8_t> badSlot = good;
  badSlot[vantor::kDecodeSlotOffset + 2 * 0x0009] = 7; // NOP's slot number must be 143
  cases.push_back({"slot number of another kind", badSlot});
  // Well-formed, but from kind rows other than the translator's own.
  std::vector<uint8_t> otherKind = good;
  // Kind and slot number are changed together so that they still agree with each other. What is
  // left to object to is that opcode 0x0009 is NOP, not CLRT.
  otherKind[vantor::kDecodeKindsOffset + 2 * 0x0009] = Op::CLRT;
  otherKind[vantor::kDecodeSlotOffset + 2 * 0x0009] = vantor::DecodeSlotNumber(Op::CLRT);
  cases.push_back({"another kind for an opcode", otherKind});
  std::vector<uint8_t> otherCycles = good;
  // Cycle counts take one byte per opcode, so the index is not doubled here. The table holds 2 for
  // RTS, as the test above checks.
  otherCycles[vantor::kDecodeCyclesOffset + 0x000B] = 3; // RTS
  cases.push_back({"another cycle count", otherCycles});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeTable table;
    std::string error;
    EXPECT_FALSE(translator::ParseDecodeTable(c.bytes, table, error));
    EXPECT_FALSE(error.empty());
  }
  DecodeTable table;
  std::string error;
  // The failure to open is reported through the same error string as a malformed file, here with
  // its exact text.
  EXPECT_FALSE(translator::ReadDecodeTable("/nonexistent/decode.bin", table, error));
  EXPECT_EQ(error, "cannot be opened");
}

// A line is eight hex digits, one space, then whole bytes as digit pairs, with upper and lower
// case both accepted. The refused lines lack the space, end in half a byte, hold a non-hex digit,
// have no code, have a seven-digit address or are empty.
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
    // For refused lines just the result is checked; the test makes no demand on what the parser
    // leaves in the block.
    if (c.ok) {
      EXPECT_EQ(block.address, c.address);
      EXPECT_EQ(block.code, c.code);
    }
  }
}

// Builds a block from 16-bit opcodes without checking them, so tests can also make blocks the
// translator must refuse.
GuestBlock Block(uint32_t address, std::vector<uint16_t> opcodes) {
  GuestBlock block;
  block.address = address;
  for (uint16_t op : opcodes) {
    // The high byte goes first, as the SH-2 stores instructions: 0x000B becomes 00 0B, the same
    // order as in the database lines.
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
  // 48 instructions is the longest block accepted; the vector below is one longer and must be
  // refused.
  const std::vector<uint16_t> nops48(48, 0x0009);
  std::vector<uint16_t> nops49(49, 0x0009);
  // The address cases turn on where the code ends, not just where it starts. Two instructions at
  // 0x060FFFFC end exactly at 0x06100000 and pass; the same two at 0x060FFFFE end at 0x06100002
  // and do not. The mirror at 0x26004000 is refused although the same code at 0x06004000 is
  // accepted.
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
      {"clrt", Block(0x06004000, {0x0008, 0x000B, 0x0009}), true},
      {"mac.l", Block(0x06004000, {0x012F, 0x000B, 0x0009}), true},
      {"ldc to gbr in the slot of a jump", Block(0x06004000, {0x442B, 0x401E}), true},
      {"rte", Block(0x06004000, {0x0009, 0x002B, 0x0009}), true},
      {"rte in a slot", Block(0x06004000, {0x000B, 0x002B}), false},
      {"trapa in a slot", Block(0x06004000, {0x000B, 0xC320}), false},
      {"sleep in a slot", Block(0x06004000, {0x000B, 0x001B}), false},
      {"low work RAM", Block(0x00204000, {0x000B, 0x0009}), false},
      {"odd address", Block(0x06004001, {0x000B, 0x0009}), false},
      {"high work RAM mirror", Block(0x26004000, {0x000B, 0x0009}), false},
      {"the last instructions of high work RAM", Block(0x060FFFFC, {0x000B, 0x0009}), true},
      {"past the end of high work RAM", Block(0x060FFFFE, {0x000B, 0x0009}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // CheckBlock answers with the reason for leaving a block out, so an empty answer means the
    // block is translated.
    EXPECT_EQ(translator::CheckBlock(GameTable(), c.block).empty(), c.translated);
  }
}

TEST(RecompBlockList, ReadsTheDatabaseInTableOrder) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("blocks.txt");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before ReadBlockList opens it. The E001 block at 06004000 appears twice, once with a carriage
  // return, and must come out as one block.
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
  // Lines that are malformed or hold an untranslatable block are skipped and do not make the read
  // fail. The result is ordered by address, then by code. The block at 0600400C is ten bytes long
  // and runs over 06004010, yet both are kept.
  ASSERT_TRUE(translator::ReadBlockList(path, GameTable(), blocks));
  // The version that is a prefix comes before the longer one; the ROM
  // block, the line with code after the slot and the nonsense are left out.
  const std::vector<GuestBlock> expected = {
      Block(0x06004000, {0xE001, 0x000B, 0x0009}),
      Block(0x06004000, {0xE002, 0x000B, 0x0009}),
      Block(0x0600400C, {0xE001, 0x0009, 0x0009, 0x000B, 0x0009}),
      Block(0x06004010, {0x000B, 0x0009}),
  };
  // The loop below indexes both vectors by the same i, so a difference in length has to end the
  // test here.
  ASSERT_EQ(blocks.size(), expected.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].address, expected[i].address) << i;
    EXPECT_EQ(blocks[i].code, expected[i].code) << i;
  }
  EXPECT_FALSE(translator::ReadBlockList(folder.File("missing.txt"), GameTable(), blocks));
}

TEST(RecompSets, CutsSetsOf400AndRemovesStaleUnits) {
  test_disc::TempFolder folder;
  // Two sets will be written, numbered 0 and 1, so a unit numbered 5 can only be a leftover. The
  // text file beside it checks that other files in the folder are not touched.
  std::ofstream(folder.File("blocks_005.cpp")) << "stale";
  std::ofstream(folder.File("notes.txt")) << "kept";
  std::vector<GuestBlock> blocks;
  // One block more than a set holds. The blocks are four bytes each and lie back to back, so the
  // last starts at 0x06004000 + 4 * 400 = 0x06004640 and is alone in set 1.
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
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string second((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Record indices start again in every set.
  EXPECT_NE(second.find("struct BlockSet<1>"), std::string::npos);
  EXPECT_NE(second.find("static void n06004640_0("), std::string::npos);
  EXPECT_NE(second.find("{0x06004640, 2, code_b06004640_0, nullptr, BlockSet<1>::n06004640_0},"), std::string::npos);
  EXPECT_NE(second.find("g_blocks_1_count = 1;"), std::string::npos);
  // RTS has no known successor, so none of these blocks reaches another and no function is formed.
  EXPECT_NE(second.find("g_functions_1_count = 0;"), std::string::npos);
}

// A block that reaches the emitter with an instruction it has no statement
// for stops the translator, naming the block and the instruction, instead of
// leaving a hole in the translated code.
TEST(RecompSets, AnInstructionWithoutATranslationIsAnInternalError) {
  test_disc::TempFolder folder;
  // CheckBlock would refuse the second block because of its SLEEP, so the list is handed to
  // WriteSets directly. The first block is translatable, which shows that the message names the
  // right one.
  const std::vector<GuestBlock> blocks = {Block(0x06004000, {0x000B, 0x0009}),
                                          Block(0x06004010, {0x0009, 0x001B, 0x000B, 0x0009})};
  size_t sets = 0, functions = 0;
  std::string error;
  EXPECT_FALSE(translator::WriteSets(GameTable(), blocks, folder.path, sets, functions, error));
  // Instructions are counted from 0: the NOP is 0 and the SLEEP, two bytes further on, is 1.
  EXPECT_EQ(error, "internal error: block 06004010: instruction 1, 001B (SLEEP), has no translation");
}

// Opcodes placed at an address: branches get the displacement to their
// target.
constexpr uint16_t kNop = 0x0009, kRts = 0x000B, kJsrR1 = 0x410B, kJmpR1 = 0x412B, kBrafR1 = 0x0123;
// The target is an absolute address. At() turns it into a displacement and ignores it for opcodes
// outside the two branch groups it tests for.
struct Insn {
  uint16_t op;
  uint32_t target = 0; // for the branch forms below
};
// These helpers leave the displacement bits zero, because the branch's own address is not known
// until At() places it.
Insn Bt(uint32_t target) { return {0x8900, target}; }
Insn Bf(uint32_t target) { return {0x8B00, target}; }
Insn Bts(uint32_t target) { return {0x8D00, target}; }
Insn Bfs(uint32_t target) { return {0x8F00, target}; }
Insn Bra(uint32_t target) { return {0xA000, target}; }
Insn Bsr(uint32_t target) { return {0xB000, target}; }

// Places the instructions one after another from the address and fills in the displacements. An
// out-of-reach target is recorded as a test failure, but the block is still built, with the
// displacement cut to its field.
GuestBlock At(uint32_t address, std::vector<Insn> insns) {
  std::vector<uint16_t> opcodes;
  for (size_t i = 0; i < insns.size(); ++i) {
    uint16_t op = insns[i].op;
    // SH-2 displacements count instructions from the branch's address plus 4. A BT at 0x06004000
    // to 0x06004100 gives (0x100 - 0 - 4) / 2 = 126, so the opcode is 0x897E. For a target below
    // the block the unsigned difference wraps, and the cast makes it negative again.
    const int32_t disp = (static_cast<int32_t>(insns[i].target - address) - static_cast<int32_t>(2 * i) - 4) / 2;
    // This matches the whole 0x8xxx group, not just the conditional branches, so other
    // instructions of that group, such as CMP/EQ with an immediate, must not be passed to At().
    if ((op & 0xF000) == 0x8000) {
      EXPECT_TRUE(disp >= -128 && disp < 128) << "conditional branch out of reach";
      op = static_cast<uint16_t>(op | (disp & 0xFF));
    } else if ((op & 0xE000) == 0xA000) {
      // Twelve signed bits, shared by BRA (0xAxxx) and BSR (0xBxxx), which the mask above lets
      // through together. The reach is 4092 bytes back to 4098 bytes forward from the branch.
      EXPECT_TRUE(disp >= -2048 && disp < 2048) << "BRA or BSR out of reach";
      op = static_cast<uint16_t>(op | (disp & 0xFFF));
    }
    opcodes.push_back(op);
  }
  return Block(address, opcodes);
}

GuestBlock Nops(uint32_t address, size_t count, std::vector<Insn> tail = {}) {
  std::vector<Insn> insns(count, Insn{kNop});
  // The tail is joined before At() runs, so branches in it get displacements that count the NOPs
  // in front of them.
  insns.insert(insns.end(), tail.begin(), tail.end());
  return At(address, insns);
}

TEST(RecompFunctions, SuccessorsInInstructionOrder) {
  constexpr uint32_t kA = 0x06004000;
  struct Case {
    const char* what;
    GuestBlock block;
    std::vector<uint32_t> successors;
  };
  // Fall-through and return addresses are the block's address plus two bytes per instruction: a
  // call and its slot after one NOP make three instructions, so execution returns to kA + 6, and
  // 48 instructions run on to kA + 96. A block that branches to itself lists its own address.
  const Case cases[] = {
      {"branch targets, then the fall-through", At(kA, {Bt(0x06004100), Bf(0x06003F80), Bts(0x06004020), {kNop},
                                                        Bfs(kA), {kNop}}),
       {0x06004100, 0x06003F80, 0x06004020, kA, kA + 12}},
      {"BRA target, nothing after it", At(kA, {{kNop}, Bra(0x06004800), {kNop}}), {0x06004800}},
      {"BSR: the return address, not the callee", At(kA, {{kNop}, Bsr(0x06005000), {kNop}}), {kA + 6}},
      {"JSR: the return address", At(kA, {Bt(kA), {kJsrR1}, {kNop}}), {kA, kA + 6}},
      {"JMP, RTS and BRAF lead nowhere known", At(kA, {Bt(0x06004040), {kJmpR1}, {kNop}}), {0x06004040}},
      {"RTS", At(kA, {{kRts}, {kNop}}), {}},
      {"BRAF", At(kA, {{kBrafR1}, {kNop}}), {}},
      {"48 instructions run on", Nops(kA, 48), {kA + 96}},
      {"a 48th BT runs on too", Nops(kA, 47, {Bt(kA)}), {kA, kA + 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Makes sure the hand-built block is one the translator accepts, so that the successors are
    // tested on a valid block.
    ASSERT_TRUE(translator::CheckBlock(GameTable(), c.block).empty());
    EXPECT_EQ(translator::Successors(GameTable(), c.block), c.successors);
  }
}

// The functions as lists of block addresses, the entry first.
std::vector<std::vector<uint32_t>> Functions(std::vector<GuestBlock> blocks) {
  // Sorts its own copy, so the cases may list blocks in any order. The indices FormFunctions
  // returns refer to this sorted vector, which must stay unchanged until they are turned into
  // addresses below.
  std::sort(blocks.begin(), blocks.end(), translator::BlockBefore);
  std::vector<std::vector<uint32_t>> result;
  for (const translator::GuestFunction& function : translator::FormFunctions(GameTable(), blocks)) {
    result.emplace_back();
    for (size_t index : function.blocks)
      result.back().push_back(blocks[index].address);
  }
  return result;
}

TEST(RecompFunctions, GroupsBlocksByTheGroupingRules) {
  struct Case {
    const char* what;
    std::vector<GuestBlock> blocks;
    std::vector<std::vector<uint32_t>> functions;
  };
  // An empty expected list means that no function is formed. In the long-block case the JSR
  // returns to 0x06004004, and the 48 NOPs there run on to 0x06004064. In the last case nothing
  // lies at the caller's return address, 0x06004004, so the caller stays alone; the called block
  // is an entry although the loop's BRA also reaches it.
  const Case cases[] = {
      {"an entry and the block its BT reaches",
       {At(0x06004000, {Bt(0x06004100), {kRts}, {kNop}}), At(0x06004100, {{kNop}, {kRts}, {kNop}})},
       {{0x06004000, 0x06004100}}},
      {"blocks below the entry come first, by address",
       {At(0x06004100, {Bt(0x06004180), Bf(0x06004080), Bt(0x060040C0), {kRts}, {kNop}}),
        At(0x06004180, {{kRts}, {kNop}}), At(0x06004080, {{kRts}, {kNop}}), At(0x060040C0, {{kRts}, {kNop}})},
       {{0x06004100, 0x06004080, 0x060040C0, 0x06004180}}},
      {"a reached block with two versions joins nothing",
       {At(0x06004000, {Bt(0x06004100), {kRts}, {kNop}}), At(0x06004100, {{kNop}, {kRts}, {kNop}}),
        At(0x06004100, {{kRts}, {kNop}})},
       {}},
      {"an address with two versions is no entry",
       {At(0x06004000, {Bt(0x06004100), {kRts}, {kNop}}), At(0x06004000, {Bf(0x06004100), {kRts}, {kNop}}),
        At(0x06004100, {{kRts}, {kNop}})},
       {}},
      {"an entry alone makes no function", {At(0x06004000, {{kRts}, {kNop}})}, {}},
      {"the block after a call and a long block's next block join",
       {At(0x06004000, {{kJsrR1}, {kNop}}), Nops(0x06004004, 48), At(0x06004064, {{kRts}, {kNop}})},
       {{0x06004000, 0x06004004, 0x06004064}}},
      {"a loop back to the entry does not make it a reached block",
       {At(0x06004000, {Bt(0x06004000), Bt(0x06004010), {kRts}, {kNop}}), At(0x06004010, {{kRts}, {kNop}})},
       {{0x06004000, 0x06004010}}},
      {"a block two entries reach goes to the lower one",
       {At(0x06004200, {Bra(0x06004400), {kNop}}), At(0x06004000, {Bra(0x06004400), {kNop}}),
        At(0x06004400, {{kRts}, {kNop}})},
       {{0x06004000, 0x06004400}}},
      // C is called and reached: an entry, but after the entries nothing
      // reaches, so R1 gets T although C lies lower; R2 does not take C.
      {"entries nothing reaches gather first",
       {At(0x06004000, {Bt(0x06004080), Bsr(0x06003FC0), {kNop}}), At(0x06004200, {Bra(0x06003FC0), {kNop}}),
        At(0x06003FC0, {Bt(0x06004080), {kRts}, {kNop}}), At(0x06004080, {{kRts}, {kNop}})},
       {{0x06004000, 0x06004080}}},
      {"a called block that a later block reaches is its own entry",
       {At(0x06004000, {Bsr(0x06003800), {kNop}}), At(0x06003800, {Bt(0x06003880), {kRts}, {kNop}}),
        At(0x06003880, {Bra(0x06003800), {kNop}})},
       {{0x06003800, 0x06003880}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Functions(c.blocks), c.functions);
  }
}

// E reaches X by its BT and Y as the JSR's return address; Y starts a long
// chain. Depth first, Y's chain fills the function before X's successor.
TEST(RecompFunctions, GathersDepthFirstUpTo64Blocks) {
  // kY is kEntry + 6, just after the BT, the JSR and its slot. X and X1 lie below the entry.
  constexpr uint32_t kEntry = 0x06004000, kY = 0x06004006, kX = 0x06003F80, kX1 = 0x06003F90;
  std::vector<GuestBlock> blocks = {At(kEntry, {Bt(kX), {kJsrR1}, {kNop}}), At(kX, {Bra(kX1), {kNop}}),
                                    At(kX1, {{kRts}, {kNop}})};
  constexpr uint32_t kChain = 70;
  // Each link is a four-byte BRA block that jumps 16 bytes ahead; the gaps keep the links from
  // touching. With the closing RTS the chain has 71 blocks, more than one function can hold.
  for (uint32_t j = 0; j < kChain; ++j)
    blocks.push_back(At(kY + 16 * j, {Bra(kY + 16 * (j + 1)), {kNop}}));
  blocks.push_back(At(kY + 16 * kChain, {{kRts}, {kNop}}));
  const auto functions = Functions(blocks);
  // The chain blocks beyond the limit are reached by a branch and are not called, so they do not
  // become entries of a second function.
  ASSERT_EQ(functions.size(), 1u);
  const std::vector<uint32_t>& function = functions[0];
  ASSERT_EQ(function.size(), translator::kMaxFunctionBlocks);
  EXPECT_EQ(function[0], kEntry);
  auto holds = [&](uint32_t address) { return std::find(function.begin(), function.end(), address) != function.end(); };
  // X joins as a direct successor of the entry, but by the time its own successor X1 would be
  // gathered the chain has used up the room.
  EXPECT_TRUE(holds(kX));
  EXPECT_FALSE(holds(kX1));
  EXPECT_TRUE(holds(kY + 16 * 61)); // E, X and 62 chain blocks
  EXPECT_FALSE(holds(kY + 16 * 62));
  // The entry stands first whatever its address, so the order is checked from the second element
  // on; X, below the entry, belongs there.
  EXPECT_TRUE(std::is_sorted(function.begin() + 1, function.end()));
}

TEST(RecompSets, FunctionsLieInTheSetOfTheirEntry) {
  test_disc::TempFolder folder;
  // 401 records; the last one, in set 1, branches to the one before it in
  // set 0.
  std::vector<GuestBlock> blocks;
  for (uint32_t i = 0; i < 400; ++i)
    blocks.push_back(Block(0x06004000 + 4 * i, {kRts, kNop}));
  // The branch target 0x0600463C is 0x06004000 + 4 * 399, the last block of set 0.
  blocks.push_back(At(0x06004640, {Bt(0x0600463C), {kRts}, {kNop}}));
  size_t sets = 0, functions = 0;
  std::string error;
  ASSERT_TRUE(translator::WriteSets(GameTable(), blocks, folder.path, sets, functions, error)) << error;
  EXPECT_EQ(sets, 2u);
  EXPECT_EQ(functions, 1u);
  auto read = [&](const char* name) {
    std::ifstream in(folder.File(name));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string first = read("blocks_000.cpp"), second = read("blocks_001.cpp");
  // The joined block lies in set 0, but the function is counted where its entry is, so set 0 has
  // none.
  EXPECT_NE(first.find("g_functions_0_count = 0;"), std::string::npos);
  // Offsets are in bytes from the entry: 0x0600463C - 0x06004640 = -4. The entry's row is {0, 6},
  // three instructions, and points at code_b06004640_0; the other block's row is {-4, 4}, and its
  // bytes are written out in this unit as fcode_b06004640_0_1.
  for (const char* text : {
           "static void f06004640_0(machine::SH2& cpu, uint64_t cycleLimit, uint32_t startIndex) {",
           "static constexpr int32_t kBlockAt[] = {0, -4};",
           "const uint8_t fcode_b06004640_0_1[] = {0x00, 0x0B, 0x00, 0x09};",
           "const FunctionBlock fblocks_b06004640_0[] = {\n    {0, 6, code_b06004640_0},\n    {-4, 4, "
           "fcode_b06004640_0_1},\n};",
           "{0x06004640, BlockSet<1>::f06004640_0, fblocks_b06004640_0, 2},",
           "g_functions_1_count = 1;",
       })
    EXPECT_NE(second.find(text), std::string::npos) << text;
}

} // namespace
