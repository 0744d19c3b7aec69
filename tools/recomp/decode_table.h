#pragma once
// The game program's decode table as the translator reads it: the
// instruction kind and the cycle count of every opcode. What each kind does
// comes from the kind rows the game program was built with
// (machine/sh2_decode.h); a file that disagrees with them is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/sh2_decode.h"
#include "runtime/decode_table.h"

namespace translator {

using vantor::machine::Op;

struct DecodeTable {
  std::vector<Op> kinds;       // 65,536 instruction kinds
  std::vector<uint8_t> cycles; // 65,536 cycle counts
};

// decode_table.cpp
// Reads the file; false with a one-line reason when it is missing, has the
// wrong size, holds a kind or slot number that no decode table has, or
// gives an opcode another kind or cycle count than the kind rows do.
bool ReadDecodeTable(const std::string& path, DecodeTable& table, std::string& error);
// The same checks on the file's bytes.
bool ParseDecodeTable(const std::vector<uint8_t>& bytes, DecodeTable& table, std::string& error);

} // namespace translator
