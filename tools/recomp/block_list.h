#pragma once
// The blocks to translate, read from the game program's block database.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/recomp/decode_table.h"

namespace translator {

// One guest block: its address and the guest bytes it was recorded with.
struct GuestBlock {
  uint32_t address = 0;
  std::vector<uint8_t> code; // big-endian opcodes
  uint32_t InstructionCount() const { return static_cast<uint32_t>(code.size() / 2); }
  uint16_t Opcode(uint32_t index) const { return static_cast<uint16_t>(code[2 * index] << 8 | code[2 * index + 1]); }
};

// block_list.cpp
// One line of the database: "%08X " then upper- or lower-case hex bytes.
// False with the reason when the line is not of that form.
bool ParseBlockLine(const std::string& line, GuestBlock& block, std::string& error);
// Why the block cannot be translated as it stands (empty when it can): its
// length, where it lies, a stop or a delayed branch that the block rules
// would not let into a block, or a kind without a translation.
std::string CheckBlock(const DecodeTable& table, const GuestBlock& block);
// Reads the database; comment and empty lines are skipped, every other line
// that is no block or cannot be translated is named on standard error and
// left out. Duplicates collapse. The result is in table order: by address,
// then by guest bytes. False when the file cannot be read.
bool ReadBlockList(const std::string& path, const DecodeTable& table, std::vector<GuestBlock>& blocks);
// Table order of two blocks.
bool BlockBefore(const GuestBlock& a, const GuestBlock& b);

} // namespace translator
