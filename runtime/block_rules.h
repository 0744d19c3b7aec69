#pragma once
// What a block is: where a run of guest instructions that the runtime enters
// as one unit ends. The same rules cut the translator's blocks, check them at
// attach and cut the blocks discovered at run time, so all three agree.

#include <cstdint>
#include <vector>

#include "runtime/runtime_state.h"

namespace vantor {

// A block never holds more than this many instructions.
constexpr uint32_t kMaxBlockInstructions = 48;

// The big-endian opcode of instruction index of a block's guest bytes.
inline uint16_t OpcodeAt(const uint8_t* code, uint32_t index) {
  return static_cast<uint16_t>(code[2 * index] << 8 | code[2 * index + 1]);
}

// block_rules.cpp
// Whether address is one of the sync points, where a block always starts
// and the processor pauses for the dispatcher.
bool IsSyncPoint(const std::vector<uint32_t>& syncPoints, uint32_t address);
// Number of instructions of the block at code (guest address address, length
// bytes available); 0 = no block can start there. Bit i of slotMask is set
// when instruction i is the delay slot of an unconditional delayed branch.
uint32_t ScanBlock(const uint8_t* code, uint32_t length, uint64_t& slotMask, uint32_t address,
                   const std::vector<uint32_t>* syncPoints);
// Static discovery in high work RAM from one offset: every block reachable
// through branches, calls and jumps through literal addresses lands in
// rt.explored. Other regions are left alone.
void Explore(Runtime& rt, Region& region, uint32_t offset);

} // namespace vantor
