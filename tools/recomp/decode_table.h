#pragma once
// The game program's decode table as the translator reads it: per opcode
// the instruction kind, whether it may stand in a delay slot, and its
// cycle count.

#include <cstdint>
#include <string>
#include <vector>

namespace translator {

// The instruction kinds the translator treats apart (numbering of the
// game program's decode table).
enum Kind : uint16_t {
  kNop = 0,
  kSleep = 1,
  kLdcSr = 48,
  kBf = 129,
  kBfs = 130,
  kBt = 131,
  kBts = 132,
  kBra = 133,
  kBraf = 134,
  kBsr = 135,
  kBsrf = 136,
  kJmp = 137,
  kJsr = 138,
  kTrapa = 139,
  kRte = 140,
  kRts = 141,
  kIllegal = 142,
};

constexpr size_t kDecodeTableBytes = 327680;

struct DecodeTable {
  std::vector<uint16_t> kinds;  // 65,536 instruction kinds
  std::vector<bool> slotLegal;  // may the opcode stand in a delay slot
  std::vector<uint8_t> cycles;  // 65,536 cycle counts
};

// decode_table.cpp
// Reads the file; false with a one-line reason when it is missing, has the
// wrong size or holds a kind or slot number that no decode table has.
bool ReadDecodeTable(const std::string& path, DecodeTable& table, std::string& error);
// The same checks on the file's bytes.
bool ParseDecodeTable(const std::vector<uint8_t>& bytes, DecodeTable& table, std::string& error);

// SLEEP, TRAPA and undefined opcodes end a block before them.
inline bool Stops(uint16_t kind) { return kind == kSleep || kind == kTrapa || kind == kIllegal; }
inline bool IsDelayedBranch(uint16_t kind) {
  return kind == kBfs || kind == kBts || (kind >= kBra && kind <= kJsr) || kind == kRte || kind == kRts;
}
inline bool IsConditionalDelayed(uint16_t kind) { return kind == kBfs || kind == kBts; }

} // namespace translator
