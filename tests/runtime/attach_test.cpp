// Attaching the runtime: routing, the entries made from the translated
// tables and the rewrites, what attach drops and reports, the code map, the
// debugging switches and the runner.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "attach_rig.h"
#include "machine/sh2_decode.h"
#include "runtime/block_rules.h"
#include "runtime/lift.h"
#include "tools/temp_folder.h"

namespace attach_test {
namespace {

using vantor::g_blocks_0;
using vantor::g_blocks_1;
using vantor::g_functions_1;
using vantor::kRegionCount;
using vantor::kRegionHigh;
using vantor::kRegionLow;
using vantor::kRegionRom;
using vantor::Options;

// Two kinds of aliases appear here. Setting bit 29 (0x26004000, the cache-through form) leaves
// region and offset unchanged, while bit 30 or 31 makes an address unroutable. High work RAM also
// repeats above its first megabyte, so 0x07F00000 gives offset 0. Low work RAM and ROM do not
// repeat: 0x00300000 and 0x00080000, the first addresses past their ends, route nowhere.
TEST(Route, AddressesToRegionsAndOffsets) {
  struct {
    uint32_t address;
    vantor::RegionIndex region;
    uint32_t offset;
  } const cases[] = {
      {0x06004000, kRegionHigh, 0x4000},  {0x26004000, kRegionHigh, 0x4000},
      {0x060FFFFE, kRegionHigh, 0xFFFFE}, {0x07F00000, kRegionHigh, 0},
      {0x00200010, kRegionLow, 0x10},     {0x20200010, kRegionLow, 0x10},
      {0x002FFFFE, kRegionLow, 0xFFFFE},  {0x00001000, kRegionRom, 0x1000},
      {0x2007FFFE, kRegionRom, 0x7FFFE},  {0x00000000, kRegionRom, 0},
      {0x00080000, kRegionCount, 0},      {0x00300000, kRegionCount, 0},
      {0x02000000, kRegionCount, 0},      {0x05000000, kRegionCount, 0},
      {0x46004000, kRegionCount, 0},      {0x86004000, kRegionCount, 0},
      {0x06004001, kRegionCount, 0},      {0x00001001, kRegionCount, 0},
  };
  for (const auto& c : cases) {
    uint32_t offset = 0;
    EXPECT_EQ(vantor::Route(c.address, offset), c.region) << std::hex << c.address;
    // For an unrouted address the offset is left open, so the zeros in those table rows are
    // fillers and are not compared.
    if (c.region != kRegionCount) {
      EXPECT_EQ(offset, c.offset) << std::hex << c.address;
    }
  }
  // Table records are routed without the bit-0 test.
  uint32_t offset = 0;
  // The third argument turns the odd-address test off. The same address is refused in the table
  // above, where the argument is left at its default. Here it routes and keeps its low bit in the
  // offset.
  EXPECT_EQ(vantor::Route(0x06004001, offset, false), kRegionHigh);
  EXPECT_EQ(offset, 0x4001u);
}

TEST_F(AttachTest, RegionsOverTheMachinesMemories) {
  Runtime& rt = Attach();
  struct {
    vantor::RegionIndex index;
    uint32_t base, size;
    uint8_t* host;
  } const cases[] = {
      {kRegionHigh, 0x06000000, 0x100000, machine->ramHigh},
      {kRegionLow, 0x00200000, 0x100000, machine->ramLow},
      {kRegionRom, 0x00000000, 0x80000, machine->rom},
  };
  // Each region keeps one chain head per halfword, since instructions start on even addresses. The
  // 0x100000 bytes of a work RAM therefore need 0x80000 heads.
  for (const auto& c : cases) {
    const vantor::Region& region = rt.regions[c.index];
    EXPECT_EQ(region.base, c.base);
    EXPECT_EQ(region.size, c.size);
    EXPECT_EQ(region.host, c.host);
    EXPECT_EQ(region.heads.size(), c.size / 2);
  }
  // These globals must name the same memory as the regions, or code that goes through them would
  // see other bytes than the dispatcher's entries.
  EXPECT_EQ(vantor::g_ramHigh, machine->ramHigh);
  EXPECT_EQ(vantor::g_ramLow, machine->ramLow);
  EXPECT_EQ(vantor::g_rom, machine->rom);
  EXPECT_EQ(rt.machine, machine.get());
  EXPECT_FALSE(rt.hleActive); // nothing installed the native BIOS
}

// One expected entry: instruction i of block record r of set 0 or 1.
struct BlockEntry {
  // The index counts 16-bit instructions, so instruction i stands 2 * i bytes into the record's
  // code.
  const vantor::BlockRecord* record;
  uint32_t instruction;
};

TEST_F(AttachTest, EveryInstructionOfABlockOutsideDelaySlotsIsAWayIn) {
  Attach();
  // Records a and b share the address 0x06010000 with different code. Both stay in the chain, with
  // the record that stands later in the table in front.
  const vantor::BlockRecord* a = &g_blocks_0[0];   // mov #1,r0; rts; nop
  const vantor::BlockRecord* b = &g_blocks_0[1];   // mov #2,r0; nop; rts; nop
  const vantor::BlockRecord* bts = &g_blocks_0[2]; // bt/s; nop; rts; nop
  struct {
    uint32_t address;
    std::vector<BlockEntry> chain; // in lookup order
  } const cases[] = {
      // The later version of an address comes first.
      {0x06010000, {{b, 0}, {a, 0}}},
      {0x06010002, {{b, 1}, {a, 1}}},
      {0x06010004, {{b, 2}}}, // a's delay slot is no way in
      {0x06010006, {}},
      {0x06010100, {{bts, 0}}},
      {0x06010102, {{bts, 1}}}, // the slot of BT/S is also the fall-through path
      {0x06010104, {{bts, 2}}},
      {0x06010106, {}},
      {0x00210000, {{&g_blocks_0[6], 0}}},
      {0x00210002, {{&g_blocks_0[6], 1}}},
      {0x00001100, {{&g_blocks_0[7], 0}}},
      {0x06010400, {{&g_blocks_0[8], 0}}}, // recorded at its cache-through address
      {0x06010600, {{&g_blocks_0[11], 0}}},
  };
  for (const auto& c : cases) {
    // The size is asserted before the loop because the loop indexes the expected chain by the
    // position in the actual one.
    const std::vector<Entry*> chain = Chain(c.address);
    ASSERT_EQ(chain.size(), c.chain.size()) << std::hex << c.address;
    for (size_t k = 0; k < chain.size(); ++k) {
      const Entry& e = *chain[k];
      const BlockEntry& want = c.chain[k];
      SCOPED_TRACE(testing::Message() << std::hex << c.address << " entry " << k);
      // An entry covers the rest of its block from its own instruction on. For b at 0x06010002 the
      // instruction is 1 of 4, so the code starts 2 bytes in and 2 * (4 - 1) = 6 bytes remain.
      EXPECT_EQ(e.code, want.record->code + 2 * want.instruction);
      EXPECT_EQ(e.bytes, 2 * (want.record->instructionCount - want.instruction));
      EXPECT_EQ(e.offsetInBlock, want.instruction);
      // The translated function belongs to the start of the block. An entry further in carries
      // null here, although it comes from the same record.
      EXPECT_EQ(e.native, want.instruction == 0 ? want.record->native : nullptr);
      EXPECT_EQ(e.handler, nullptr);
      EXPECT_EQ(e.function, nullptr);
      EXPECT_EQ(e.lift, nullptr);
      EXPECT_FALSE(e.singleStep);
      EXPECT_FALSE(e.syncPoint);
      // Run count and compared epoch start at zero, so a fresh entry counts as neither run nor
      // compared.
      EXPECT_EQ(e.runs, 0u);
      EXPECT_EQ(e.comparedEpoch, 0u);
    }
  }
}

TEST_F(AttachTest, DropsAndNamesBlocksOutsideTheRegionsOrAgainstTheRules) {
  Runtime& rt = Attach();
  const std::string& err = messages;
  // Bits 30-31 set, no region at 0x02000000, cut short by a SLEEP, running
  // past the end of high work RAM; each once, in table order.
  EXPECT_EQ(err,
            "vantor: generated block 46010200 doesn't match this runtime's block rules\n"
            "vantor: generated block 02000000 doesn't match this runtime's block rules\n"
            "vantor: generated block 06010300 doesn't match this runtime's block rules\n"
            "vantor: generated block 060FFFFC doesn't match this runtime's block rules\n");
  // No chain exists at 0x06010200, where the record 46010200 would land if its upper bits were
  // simply masked off. The last two addresses show that the block at the end of RAM is dropped
  // whole, not trimmed to the part that fits.
  for (uint32_t address : {0x06010200u, 0x06010300u, 0x060FFFFCu, 0x060FFFFEu})
    EXPECT_TRUE(Chain(address).empty()) << std::hex << address;
  // This counts records, not entries: b alone makes three entries but adds one here.
  EXPECT_EQ(rt.blocksLoaded, 9u);
  // Functions are dropped silently: one cut short, one outside the regions.
  EXPECT_EQ(rt.functionsLoaded, 3u);
  EXPECT_EQ(FunctionEntry(0x06010900), nullptr);
}

TEST_F(AttachTest, FunctionEntriesComeBeforeBlocksAndLeadToTheirInnerBlocks) {
  Runtime& rt = Attach();
  const vantor::FunctionRecord& f = g_functions_1[0]; // blocks at 0, -8, +8
  // Two entries share this address, one from the function and one from a block record. The
  // function must come first, as lookup takes the chain in order.
  const std::vector<Entry*> head = Chain(0x06010800);
  ASSERT_EQ(head.size(), 2u);
  Entry& entry = *head[0];
  EXPECT_EQ(entry.function, &f);
  EXPECT_EQ(entry.native, f.native);
  EXPECT_EQ(entry.code, f.blocks[0].code);
  EXPECT_EQ(entry.bytes, 6);
  // A null parent marks the function's own entry. The entries for its inner blocks point back to
  // this one.
  EXPECT_EQ(entry.parent, nullptr);
  EXPECT_EQ(head[1]->code, g_blocks_1[0].code); // the block record at the entry
  EXPECT_EQ(head[1]->function, nullptr);

  struct {
    uint32_t address;
    uint16_t blockIndex;
  } const inner[] = {{0x060107F8, 1}, {0x06010808, 2}};
  // Inner blocks are placed relative to the function's entry: block 1 at 0x06010800 - 8 =
  // 0x060107F8 and block 2 at 0x06010800 + 8 = 0x06010808. They share the function's native code
  // and are told apart by blockIndex.
  for (const auto& c : inner) {
    const std::vector<Entry*> chain = Chain(c.address);
    ASSERT_EQ(chain.size(), 1u) << std::hex << c.address;
    const Entry& e = *chain[0];
    EXPECT_EQ(e.parent, &entry);
    EXPECT_EQ(e.function, &f);
    EXPECT_EQ(e.native, f.native);
    EXPECT_EQ(e.blockIndex, c.blockIndex);
    EXPECT_EQ(e.code, f.blocks[c.blockIndex].code);
    EXPECT_EQ(e.bytes, f.blocks[c.blockIndex].byteLength);
  }

  // The function near the start of high work RAM has no inner entry for its
  // block that would begin before the region.
  const Entry* low = FunctionEntry(0x06000004);
  ASSERT_NE(low, nullptr);
  // The entry lies only 4 bytes into the region, so a block more than 4 bytes before it falls
  // outside. That costs the function its inner entry but not its own, and so no entry may name
  // this one as parent.
  for (const Entry& e : rt.entries)
    EXPECT_NE(e.parent, low);
  ASSERT_NE(FunctionEntry(0x06010A00), nullptr);
  EXPECT_EQ(Chain(0x06010A08).size(), 1u);
}

TEST_F(AttachTest, RecordingBlocksEntersFunctionsOnlyAtTheirEntry) {
  Options options;
  options.recordBlocksPath = "blocks.txt";
  Runtime& rt = Attach(options);
  EXPECT_EQ(rt.functionsLoaded, 3u);
  EXPECT_NE(FunctionEntry(0x06010800), nullptr);
  // Only inner entries have a parent, so this shows that none were made, although all three
  // functions still count as loaded.
  for (const Entry& e : rt.entries)
    EXPECT_EQ(e.parent, nullptr);
  EXPECT_TRUE(Chain(0x060107F8).empty());
  // Recording also turns direct calls off, which are on by default in this mode.
  EXPECT_FALSE(rt.callsEnabled);
}

TEST_F(AttachTest, SwitchesLeaveTablesOut) {
  struct {
    const char* set;
    uint64_t blocks, functions;
  } const cases[] = {
      {nullptr, 9, 3},
      {"VANTOR_NO_BLOCKS", 0, 0},
      {"VANTOR_NO_FUNCTIONS", 9, 0},
  };
  for (const auto& c : cases) {
    // The switches must last for one pass only: the case after VANTOR_NO_BLOCKS expects all 9
    // blocks again.
    Switches local;
    if (c.set)
      local.Set(c.set);
    Runtime& rt = Attach();
    EXPECT_EQ(rt.blocksLoaded, c.blocks) << (c.set ? c.set : "none");
    EXPECT_EQ(rt.functionsLoaded, c.functions) << (c.set ? c.set : "none");
    uint64_t functionEntries = 0;
    for (const Entry& e : rt.entries)
      functionEntries += e.function != nullptr;
    // Inner entries carry the function pointer too, so with functions loaded this number is not
    // the number of functions. It can be compared exactly only when there should be none.
    if (c.functions == 0) {
      EXPECT_EQ(functionEntries, 0u) << (c.set ? c.set : "none");
    }
  }
}

TEST_F(AttachTest, SyncPointsSplitTranslatedBlocks) {
  Options options;
  // Inside a block, at the first instruction of another, inside a function's
  // entry block.
  options.syncPoints = {0x06010502, 0x06010600, 0x06010A02};
  // Of the three sync points, two cost a record: blocks go from 9 to 8 and functions from 3 to 2.
  // The one at 0x06010600 costs nothing, because a block may begin at a sync point but not run
  // across one.
  Runtime& rt = Attach(options);
  const std::string& err = messages;
  EXPECT_NE(err.find("vantor: generated block 06010500 doesn't match this runtime's block rules\n"),
            std::string::npos);
  // The record is dropped as a whole. Even its first instruction, which lies before the sync
  // point, is no way in.
  EXPECT_TRUE(Chain(0x06010500).empty());
  EXPECT_EQ(rt.blocksLoaded, 8u);
  EXPECT_EQ(rt.functionsLoaded, 2u);
  EXPECT_EQ(FunctionEntry(0x06010A00), nullptr);
  EXPECT_EQ(err.find("06010A00"), std::string::npos); // dropped silently

  const std::vector<Entry*> at = Chain(0x06010600);
  ASSERT_EQ(at.size(), 1u);
  // The flag belongs to the entry whose address is the sync point. The next entry of the same
  // block, at 0x06010602, does not inherit it.
  EXPECT_TRUE(at[0]->syncPoint);
  const std::vector<Entry*> next = Chain(0x06010602);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_FALSE(next[0]->syncPoint);
}

// A piece of a line of the code map as the memory functions see it.
bool Marked(const uint8_t* host) {
  // The subtraction is unsigned, so a pointer below the base wraps to a huge offset and fails the
  // size test that follows.
  const uint64_t offset =
      reinterpret_cast<uintptr_t>(host) - reinterpret_cast<uintptr_t>(vantor::machine::g_codeBase);
  // One map byte stands for a 64-byte line and each of its bits for 8 bytes: offset 72 is byte 72
  // / 64 = 1, bit 72 / 8 % 8 = 1. The size test must come first, since it keeps the map from being
  // read out of range, or at all when tracking is off and the map is null.
  return offset < vantor::machine::g_codeSize && (vantor::machine::g_codeMap[offset / 64] >> (offset / 8 % 8) & 1);
}

TEST_F(AttachTest, TranslatedCodeIsMarkedSoThatWritesIntoItRaiseTheEpoch) {
  Runtime& rt = Attach();
  ASSERT_TRUE(rt.codeTracking) << "the two work RAMs lie too far apart on this host";
  EXPECT_EQ(vantor::machine::g_codeMap, rt.codeMap.data());
  // A single map spans both work RAMs, starting at whichever the host placed lower. The gap
  // between them is covered too, which is why tracking depends on their distance.
  EXPECT_EQ(vantor::machine::g_codeBase, std::min(machine->ramHigh, machine->ramLow));
  // The division rounds up, so a last line that is only partly covered still has its byte: 65
  // bytes would need 2.
  EXPECT_EQ(rt.codeMap.size(), (vantor::machine::g_codeSize + 63) / 64);
  EXPECT_FALSE(rt.verifyCode);

  struct {
    uint32_t address;
    bool marked;
  } const cases[] = {
      {0x06010000, true},  {0x06010006, true},  // a block of 8 bytes
      {0x06010008, false}, {0x0601003E, false}, // data beside it in its line
      {0x06010040, false}, {0x06010200, false}, // nothing there
      {0x06010300, false}, {0x060FFFFC, false}, // dropped records
      {0x060107F8, true},  {0x06010808, true},  // blocks of a function
      {0x06000004, true},  {0x06010400, true},  // a function's entry; a mirrored record
      {0x00210000, true},  {0x00210040, false}, // low work RAM
  };
  // Marks are finer than lines. The 8 bytes of block b at 0x06010000 fill one bit, so 0x06010006
  // is marked while 0x06010008 in the same line is not. Records that attach dropped leave no
  // marks.
  for (const auto& c : cases)
    EXPECT_EQ(Marked(&Host(c.address)), c.marked) << std::hex << c.address;

  // Processor writes: one raise per write into a marked piece of a line,
  // none beside the code or elsewhere.
  struct {
    uint32_t address;
    uint64_t raise;
  } const writes[] = {
      {0x06010002, 1}, {0x26010004, 1}, {0x06010008, 0}, {0x0601003C, 0},
      {0x06010040, 0}, {0x00210000, 1}, {0x00210040, 0},
  };
  // The write to 0x26010004 shows that the cache-through address counts like the plain one,
  // because the map goes by host memory and not by guest address.
  for (const auto& w : writes) {
    // The epoch is global and keeps growing from write to write, so only the difference across
    // this one write can be tested.
    const uint64_t before = vantor::machine::g_codeEpoch;
    machine->master.Write16(w.address, 0x0009);
    EXPECT_EQ(vantor::machine::g_codeEpoch - before, w.raise) << std::hex << w.address;
  }
}

TEST_F(AttachTest, WithoutCodeTrackingNothingIsWatched) {
  switches.Set("VANTOR_NO_CODE_TRACKING");
  switches.Set("VANTOR_VERIFY_CODE");
  Runtime& rt = Attach();
  EXPECT_FALSE(rt.codeTracking);
  EXPECT_FALSE(rt.verifyCode); // the audit needs the code map
  EXPECT_TRUE(rt.codeMap.empty());
  // With a size of zero every offset fails the range test, so the null map is not read.
  EXPECT_EQ(vantor::machine::g_codeSize, 0u);
  EXPECT_EQ(vantor::machine::g_codeMap, nullptr);
  const uint64_t before = vantor::machine::g_codeEpoch;
  // With tracking on, this address is marked and a write to it raises the epoch by one.
  machine->master.Write16(0x06010000, 0x0009);
  EXPECT_EQ(vantor::machine::g_codeEpoch, before);
}

TEST_F(AttachTest, ReadsTheDebuggingSwitches) {
  struct Case {
    const char* name;
    const char* value;
    uint32_t mode;
    uint32_t liftCheckEvery, logPc, watchPc, callsLow, callsHigh;
    bool noRewrites, callsEnabled;
  };
  // Calls are on in modes 2 and 3 only. VANTOR_LIFT_CHECK counts as 1 when its value is zero or
  // negative. VANTOR_LOG_PC is hexadecimal and 0 equals unset, whereas VANTOR_WATCH_PC is unset at
  // FFFFFFFF, so 0 is an address it can watch. VANTOR_CALLS needs both ends: a lone number changes
  // nothing, and a high end of 0 stores the low end but leaves calls on. An active log, watch or
  // call range turns calls off.
  const Case cases[] = {
      {nullptr, nullptr, 2, 0, 0, 0xFFFFFFFF, 0, 0, false, true},
      {nullptr, nullptr, 3, 0, 0, 0xFFFFFFFF, 0, 0, false, true},
      {nullptr, nullptr, 0, 0, 0, 0xFFFFFFFF, 0, 0, false, false},
      {nullptr, nullptr, 1, 0, 0, 0xFFFFFFFF, 0, 0, false, false},
      {"VANTOR_LIFT_CHECK", "0", 2, 1, 0, 0xFFFFFFFF, 0, 0, false, true},
      {"VANTOR_LIFT_CHECK", "-3", 2, 1, 0, 0xFFFFFFFF, 0, 0, false, true},
      {"VANTOR_LIFT_CHECK", "5", 2, 5, 0, 0xFFFFFFFF, 0, 0, false, true},
      {"VANTOR_LOG_PC", "6004000", 2, 0, 0x6004000, 0xFFFFFFFF, 0, 0, false, false},
      {"VANTOR_LOG_PC", "0", 2, 0, 0, 0xFFFFFFFF, 0, 0, false, true},
      {"VANTOR_WATCH_PC", "6004000", 2, 0, 0, 0x6004000, 0, 0, false, false},
      {"VANTOR_WATCH_PC", "FFFFFFFF", 2, 0, 0, 0xFFFFFFFF, 0, 0, false, true},
      {"VANTOR_WATCH_PC", "0", 2, 0, 0, 0, 0, 0, false, false},
      {"VANTOR_CALLS", "6004000-6005000", 2, 0, 0, 0xFFFFFFFF, 0x6004000, 0x6005000, false, false},
      {"VANTOR_CALLS", "6004000-0", 2, 0, 0, 0xFFFFFFFF, 0x6004000, 0, false, true},
      {"VANTOR_CALLS", "6004000", 2, 0, 0, 0xFFFFFFFF, 0, 0, false, true},
      {"VANTOR_NO_CALLS", "", 2, 0, 0, 0xFFFFFFFF, 0, 0, false, false},
      {"VANTOR_NO_REWRITES", "", 2, 0, 0, 0xFFFFFFFF, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    Switches local;
    // The first four rows set no switch and differ only in the mode, which comes from the options.
    if (c.name)
      local.Set(c.name, c.value);
    Options options;
    options.mode = c.mode;
    Runtime& rt = Attach(options);
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : "none") << "=" << (c.value ? c.value : "")
                                    << " mode " << c.mode);
    EXPECT_EQ(rt.mode, c.mode);
    EXPECT_EQ(rt.liftCheckEvery, c.liftCheckEvery);
    EXPECT_EQ(rt.logPc, c.logPc);
    EXPECT_EQ(rt.watchPc, c.watchPc);
    EXPECT_EQ(rt.callsLow, c.callsLow);
    EXPECT_EQ(rt.callsHigh, c.callsHigh);
    EXPECT_EQ(rt.noRewrites, c.noRewrites);
    EXPECT_EQ(rt.callsEnabled, c.callsEnabled);
    // None of these cases names a trace file, so tracing must stay off throughout.
    EXPECT_EQ(rt.traceFile, nullptr);
  }
}

TEST_F(AttachTest, TraceSwitchesNeedATraceFileThatOpens) {
  test_disc::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string trace = folder.File("trace.txt");
  struct {
    std::string path;
    const char* from;
    const char* startPc;
    const char* to;
    bool open;
    // The largest value in traceFrom means that tracing has no starting count. It holds when no
    // start is given, and also when a start address is given, which takes precedence over the
    // count.
    uint64_t traceFrom, traceTo;
    uint32_t traceStartPc;
  } const cases[] = {
      {trace, nullptr, nullptr, nullptr, true, ~uint64_t{0}, 0, 0},
      {trace, "10", nullptr, "20", true, 10, 20, 0},
      {trace, "10", "6004000", "20", true, ~uint64_t{0}, 20, 0x6004000},
      {folder.File("no/such/folder/trace.txt"), "10", "6004000", "20", false, ~uint64_t{0}, 0, 0},
  };
  // The counts are read as decimal and the start address as hexadecimal: "10" gives 10 and
  // "6004000" gives 0x6004000. In the last case the file cannot be opened, and the other three
  // switches then have no effect.
  for (const auto& c : cases) {
    Switches local;
    local.Set("VANTOR_TRACE", c.path.c_str());
    if (c.from)
      local.Set("VANTOR_TRACE_FROM", c.from);
    if (c.startPc)
      local.Set("VANTOR_TRACE_START_PC", c.startPc);
    if (c.to)
      local.Set("VANTOR_TRACE_TO", c.to);
    Runtime& rt = Attach();
    SCOPED_TRACE(c.path + " from " + (c.from ? c.from : "-") + " start " + (c.startPc ? c.startPc : "-"));
    EXPECT_EQ(rt.traceFile != nullptr, c.open);
    EXPECT_EQ(rt.traceFrom, c.traceFrom);
    EXPECT_EQ(rt.traceTo, c.traceTo);
    EXPECT_EQ(rt.traceStartPc, c.traceStartPc);
    // Only a trace that really opened turns calls off. A path that fails leaves them on.
    EXPECT_EQ(rt.callsEnabled, !c.open);
  }
}

TEST_F(AttachTest, RewriteEntriesLeadTheirChainsInReverseRegistrationOrder) {
  // Registered once per process: the registry outlives every runtime.
  static const vantor::Lift kLifts[] = {
      {"first", 0x06012000, 8, 0, nullptr, 0, 0},
      {"second", 0x06012000, 12, 0, nullptr, 1, 0},
      {"odd", 0x06012001, 8, 0, nullptr, 0, 0},
      {"nowhere", 0x02000000, 8, 0, nullptr, 0, 0},
  };
  // The comma expression registers the list once, when the static is initialized, and then yields
  // true. Running the test again in one process therefore adds no duplicates. The second call
  // passes a count of 0 and must add nothing, or the number of entries below would be wrong.
  static const bool registered = (vantor::RegisterLifts(kLifts, 4), vantor::RegisterLifts(kLifts, 0), true);
  ASSERT_TRUE(registered);

  Runtime& rt = Attach();
  uint64_t lifts = 0;
  for (const Entry& e : rt.entries)
    lifts += e.lift != nullptr;
  EXPECT_EQ(lifts, 2u); // the odd and the unrouted ones get no entry
  // Both rewrites keep an entry at the shared address. "second" was registered later and so leads
  // the chain.
  std::vector<Entry*> chain = Chain(0x06012000);
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_STREQ(chain[0]->lift->name, "second");
  EXPECT_EQ(chain[0]->bytes, 12);
  // A rewrite has no guest bytes to compare against, so its code pointer is null while its length
  // still comes from the registered record.
  EXPECT_EQ(chain[0]->code, nullptr);
  EXPECT_STREQ(chain[1]->lift->name, "first");
  EXPECT_EQ(chain[1]->bytes, 8);

  // A block found later goes behind the rewrites, before everything else.
  static const uint8_t kCode[] = {0x00, 0x09, 0x00, 0x0B, 0x00, 0x09};
  vantor::Region& high = rt.regions[kRegionHigh];
  // The mask has bit 2 set because instruction 2, the NOP behind RTS, is a delay slot. This first
  // block is the ordinary one that the next call must push back.
  vantor::AddBlock(rt, high, 0x12000, kCode, 3, 1u << 2, nullptr, nullptr, false);
  Entry* found = vantor::AddBlock(rt, high, 0x12000, kCode, 3, 1u << 2, nullptr, nullptr, true);
  chain = Chain(0x06012000);
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_NE(chain[0]->lift, nullptr);
  EXPECT_NE(chain[1]->lift, nullptr);
  // The newest block stands directly behind the two rewrites, and the one added before it moves to
  // the last place: second, first, single-step, ordinary.
  EXPECT_EQ(chain[2], found);
  EXPECT_TRUE(chain[2]->singleStep);
  EXPECT_FALSE(chain[3]->singleStep);

  // The rewrites are still registered at this point, so only the switch can keep them out of the
  // next runtime. The entries and references taken above belong to the earlier runtime and are not
  // used after the new attach.
  Switches local;
  local.Set("VANTOR_NO_LIFTS");
  Runtime& without = Attach();
  for (const Entry& e : without.entries)
    EXPECT_EQ(e.lift, nullptr);
}

TEST_F(AttachTest, AddBlockMakesEntriesOutsideSlotsAndMarksTheBlock) {
  Options options;
  // This address is instruction 2 of the block below, the delay slot of its RTS. It gets no entry
  // there, so no entry of that block may carry the flag.
  options.syncPoints = {0x06013004};
  Runtime& rt = Attach(options);
  // nop; rts; nop; nop; bra; nop: the two slots get no entry.
  static const uint8_t kCode[] = {0x00, 0x09, 0x00, 0x0B, 0x00, 0x09, 0x00, 0x09, 0xAF, 0xFE, 0x00, 0x09};
  vantor::Region& high = rt.regions[kRegionHigh];
  // Bits 2 and 5 name the slots behind RTS and BRA. Six instructions minus two slots leave four
  // entries, at 0, 1, 3 and 4.
  Entry* first = vantor::AddBlock(rt, high, 0x13000, kCode, 6, 1u << 2 | 1u << 5, nullptr, nullptr, true);
  struct {
    uint32_t address;
    bool present;
    uint8_t offsetInBlock;
    bool syncPoint;
  } const cases[] = {
      {0x06013000, true, 0, false}, {0x06013002, true, 1, false}, {0x06013004, false, 0, false},
      {0x06013006, true, 3, false}, {0x06013008, true, 4, false}, {0x0601300A, false, 0, false},
  };
  // Skipped slots do not shift the numbering. The entry at 0x06013006 has index 3, so its code
  // starts 6 bytes in and 12 - 6 = 6 bytes remain.
  for (const auto& c : cases) {
    const std::vector<Entry*> chain = Chain(c.address);
    ASSERT_EQ(chain.size(), c.present ? 1u : 0u) << std::hex << c.address;
    if (!c.present)
      continue;
    EXPECT_EQ(chain[0]->offsetInBlock, c.offsetInBlock);
    EXPECT_EQ(chain[0]->code, kCode + 2 * c.offsetInBlock);
    EXPECT_EQ(chain[0]->bytes, 12 - 2 * c.offsetInBlock);
    EXPECT_TRUE(chain[0]->singleStep);
    EXPECT_EQ(chain[0]->syncPoint, c.syncPoint);
  }
  // The returned entry is the one for the block's first instruction.
  EXPECT_EQ(first, Chain(0x06013000)[0]);
  ASSERT_TRUE(rt.codeTracking);
  EXPECT_TRUE(Marked(&Host(0x06013000)));

  // The sync-point flag follows the entry's own address.
  Entry* synced = vantor::AddBlock(rt, high, 0x13004, kCode, 1, 0, nullptr, nullptr, false);
  EXPECT_TRUE(synced->syncPoint);
}

TEST_F(AttachTest, NominalCyclesAreTheInterpretersCycles) {
  Attach();
  // The whole 16-bit opcode space is compared, and the assertion stops at the first difference
  // instead of reporting thousands.
  for (uint32_t opcode = 0; opcode < 65536; ++opcode)
    ASSERT_EQ(vantor::g_nominal[opcode], vantor::machine::g_opCycles[opcode]) << std::hex << opcode;
  // Two fixed values back up the comparison, which would also pass if both tables held the same
  // wrong numbers.
  EXPECT_EQ(vantor::g_nominal[0x000B], 2); // RTS
  EXPECT_EQ(vantor::g_nominal[0x0000], 1); // illegal
}

TEST_F(AttachTest, ASecondAttachStartsAfresh) {
  Runtime& first = Attach();
  // Each counter gets a value that a fresh runtime cannot have, so anything carried over would
  // show.
  first.validations = 7;
  first.blocksFound = 5;
  first.nativeCalls = 3;
  first.entries.front().runs = 4;
  // The frame points into the first runtime's entries. Carried over, it would refer to entries
  // that are gone.
  first.cpu[0].frames.push_back({&first.entries.front(), 0, 0x06010000});

  Switches local;
  // With tracking off, the second attach publishes no map of its own. Only then do the null
  // pointer and zero size below prove that the first map was withdrawn, rather than replaced.
  local.Set("VANTOR_NO_CODE_TRACKING");
  Runtime& second = Attach();
  EXPECT_EQ(second.validations, 0u);
  EXPECT_EQ(second.blocksFound, 0u);
  EXPECT_EQ(second.nativeCalls, 0u);
  // The count starts again with each attach: 9, not 18.
  EXPECT_EQ(second.blocksLoaded, 9u);
  EXPECT_TRUE(second.cpu[0].frames.empty());
  for (const Entry& e : second.entries)
    EXPECT_EQ(e.runs, 0u);
  // The first runtime's code map went with it.
  EXPECT_EQ(vantor::machine::g_codeMap, nullptr);
  EXPECT_EQ(vantor::machine::g_codeSize, 0u);
}

TEST_F(AttachTest, ResetRunCountsForgetsEveryRun) {
  Runtime& rt = Attach();
  // Counting from 1 gives every entry a nonzero count, so one that the reset misses cannot pass
  // unnoticed.
  uint64_t n = 1;
  for (Entry& e : rt.entries)
    e.runs = n++;
  vantor::ResetRunCounts();
  for (const Entry& e : rt.entries)
    EXPECT_EQ(e.runs, 0u);
  // From here on rt refers to a runtime that no longer exists, so the last call is checked only by
  // its returning.
  vantor::g_rt.reset();
  vantor::ResetRunCounts(); // no runtime: nothing to do
}

TEST_F(AttachTest, BothProcessorsRunThroughTheDispatcher) {
  Runtime& rt = Attach();
  // The context must be the runtime itself, since the dispatcher is one function shared by both
  // processors.
  for (const vantor::machine::SH2* cpu : {&machine->master, &machine->slave}) {
    EXPECT_EQ(cpu->runner, &vantor::Dispatch);
    EXPECT_EQ(cpu->runnerContext, &rt);
  }
}

} // namespace
} // namespace attach_test
