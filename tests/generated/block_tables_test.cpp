// The index unit over two hand-written block sets: its rows, the walk the
// runtime makes over them, and the choice between versions of an address.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "generated/blocks.h"
#include "machine/machine.h"
#include "runtime/block_rules.h"

namespace vantor {
extern const BlockRecord g_blocks_0[];
extern const size_t g_blocks_0_count;
extern const FunctionRecord g_functions_0[];
extern const size_t g_functions_0_count;
extern const BlockRecord g_blocks_1[];
extern const size_t g_blocks_1_count;
extern const FunctionRecord g_functions_1[];
extern const size_t g_functions_1_count;
} // namespace vantor

namespace {

using vantor::BlockRecord;
using vantor::FunctionRecord;
using vantor::g_blockTableCount;
using vantor::g_blockTables;

TEST(BlockTables, OneRowPerSetWithItsCounts) {
  ASSERT_EQ(g_blockTableCount, 2u);
  struct {
    const BlockRecord* blocks;
    size_t blockCount;
    const FunctionRecord* functions;
    size_t functionCount;
  } const expected[] = {
      {vantor::g_blocks_0, 3, vantor::g_functions_0, 0},
      {vantor::g_blocks_1, 5, vantor::g_functions_1, 1},
  };
  for (size_t n = 0; n < g_blockTableCount; ++n) {
    EXPECT_EQ(g_blockTables[n].blocks, expected[n].blocks) << n;
    EXPECT_EQ(g_blockTables[n].blockCount, expected[n].blockCount) << n;
    EXPECT_EQ(g_blockTables[n].functions, expected[n].functions) << n;
    EXPECT_EQ(g_blockTables[n].functionCount, expected[n].functionCount) << n;
  }
}

// What attach accepts: block records that the block rules cut exactly as
// recorded, and functions whose block 0 passes the same test.
struct Walk {
  std::multimap<uint32_t, const BlockRecord*> blocks;
  std::vector<uint32_t> dropped;
  std::vector<const FunctionRecord*> functions;
};

Walk WalkTables(const std::vector<uint32_t>& syncPoints) {
  Walk walk;
  for (size_t n = 0; n < g_blockTableCount; ++n) {
    for (size_t i = 0; i < g_blockTables[n].blockCount; ++i) {
      const BlockRecord& record = g_blockTables[n].blocks[i];
      uint64_t mask = 0;
      if (vantor::ScanBlock(record.code, 2u * record.instructionCount, mask, record.address, &syncPoints) ==
          record.instructionCount)
        walk.blocks.emplace(record.address, &record);
      else
        walk.dropped.push_back(record.address);
    }
  }
  for (size_t n = 0; n < g_blockTableCount; ++n) {
    for (size_t i = 0; i < g_blockTables[n].functionCount; ++i) {
      const FunctionRecord& function = g_blockTables[n].functions[i];
      const vantor::FunctionBlock& entry = function.blocks[0];
      uint64_t mask = 0;
      if (vantor::ScanBlock(entry.code, entry.byteLength, mask, function.address, &syncPoints) ==
          entry.byteLength / 2u)
        walk.functions.push_back(&function);
    }
  }
  return walk;
}

TEST(BlockTables, TheWalkKeepsRecordsThatAgreeWithTheBlockRules) {
  const Walk walk = WalkTables({});
  EXPECT_EQ(walk.blocks.size(), 7u);
  EXPECT_EQ(walk.blocks.count(0x06004000), 2u); // versions within one set
  EXPECT_EQ(walk.blocks.count(0x06004100), 2u); // versions in neighbouring sets
  EXPECT_EQ(walk.dropped, std::vector<uint32_t>{0x06004300});
  ASSERT_EQ(walk.functions.size(), 1u);

  // The function's block 0 is its entry record's bytes; the other blocks
  // follow in ascending offset, the one below the entry first, and each has
  // the bytes of a block record at its address.
  const FunctionRecord& function = *walk.functions[0];
  ASSERT_EQ(function.blockCount, 3);
  EXPECT_EQ(function.blocks[0].offset, 0);
  EXPECT_EQ(function.blocks[0].code, walk.blocks.find(function.address)->second->code);
  for (uint16_t k = 0; k < function.blockCount; ++k) {
    const vantor::FunctionBlock& block = function.blocks[k];
    if (k > 1) {
      EXPECT_LT(function.blocks[k - 1].offset, block.offset);
    }
    const uint32_t address = function.address + static_cast<uint32_t>(block.offset);
    auto [first, last] = walk.blocks.equal_range(address);
    bool same = false;
    for (auto it = first; it != last; ++it)
      same = same || (2u * it->second->instructionCount == block.byteLength &&
                      std::memcmp(it->second->code, block.code, block.byteLength) == 0);
    EXPECT_TRUE(same) << "block " << k;
  }
}

TEST(BlockTables, ASyncPointInsideARecordDropsOnlyThatVersion) {
  // 0x06004004 is the delay slot of the short version of 0x06004000, which
  // stays, and an ordinary instruction of the long one, which goes.
  const Walk walk = WalkTables({0x06004004});
  ASSERT_EQ(walk.blocks.count(0x06004000), 1u);
  EXPECT_EQ(walk.blocks.find(0x06004000)->second->instructionCount, 3);
  EXPECT_EQ(walk.dropped, (std::vector<uint32_t>{0x06004000, 0x06004300}));
  EXPECT_EQ(walk.functions.size(), 1u);
  // One inside the function's entry block drops the function too.
  const Walk cut = WalkTables({0x06004202});
  EXPECT_TRUE(cut.functions.empty());
  EXPECT_EQ(cut.dropped, (std::vector<uint32_t>{0x06004200, 0x06004300}));
}

// Runs the record whose bytes match memory natively and the same bytes in
// the interpreter; both must leave the processor alike.
TEST(BlockTables, TheVersionMatchingMemoryRunsLikeTheInterpreter) {
  const Walk walk = WalkTables({});
  for (uint32_t address : {0x06004000u, 0x06004100u, 0x060041F8u, 0x06004200u, 0x06004208u}) {
    auto [first, last] = walk.blocks.equal_range(address);
    for (auto version = first; version != last; ++version) {
      auto machine = std::make_unique<vantor::machine::Machine>();
      const BlockRecord& record = *version->second;
      std::memcpy(machine->ramHigh + (address & 0xFFFFF), record.code, 2u * record.instructionCount);

      int matching = 0;
      const BlockRecord* chosen = nullptr;
      for (auto it = first; it != last; ++it) {
        if (std::memcmp(machine->ramHigh + (address & 0xFFFFF), it->second->code,
                        2u * it->second->instructionCount) == 0) {
          ++matching;
          chosen = it->second;
        }
      }
      ASSERT_EQ(matching, 1) << std::hex << address;

      vantor::machine::SH2& native = machine->master;
      vantor::machine::SH2& interpreted = machine->slave;
      for (vantor::machine::SH2* cpu : {&native, &interpreted}) {
        cpu->pc = address;
        cpu->pr = 0x06008000;
        cpu->cycles = 0;
      }
      chosen->native(native, 1000, 0);
      for (int i = 0; i < record.instructionCount; ++i)
        interpreted.cycles += interpreted.RecompInterpretNext();
      EXPECT_EQ(native.r[0], interpreted.r[0]) << std::hex << address;
      EXPECT_EQ(native.pc, interpreted.pc) << std::hex << address;
      EXPECT_EQ(native.cycles, interpreted.cycles) << std::hex << address;
    }
  }
}

} // namespace
