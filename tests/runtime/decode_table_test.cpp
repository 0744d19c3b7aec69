// The decode-table file written for the translator, read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "machine/sh2_decode.h"
#include "runtime/decode_table.h"
#include "runtime/recomp.h"
#include "support/file_size_limit.h"
#include "tools/temp_folder.h"

namespace {

using vantor::machine::g_opCycles;
using vantor::machine::g_opKinds;

// The file's bytes with lookups by opcode. Kinds and slots are two bytes per opcode, hence the
// doubled index, while cycles take one. The lookups check no bounds, so a test must assert the
// file's size before using them.
struct DecodeFile {
  std::vector<uint8_t> bytes;
  // Low byte first: bytes 1C 01 read as 0x011C, which is 284.
  uint16_t Little16(size_t at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
  uint16_t Kind(uint16_t opcode) const { return Little16(vantor::kDecodeKindsOffset + 2 * opcode); }
  uint16_t Slot(uint16_t opcode) const { return Little16(vantor::kDecodeSlotOffset + 2 * opcode); }
  uint8_t Cycles(uint16_t opcode) const { return bytes[vantor::kDecodeCyclesOffset + opcode]; }
};

// A failed dump is recorded but does not stop the test. If the file cannot be opened, the stream
// yields nothing and the result is empty, which the callers' size assertion then catches.
DecodeFile Dump(const std::string& path) {
  EXPECT_TRUE(vantor::DumpDecodeTable(path));
  std::ifstream in(path, std::ios::binary);
  return {std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
}

TEST(DecodeTable, KnownOpcodes) {
  test_disc::TempFolder folder;
  const DecodeFile file = Dump(folder.File("decode.bin"));
  ASSERT_EQ(file.bytes.size(), vantor::kDecodeTableSize);
  // The numbers are the file's: kind, then slot number.
  struct {
    uint16_t opcode;
    uint16_t kind, slot;
    uint8_t cycles;
  } const cases[] = {
      {0x000B, 141, 284, 2}, // RTS
      {0x0009, 0, 143, 1},   // NOP
      {0x001B, 1, 144, 1},   // SLEEP
      {0xE07F, 33, 176, 1},  // MOV #imm,Rn
      {0x8BFE, 129, 284, 2}, // BF
      {0xA000, 133, 284, 2}, // BRA
      {0x002B, 140, 284, 4}, // RTE
      {0xC301, 139, 284, 1}, // TRAPA
      {0xFFFF, 142, 284, 1}, // undefined
      {0x4F26, 64, 207, 1},  // LDS.L @R15+,PR
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file.Kind(c.opcode), c.kind) << std::hex << c.opcode;
    EXPECT_EQ(file.Slot(c.opcode), c.slot) << std::hex << c.opcode;
    EXPECT_EQ(file.Cycles(c.opcode), c.cycles) << std::hex << c.opcode;
  }
}

// The translator must see the interpreter's own decoding for every opcode.
TEST(DecodeTable, AgreesWithTheInterpreterEverywhere) {
  test_disc::TempFolder folder;
  const DecodeFile file = Dump(folder.File("decode.bin"));
  ASSERT_EQ(file.bytes.size(), vantor::kDecodeTableSize);
  int mismatches = 0;
  // The counter is wider than an opcode because a 16-bit one would wrap to 0 after 0xFFFF and
  // never end the loop.
  for (uint32_t opcode = 0; opcode < 65536; ++opcode) {
    const auto op = static_cast<uint16_t>(opcode);
    const uint16_t kind = file.Kind(op);
    const bool noSlot = kind >= vantor::machine::BF_disp;
    // Kinds below BF_disp have a slot of kind + 143, so kind 33 gives 176. All later kinds share
    // 284.
    const uint16_t slot = noSlot ? 284 : static_cast<uint16_t>(kind + 143);
    // Disagreements are counted, so a table that is wrong throughout gives one failure instead of
    // thousands.
    if (kind != g_opKinds[op] || file.Slot(op) != slot || file.Cycles(op) != g_opCycles[op])
      ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(DecodeTable, FailsWithoutWritingWhereItCannot) {
  test_disc::TempFolder folder;
  const std::string missing = folder.File("no/such/folder/decode.bin");
  EXPECT_FALSE(vantor::DumpDecodeTable(missing));
  EXPECT_FALSE(std::filesystem::exists(missing));
  // A full disc is a failure too, not a short file reported as written.
  testing_support::FileSizeLimit limit(4096);
  // At five bytes per opcode the table is far larger than the limit, so the write must break off
  // partway.
  EXPECT_FALSE(vantor::DumpDecodeTable(folder.File("short.bin")));
}

} // namespace
