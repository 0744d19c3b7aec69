#pragma once
// The runtime's object model as far as the block rules, static discovery and
// the block database use it: the guest code regions, the entries chained per
// halfword, and the runtime record that owns them. Attach fills them; the
// dispatcher and the shut-down reports read them.

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "generated/blocks.h"

namespace vantor {

struct Lift;

// The three guest code regions, in the runtime's order.
constexpr uint32_t kRamHighBase = 0x06000000;
constexpr uint32_t kRamLowBase = 0x00200000;
constexpr uint32_t kRomBase = 0x00000000;
constexpr uint32_t kRamSize = 0x100000;
constexpr uint32_t kRomSize = 0x80000;

struct Entry;

// One guest code region over the machine's memory (big-endian guest bytes).
struct Region {
  uint32_t base = 0;
  uint32_t size = 0;
  uint8_t* host = nullptr;
  std::vector<Entry*> heads; // one chain per halfword, size / 2 slots
};

// One way into guest code at one address.
struct Entry {
  const uint8_t* code = nullptr;           // guest bytes from this entry's instruction on
  TranslatedFn handler = nullptr;
  TranslatedFn native = nullptr;
  const FunctionRecord* function = nullptr; // set on function and inner-block entries
  Entry* parent = nullptr;
  uint16_t blockIndex = 0;
  const Lift* lift = nullptr;
  Entry* next = nullptr;                    // next entry of the same halfword
  uint64_t runs = 0;
  uint64_t comparedEpoch = 0;
  bool lastValid = false;
  uint16_t bytes = 0;        // guest bytes from this instruction to the end of its block
  uint8_t offsetInBlock = 0; // 0 = the block's first instruction
  bool singleStep = false;
  bool syncPoint = false;
};

struct Runtime {
  std::string recordBlocksPath; // block database to extend; empty = not recording
  std::vector<uint32_t> syncPoints;
  std::array<Region, 3> regions; // work RAM high, work RAM low, ROM
  std::deque<Entry> entries;     // a deque so that entry addresses never move
  // Blocks found by static discovery: "%08X " of the address, then the raw bytes.
  std::set<std::string> explored;
};

} // namespace vantor
