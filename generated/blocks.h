#pragma once
// The tables through which the runtime finds the translated guest code.
//
// The build-time translator writes one index unit (blocks_index) and the
// block sets blocks_000, blocks_001, ...: set N holds the class
// BlockSet<N> with the set's translated blocks and functions as static
// members, the guest bytes each was translated from, the block lists of its
// functions and the set's two tables with their counts. Everything is
// constant data; only the counts of each g_blockTables row are written, once,
// before main.
//
// Field order and types are part of the translator's output format.

#include <cstddef>
#include <cstdint>

#include "machine/sh2.h"

namespace vantor {

// Every translated block and function: runs guest code on the processor
// record from the block given by startIndex, until an exit or, at a loop
// back to a block start, until cycles reaches cycleLimit.
using TranslatedFn = void (*)(machine::SH2& cpu, uint64_t cycleLimit, uint32_t startIndex);

// One translated block.
struct BlockRecord {
  uint32_t address;          // first instruction; even, in high work RAM
  uint16_t instructionCount; // 2 to 48
  const uint8_t* code;       // 2 x instructionCount guest bytes, big-endian opcodes
  TranslatedFn handler;      // null in every record the translator writes
  TranslatedFn native;       // BlockSet<N>::n<ADDR>_<i>
};

// One block of a translated function.
struct FunctionBlock {
  int32_t offset;      // bytes from the function's entry; negative below it
  uint16_t byteLength; // 2 per instruction
  const uint8_t* code; // the block's guest bytes
};

// One translated function; its block 0 is its entry.
struct FunctionRecord {
  uint32_t address;            // entry: first instruction of block 0
  TranslatedFn native;         // BlockSet<N>::f<ADDR>_<i>
  const FunctionBlock* blocks; // block 0 first, then ascending offsets
  uint16_t blockCount;         // 2 to 64
};

// One block set as the runtime walks it.
struct BlockTable {
  const BlockRecord* blocks;
  size_t blockCount;
  const FunctionRecord* functions;
  size_t functionCount;
};

// Set N's translated code: static member functions, all defined in the
// class body of the set's unit.
template <int N>
struct BlockSet;

// blocks_index.cpp: one row per set, in set order. The counts read 0 until
// the index unit's static initialiser has copied them from the sets.
extern BlockTable g_blockTables[];
extern const size_t g_blockTableCount;

} // namespace vantor
