// Whether translations still match memory: versions of one address, the
// verdict cached per code epoch, writes made by guest code, the audit of
// writes behind the code map, whole functions, and frames.

#include <gtest/gtest.h>

#include <string>

#include "attach_rig.h"
#include "support/guest.h"

namespace attach_test {
namespace {

using vantor::CodeMatches;
using vantor::g_blocks_0;
using vantor::g_functions_1;
using vantor::kRegionHigh;
using vantor::kRegionLow;
using vantor::kRegionRom;
using vantor::machine::g_codeEpoch;

class CodeValidation : public AttachTest {
protected:
  // The two versions of 0x06010000 as attach chained them.
  Entry& VersionA() { return *Chain(0x06010000)[1]; } // mov #1,r0; rts; nop
  Entry& VersionB() { return *Chain(0x06010000)[0]; } // mov #2,r0; nop; rts; nop
  vantor::Region& High() { return vantor::g_rt->regions[kRegionHigh]; }

  bool Matches(Entry& e, uint32_t offset = 0x10000) { return CodeMatches(*vantor::g_rt, e, High(), offset); }

  void PokeRecord(const vantor::BlockRecord& record) {
    Poke(record.address, record.code, 2u * record.instructionCount);
  }
  // All blocks of a function, at their addresses.
  void PokeFunction(const vantor::FunctionRecord& f) {
    for (uint32_t k = 0; k < f.blockCount; ++k)
      Poke(f.address + f.blocks[k].offset, f.blocks[k].code, f.blocks[k].byteLength);
  }
};

TEST_F(CodeValidation, TheVersionInMemoryMatchesUntilGuestCodeLoadsAnother) {
  PokeRecord(g_blocks_0[1]); // memory holds version B
  Runtime& rt = Attach();
  ASSERT_TRUE(rt.codeTracking);
  EXPECT_FALSE(Matches(VersionA()));
  EXPECT_TRUE(Matches(VersionB()));
  EXPECT_EQ(rt.validations, 2u);

  // Same epoch: the cached verdicts stand, nothing is compared.
  EXPECT_FALSE(Matches(VersionA()));
  EXPECT_TRUE(Matches(VersionB()));
  EXPECT_EQ(rt.validations, 2u);

  // A write into a line without code leaves the epoch and the verdicts alone.
  machine->master.Write32(0x06010040, 0x12345678);
  EXPECT_TRUE(Matches(VersionB()));
  EXPECT_EQ(rt.validations, 2u);

  // The guest copies version A over the code with word stores, run by the
  // interpreter behind the installed runner.
  const testing_support::GuestProgram program = testing_support::LoadGuest("rtattach_overlay");
  Poke(program.loadAddress, program.bytes.data(), program.bytes.size());
  vantor::machine::SH2& cpu = machine->master;
  cpu.pc = program.Symbol("_start");
  cpu.r[15] = 0x060FFF00;
  const uint64_t before = g_codeEpoch;
  uint64_t total = 0;
  for (int i = 0; i < 1000 && (cpu.pc != program.Symbol("done") || cpu.delaySlot); ++i)
    total = cpu.Advance(total + 1, total);
  ASSERT_EQ(cpu.pc, program.Symbol("done"));
  EXPECT_EQ(g_codeEpoch - before, 3u); // one raise per store into the marked line

  // The dispatcher compared the guest program's own blocks meanwhile.
  const uint64_t compared = rt.validations;
  EXPECT_TRUE(Matches(VersionA()));
  EXPECT_FALSE(Matches(VersionB()));
  EXPECT_EQ(rt.validations - compared, 2u);
}

TEST_F(CodeValidation, WithoutCodeTrackingEveryUseCompares) {
  switches.Set("VANTOR_NO_CODE_TRACKING");
  PokeRecord(g_blocks_0[1]);
  Runtime& rt = Attach();
  for (uint64_t n = 1; n <= 3; ++n) {
    EXPECT_TRUE(Matches(VersionB()));
    EXPECT_EQ(rt.validations, n);
  }
}

TEST_F(CodeValidation, TheAuditNamesCodeChangedBehindTheCodeMap) {
  switches.Set("VANTOR_VERIFY_CODE");
  PokeRecord(g_blocks_0[1]);
  Runtime& rt = Attach();
  ASSERT_TRUE(rt.verifyCode);
  testing::internal::CaptureStderr();
  // With the audit on every use compares; an unchanged memory agrees.
  EXPECT_TRUE(Matches(VersionB()));
  EXPECT_TRUE(Matches(VersionB()));
  EXPECT_EQ(rt.validations, 2u);
  EXPECT_EQ(rt.unnoticedChanges, 0u);

  // Ten changes made straight into host memory, unseen by the code map.
  for (int i = 0; i < 10; ++i) {
    Host(0x06010001) ^= 0x01;
    EXPECT_EQ(Matches(VersionB()), i % 2 == 1);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rt.unnoticedChanges, 10u);
  std::string eight;
  for (int i = 0; i < 8; ++i)
    eight += "vantor: code at 06010000 changed without a write being noticed\n";
  EXPECT_EQ(err, eight);

  // A noticed write is no disagreement.
  machine->master.Write16(0x06010000, 0xE001);
  EXPECT_FALSE(Matches(VersionB()));
  EXPECT_EQ(rt.unnoticedChanges, 10u);
}

TEST_F(CodeValidation, AFunctionMatchesOnlyWhileAllItsBlocksDo) {
  const vantor::FunctionRecord& f = g_functions_1[0]; // blocks at 0, -8, +8
  PokeFunction(f);
  Runtime& rt = Attach();
  Entry& entry = *FunctionEntry(f.address);
  Entry& below = *Chain(0x060107F8)[0];
  Entry& above = *Chain(0x06010808)[0];
  EXPECT_TRUE(Matches(entry, 0x10800));
  EXPECT_TRUE(vantor::InnerBlockMatches(rt, below, High(), 0x107F8));
  EXPECT_TRUE(vantor::InnerBlockMatches(rt, above, High(), 0x10808));

  // Overwriting the last block spoils the function, whichever way it is entered.
  machine->master.Write16(0x0601080A, 0x0009);
  EXPECT_FALSE(vantor::InnerBlockMatches(rt, below, High(), 0x107F8));
  EXPECT_FALSE(Matches(entry, 0x10800));

  machine->master.Write16(0x0601080A, 0x000B);
  EXPECT_TRUE(Matches(entry, 0x10800));

  // An inner block whose function would start before the region never matches.
  ++g_codeEpoch;
  EXPECT_FALSE(vantor::InnerBlockMatches(rt, above, High(), 0x4));
}

TEST_F(CodeValidation, CodeThatWouldRunPastItsRegionNeverMatches) {
  const vantor::FunctionRecord& f = g_functions_1[0];
  // What fits of each piece of code is in memory at the place tried.
  Poke(0x060FFFFC, g_blocks_0[1].code, 4);
  Poke(0x06000004, f.blocks[0].code, f.blocks[0].byteLength);
  Poke(0x0600000C, f.blocks[2].code, f.blocks[2].byteLength);
  Runtime& rt = Attach();
  // Copies, so that no verdict cached at the entries' own places answers.
  Entry block = VersionB();
  Entry function = *FunctionEntry(f.address);
  struct {
    const char* what;
    Entry* entry;
    uint32_t offset;
  } const cases[] = {
      {"block running past the end", &block, 0xFFFFC},
      {"function whose lower block lies before the start", &function, 4},
  };
  for (const auto& c : cases) {
    const uint64_t validations = rt.validations;
    EXPECT_FALSE(Matches(*c.entry, c.offset)) << c.what;
    EXPECT_EQ(rt.validations, validations + 1) << c.what;
  }
}

TEST_F(CodeValidation, FramesAreTakenUpOnlyInWorkRamOverMatchingCode) {
  const vantor::FunctionRecord& f = g_functions_1[0];
  PokeFunction(f);
  PokeRecord(g_blocks_0[1]);
  PokeRecord(g_blocks_0[6]); // low work RAM
  PokeRecord(g_blocks_0[7]); // ROM
  Runtime& rt = Attach();
  Entry* function = FunctionEntry(f.address);
  Entry* low = Chain(0x00210000)[0];
  Entry* rom = Chain(0x00001100)[0];
  struct {
    const char* what;
    Entry* entry;
    uint32_t blockIndex;
    uint32_t returnPc;
    bool valid;
  } const cases[] = {
      {"function entry", function, 0, 0x06010800, true},
      {"block below the entry", function, 1, 0x060107F8, true},
      {"block above the entry", function, 2, 0x06010808, true},
      {"cache-through mirror", function, 2, 0x26010808, true},
      {"index past the blocks", function, 5, 0x06010800, true},
      {"function misplaced", function, 1, 0x06010800, false},
      {"top bits set", function, 0, 0x46010800, false},
      {"version in memory", &VersionB(), 0, 0x06010000, true},
      {"other version", &VersionA(), 0, 0x06010000, false},
      {"low work RAM", low, 0, 0x00210000, true},
      {"low work RAM mirror", low, 0, 0x20210000, true},
      {"ROM", rom, 0, 0x00001100, false},
  };
  for (const auto& c : cases) {
    // A fresh epoch for each case: a verdict is cached per entry, not per place.
    ++g_codeEpoch;
    EXPECT_EQ(vantor::FrameValid(rt, {c.entry, c.blockIndex, c.returnPc}), c.valid) << c.what;
  }
  // The ROM code itself matches; it is only never taken up.
  ++g_codeEpoch;
  EXPECT_TRUE(CodeMatches(rt, *rom, rt.regions[kRegionRom], 0x1100));
  EXPECT_TRUE(CodeMatches(rt, *low, rt.regions[kRegionLow], 0x10000));
}

TEST_F(CodeValidation, ANewEpochInvalidatesEveryCachedVerdict) {
  PokeRecord(g_blocks_0[1]);
  Runtime& rt = Attach();
  EXPECT_TRUE(Matches(VersionB()));
  EXPECT_FALSE(Matches(VersionA()));
  Poke(0x06010000, g_blocks_0[0].code, 6); // behind the map: the cache still says B
  EXPECT_TRUE(Matches(VersionB()));
  EXPECT_EQ(rt.validations, 2u);
  ++g_codeEpoch; // as a state load does
  EXPECT_FALSE(Matches(VersionB()));
  EXPECT_TRUE(Matches(VersionA()));
  EXPECT_EQ(rt.validations, 4u);
}

} // namespace
} // namespace attach_test
