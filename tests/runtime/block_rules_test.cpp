// The block rules over assembled guest code, and static discovery over a
// small call graph.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "machine/sh2_decode.h"
#include "runtime/block_rules.h"
#include "support/guest.h"

namespace {

using testing_support::GuestProgram;
using testing_support::LoadGuest;
using vantor::Explore;
using vantor::Region;
using vantor::Runtime;
using vantor::ScanBlock;

struct ScanCase {
  const char* label;
  uint32_t count;
  uint64_t slotMask;
  std::vector<int> syncAt; // instruction indexes that are sync points
};

TEST(BlockRules, CutsEachSequenceWhereTheRulesSay) {
  const GuestProgram program = LoadGuest("rt_blocks");
  const uint64_t bit47 = uint64_t{1} << 47;
  const ScanCase cases[] = {
      {"rts_nop", 2, 0b10, {}},
      {"nop_rts_nop", 3, 0b100, {}},
      {"bts_rts", 4, 0b1000, {}},      // the BT/S slot stays unmarked
      {"bt_bf_rts", 5, 0b10000, {}},   // BT and BF are ordinary instructions
      {"jmp_lds", 2, 0b10, {}},
      {"nops_48", 48, 0, {}},
      {"branch_at_47", 47, 0, {}},     // the branch would be the 48th instruction
      {"branch_at_46", 48, bit47, {}},
      {"bts_at_46", 48, 0, {}},        // BT/S and its slot fill the block
      {"branch_in_slot", 0, 0, {}},
      {"sleep_in_slot", 1, 0, {}},
      {"trapa_in_slot", 0, 0, {}},
      {"bts_rte_slot", 0, 0, {}},
      {"stop_sleep", 0, 0, {}},
      {"stop_trapa", 0, 0, {}},
      {"stop_illegal", 0, 0, {}},
      {"nop_then_sleep", 2, 0, {}},
      {"nops_10", 12, 0b100000000000, {}},
      {"nops_10", 5, 0, {5}},
      {"nops_10", 12, 0b100000000000, {0}},  // a block may start at a sync point
      {"nops_10", 12, 0b100000000000, {11}}, // slots are never tested
      {"nops_10", 3, 0, {7, 3}},
      {"rts_nop", 2, 0b10, {1}},
  };
  for (const ScanCase& c : cases) {
    const uint32_t address = program.Symbol(c.label);
    const uint32_t offset = address - program.loadAddress;
    std::vector<uint32_t> sync;
    for (int index : c.syncAt)
      sync.push_back(address + 2 * index);
    uint64_t mask = ~uint64_t{0};
    const uint32_t count =
        ScanBlock(program.bytes.data() + offset, static_cast<uint32_t>(program.bytes.size() - offset), mask,
                  address, &sync);
    EXPECT_EQ(count, c.count) << c.label;
    EXPECT_EQ(mask, c.slotMask) << c.label;
  }
}

TEST(BlockRules, TheIllegalCaseReallyIsUndefined) {
  const GuestProgram program = LoadGuest("rt_blocks");
  const uint8_t* code = program.At(program.Symbol("stop_illegal"));
  const uint16_t opcode = static_cast<uint16_t>(code[0] << 8 | code[1]);
  EXPECT_EQ(vantor::machine::g_opKinds[opcode], vantor::machine::ILLEGAL);
}

TEST(BlockRules, StopsWhereTheBytesRunOut) {
  const GuestProgram program = LoadGuest("rt_blocks");
  const uint8_t* nops = program.At(program.Symbol("nops_10"));
  const uint8_t* rts = program.At(program.Symbol("rts_nop"));
  struct {
    const uint8_t* code;
    uint32_t length;
    uint32_t count;
  } const cases[] = {
      {nops, 0, 0}, {nops, 1, 0}, {nops, 2, 1}, {nops, 7, 3},
      {rts, 2, 0}, // the slot is missing
      {rts, 3, 0}, {rts, 4, 2},
  };
  for (const auto& c : cases) {
    uint64_t mask = 0;
    EXPECT_EQ(ScanBlock(c.code, c.length, mask, program.loadAddress, nullptr), c.count) << "length " << c.length;
  }
}

// Static discovery: high work RAM with the call-graph program in place.
class Discovery : public ::testing::Test {
protected:
  void SetUp() override {
    program = LoadGuest("rt_explore");
    memory.assign(vantor::kRamSize, 0);
    std::memcpy(memory.data() + (program.loadAddress - vantor::kRamHighBase), program.bytes.data(),
                program.bytes.size());
    high = Region{vantor::kRamHighBase, vantor::kRamSize, memory.data(), {}};
  }

  uint32_t Offset(const char* label) const { return program.Symbol(label) - vantor::kRamHighBase; }

  std::set<std::string> Addresses() const {
    std::set<std::string> found;
    for (const std::string& key : rt.explored)
      found.insert(key.substr(0, 8));
    return found;
  }

  std::string Hex(const char* label) const {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", program.Symbol(label));
    return text;
  }

  GuestProgram program;
  std::vector<uint8_t> memory;
  Region high;
  Runtime rt;
};

TEST_F(Discovery, FollowsCallsBranchesAndLiteralJumps) {
  Explore(rt, high, Offset("_start"));
  std::set<std::string> expected;
  for (const char* label :
       {"_start", "after_call", "after_bsr", "sub_b", "fn_c", "tail", "tail2", "tail3", "fn_e"})
    expected.insert(Hex(label));
  // Not recorded: stopper ends at SLEEP (and past_stopper behind it is never
  // reached), filled is one halfword repeated, never is only named by a
  // low-RAM literal and by a register that was overwritten.
  EXPECT_EQ(Addresses(), expected);
}

TEST_F(Discovery, KeysHoldTheAddressAndTheRawBytes) {
  Explore(rt, high, Offset("fn_c"));
  ASSERT_EQ(rt.explored.size(), 1u);
  const uint8_t* code = memory.data() + Offset("fn_c");
  const std::string expected = Hex("fn_c") + " " + std::string(reinterpret_cast<const char*>(code), 6);
  EXPECT_EQ(*rt.explored.begin(), expected);
}

TEST_F(Discovery, SameResultFromAnyStartAndWhenRepeated) {
  Explore(rt, high, Offset("_start"));
  const std::set<std::string> once = rt.explored;
  Explore(rt, high, Offset("tail"));
  Explore(rt, high, Offset("_start"));
  EXPECT_EQ(rt.explored, once);
}

TEST_F(Discovery, RecordsNothingFromUnusableStarts) {
  // The program's image also lands below 8 KiB, where no game code lives.
  std::memcpy(memory.data() + 0x1000, program.bytes.data(), program.bytes.size());
  const uint32_t starts[] = {0x1000, Offset("_start") + 1, vantor::kRamSize - 1, vantor::kRamSize,
                             0xFFFFFFF8};
  for (uint32_t start : starts) {
    Explore(rt, high, start);
    EXPECT_TRUE(rt.explored.empty()) << std::hex << start;
  }
  Region low{vantor::kRamLowBase, vantor::kRamSize, memory.data(), {}};
  Explore(rt, low, Offset("_start"));
  EXPECT_TRUE(rt.explored.empty());
}

TEST_F(Discovery, ABlockCutAtASyncPointIsNotRecorded) {
  rt.syncPoints = {program.Symbol("fn_c") + 2, program.Symbol("sub_b") + 2};
  Explore(rt, high, Offset("_start"));
  const std::set<std::string> found = Addresses();
  EXPECT_EQ(found.count(Hex("fn_c")), 0u);
  EXPECT_EQ(found.count(Hex("sub_b")), 1u); // its sync point is a delay slot
}

} // namespace
