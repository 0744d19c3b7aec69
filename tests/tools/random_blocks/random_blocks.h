#pragma once
// What the random-block generator and the random differential test agree
// on: where every block lies, how many there are, and which registers the
// blocks use for what, so that their memory accesses stay on the data areas
// the test fills and compares.

#include <cstdint>

namespace random_blocks {

// Every block is a version of the one address, so no functions form and
// each record runs alone.
constexpr uint32_t kBlockAddress = 0x06008000;
// Exactly this many, so that the build knows the set units in advance
// (400 records per set).
constexpr uint32_t kBlockCount = 2400;
constexpr uint32_t kSetCount = kBlockCount / 400;
constexpr uint32_t kSeed = 20250611;

// Registers the blocks only read or use as addresses: they start on the
// data areas and move only by the post-increments and pre-decrements of the
// accesses through them. R15 is the stack.
constexpr uint32_t kAddressRegisters[] = {8, 9, 10, 11, 12, 13, 15};
// Registers the blocks write. R0 is written only by MOV #imm,R0 (so that
// the R0-indexed forms stay near their base), by the forms that load R0
// and by the immediate logic on R0.
constexpr uint32_t kDataRegisters[] = {1, 2, 3, 4, 5, 6, 7, 14};

// The data areas the address registers start on, in this order: high work
// RAM, low work RAM, the ROM (loads fast, stores ignored through the bus),
// VDP2 RAM through the memory functions, a cache-through mirror of high
// work RAM holding a line marked as code, the cache array; and the stack.
constexpr uint32_t kAreas[] = {0x06020000, 0x00240000, 0x00001000, 0x25E10000, 0x26030000, 0xC0000400, 0x06040000};
// GBR starts on high work RAM too.
constexpr uint32_t kGbrArea = 0x06050000;
// The line of kAreas[4] marked as holding translated code.
constexpr uint32_t kMarkedLine = 0x06030000;

} // namespace random_blocks
