// System control instructions and exceptions: control-register moves,
// TRAPA, RTE and undefined opcodes with their report budget.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "interp_rig.h"
#include "machine/sh2_exec.h"

using namespace interp_test;

namespace {

// Runs parts of one assembled guest program and checks the registers and memory they leave behind.
// The constructor points the vector base of both processors at the same guest table, so an
// exception on either one enters the same handlers. Each test fills in whatever state its part
// needs, calls Run, which sets PC and stack pointer and executes up to the label "end", and then
// reads the processor. The handlers leave their evidence in registers: r9 holds the vector number,
// r10 the stacked PC and r11 the stacked SR.
struct SystemRig : GuestRig {
  SystemRig() : GuestRig("interp_system") {
    cpu().vbr = At("vectors");
    machine->slave.vbr = At("vectors");
  }
  // Runs a part from its label to the common end.
  void Run(SH2& which, const char* part, uint32_t stack = kStackTop) {
    which.pc = At(part);
    which.r[15] = stack;
    // A failed ASSERT leaves only this function, so the calling test carries on and its own checks
    // then look at a run that never reached "end".
    ASSERT_TRUE(RunTo(which, "end"));
  }
  void Run(const char* part) { Run(cpu(), part); }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline adds no empty entry for a final newline, so the number of lines equals the number of
  // reports.
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

} // namespace

TEST(InterpSystem, ControlRegisterMovesInEveryForm) {
  SystemRig rig;
  rig.Run("control");
  const uint32_t frameIn = rig.At("frame_in"), frameOut = rig.At("frame_out");
  const Expect results[] = {
      {"ldc/stc sr keeps only 0x3F3", 0x3F3},
      {"ldc/stc gbr", 0xFFFFFFFF},
      {"ldc/stc vbr", 0x55},
      {"lds/sts mach", 0xFFFFFFFF},
      {"lds/sts macl", 0x33},
      {"lds/sts pr", 0x44},
      {"ldc.l sr keeps only 0x3F3", 0x301},
      {"ldc.l vbr", 0x55555554},
      {"post-increment passed six longs", frameIn + 24},
      {"pre-decrement passed six longs", frameOut},
  };
  ExpectResults(rig, results);
  SH2& cpu = rig.cpu();
  EXPECT_EQ(cpu.gbr, 0x11111111u);
  EXPECT_EQ(cpu.mach, 0x22222222u);
  EXPECT_EQ(cpu.macl, 0x33333333u);
  EXPECT_EQ(cpu.pr, 0x44444444u);
  // Listed from the lowest address upwards. Pre-decrement fills the frame from the top, so gbr at
  // frame_out + 20 is stored first and sr at frame_out last.
  const uint32_t stored[] = {0, rig.At("vectors"), 0x44444444, 0x33333333, 0x22222222,
                             0x11111111}; // sr, vbr, pr, macl, mach, gbr
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(rig.Long(frameOut + 4 * i), stored[i]) << "frame_out long " << i;
}

TEST(InterpSystem, TrapaEntersThroughTheVectorTableAndRteReturns) {
  SystemRig rig;
  rig.Run("trap");
  SH2& cpu = rig.cpu();
  EXPECT_EQ(cpu.r[9], 0x20u) << "handler of vector 0x20";
  EXPECT_EQ(cpu.r[10], rig.At("after_trap")) << "stacked PC";
  EXPECT_EQ(cpu.r[11], 0x10u) << "stacked SR";
  EXPECT_EQ(cpu.r[12], 0x10u) << "the mask is unchanged inside the handler";
  EXPECT_EQ(cpu.r[15], kStackTop);
  EXPECT_EQ(cpu.sr, 0x10u);
}

TEST(InterpSystem, RteTakesPcAndSrFromTheStackAfterItsSlot) {
  SystemRig rig;
  // RTE pops two long words, PC first and SR above it, so starting 8 bytes down brings r15 back to
  // exactly kStackTop.
  const uint32_t frame = kStackTop - 8;
  rig.SetLong(frame, rig.At("rte_dest"));
  rig.SetLong(frame + 4, 0xFFFFFFFF);
  rig.cpu().r[1] = 0;
  rig.Run(rig.cpu(), "rte_part", frame);
  EXPECT_EQ(rig.cpu().r[1], 1u) << "the slot ran, the instruction after it did not";
  EXPECT_EQ(rig.cpu().sr, 0x3F3u);
  EXPECT_EQ(rig.cpu().r[15], kStackTop);
}

TEST(InterpSystem, UndefinedOpcodesPushTheirOwnAddress) {
  struct Case {
    const char* part;
    uint32_t opcodeOffset; // from the part's label
    uint32_t vector;
  };
  // The slot case expects offset 2 because a two-byte branch stands at the label and the undefined
  // opcode follows in its delay slot; that also changes the vector from 4 to 6.
  const Case cases[] = {{"illegal", 0, 4}, {"illegal_slot", 2, 6}};
  for (const Case& c : cases) {
    SystemRig rig;
    SH2& cpu = rig.cpu();
    cpu.sr = 0x301;
    testing::internal::CaptureStderr();
    rig.Run(c.part);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cpu.r[9], c.vector) << c.part;
    // The handler ran as ordinary code: the dropped branch did not turn its
    // first instruction into a slot.
    EXPECT_EQ(cpu.r[10], rig.At(c.part) + c.opcodeOffset) << c.part << ": stacked PC";
    EXPECT_EQ(cpu.r[11], 0x301u) << c.part << ": stacked SR";
    EXPECT_EQ(cpu.sr, 0x301u) << c.part << ": the mask is unchanged";
    // PC and SR, 8 bytes, are still on the stack at the end, unlike in the TRAPA test, where RTE
    // has popped them.
    EXPECT_EQ(cpu.r[15], kStackTop - 8) << c.part;
  }
}

TEST(InterpSystem, BothProcessorsShareOneBudgetOfEightReports) {
  // The budget is a process-wide global that earlier tests may have drawn on, so it is refilled
  // before counting.
  vantor::machine::g_illegalReportsLeft = vantor::machine::kIllegalReportBudget;
  SystemRig rig;
  SH2& master = rig.cpu();
  SH2& slave = rig.machine->slave;
  testing::internal::CaptureStderr();
  // Five rounds on two processors raise ten exceptions, two more than the budget, so the last
  // round prints nothing.
  for (int i = 0; i < 5; ++i) {
    rig.Run(master, "illegal");
    rig.Run(slave, "illegal", kStackTop - 0x1000);
  }
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  char first[64], second[64];
  std::snprintf(first, sizeof first, "master CPU: illegal instruction FFFF at %08X",
                rig.At("illegal"));
  std::snprintf(second, sizeof second, "slave CPU: illegal instruction FFFF at %08X",
                rig.At("illegal"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], second);
  // The reports stopped, the exceptions did not.
  EXPECT_EQ(master.r[9], 4u);
  EXPECT_EQ(slave.r[9], 4u);
  EXPECT_EQ(slave.r[10], rig.At("illegal"));
}
