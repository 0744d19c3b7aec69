// Exceptions and interrupts: the two-word frame, the vector taken, the
// handler's return to the right place, the interrupt mask and STOP.

#include <cstdio>
#include <sstream>

#include "m68k_harness.h"

namespace m68k_test {
namespace {

// Boots the exceptions program, which ends its start-up in STOP, and makes
// the CPU ready to run from the given label.
Rig Booted(const std::string& label) {
  Rig rig("m68k_exceptions");
  rig.cpu.Reset(true);
  rig.RunUntilStopped();
  rig.cpu.stopped = 0;
  rig.cpu.pc = rig.At(label);
  return rig;
}

TEST(M68KExceptions, ResetLoadsStackAndPcFromTheVectors) {
  Rig rig("m68k_exceptions");
  rig.cpu.d[3] = 0x1234;
  rig.cpu.pendingLevel = 5;
  rig.cpu.Reset(true);
  EXPECT_EQ(rig.cpu.a[7], 0x8000u);
  EXPECT_EQ(rig.cpu.pc, rig.At("start"));
  EXPECT_EQ(rig.cpu.SR(), 0x2700);
  EXPECT_EQ(rig.cpu.d[3], 0u);
  EXPECT_EQ(rig.cpu.pendingLevel, 0);
  rig.cpu.d[3] = 0x1234;
  rig.cpu.Reset(false); // a partial reset keeps the registers
  EXPECT_EQ(rig.cpu.d[3], 0x1234u);
}

struct TrapCase {
  const char* site;
  uint32_t d0, d1;
  uint8_t ccr;
  const char* handler;
  unsigned vector;
  const char* stackedPc; // label of the address in the frame
  unsigned cycles;
};

TEST(M68KExceptions, FrameVectorAndResumedExecution) {
  const TrapCase cases[] = {
      {"trap_site", 0, 0, 0, "on_trap5", 37, "trap_next", 34},
      {"chk_site", 0xFFFF, 5, 0, "on_chk", 6, "chk_next", 40},       // below zero
      {"chk_site", 10, 5, kN, "on_chk", 6, "chk_next", 40},          // above the bound
      {"trapv_site", 0, 0, kV, "on_trapv", 7, "trapv_next", 34},
      {"divu_site", 0x1234, 0, kC, "on_zero_divide", 5, "divu_next", 42},
      {"divs_site", 0x1234, 0, kC, "on_zero_divide", 5, "divs_next", 46}, // (A0) adds 4
      {"illegal_site", 0, 0, 0, "on_illegal", 4, "illegal_site", 34},
      {"line_a_site", 0, 0, 0, "on_line_a", 10, "line_a_site", 34},
      {"line_f_site", 0, 0, 0, "on_line_f", 11, "line_f_site", 34},
      {"rtd_site", 0, 0, 0, "on_illegal", 4, "rtd_site", 34},
      {"moves_site", 0, 0, 0, "on_illegal", 4, "moves_site", 34},
  };
  for (const TrapCase& test : cases) {
    SCOPED_TRACE(test.site);
    Rig rig = Booted(test.site);
    rig.cpu.d[0] = test.d0;
    rig.cpu.d[1] = test.d1;
    rig.cpu.a[0] = 0x3000; // a zero divisor in memory
    rig.cpu.SetSR(0x2300 | test.ccr);
    uint16_t sr = rig.cpu.SR();
    EXPECT_EQ(rig.cpu.Step(), test.cycles);
    EXPECT_EQ(rig.cpu.pc, rig.At(test.handler));
    EXPECT_EQ(rig.bus.Long(test.vector * 4), rig.At(test.handler));
    EXPECT_EQ(rig.cpu.a[7], 0x8000u - 6);
    // The frame holds the status as the instruction left it (CHK sets N,
    // a division by zero clears C).
    uint16_t stacked = rig.bus.Word(0x8000 - 6);
    EXPECT_EQ(stacked, (sr & 0xFF00) | (rig.cpu.SR() & 0xFF));
    EXPECT_EQ(rig.bus.Long(0x8000 - 4), rig.At(test.stackedPc));
    EXPECT_EQ(rig.cpu.mask, 3) << "only interrupts change the mask";
    EXPECT_EQ(rig.cpu.d[0], test.d0);
    if (std::string(test.site) == "chk_site") {
      EXPECT_EQ(rig.cpu.n, test.d0 == 0xFFFF ? 1 : 0);
    }
    if (test.vector == 5) {
      EXPECT_EQ(rig.cpu.c, 0);
    }
    // The handler returns; the instruction after the site runs once.
    std::string next = std::string(test.site).replace(std::string(test.site).find("_site"), 5, "_next");
    rig.RunTo(next);
    EXPECT_EQ(rig.cpu.a[7], 0x8000u);
    EXPECT_EQ(rig.cpu.SR(), stacked);
    rig.cpu.Step();
    EXPECT_EQ(rig.cpu.d[6], 1u);
    EXPECT_EQ(rig.cpu.d[7], 1u) << "handler ran once";
  }
}

TEST(M68KExceptions, NoTrapWhenTheConditionDoesNotHold) {
  struct Case {
    const char* site;
    uint32_t d0, d1;
    uint8_t ccr;
    const char* next;
    unsigned cycles;
  };
  for (const Case& test : {Case{"chk_site", 5, 5, 0, "chk_next", 10},
                           Case{"chk_site", 0, 5, 0, "chk_next", 10},
                           Case{"trapv_site", 0, 0, kN | kC, "trapv_next", 4}}) {
    SCOPED_TRACE(test.site);
    Rig rig = Booted(test.site);
    rig.cpu.d[0] = test.d0;
    rig.cpu.d[1] = test.d1;
    rig.cpu.SetCCR(test.ccr);
    EXPECT_EQ(rig.cpu.Step(), test.cycles);
    EXPECT_EQ(rig.cpu.pc, rig.At(test.next));
    EXPECT_EQ(rig.cpu.a[7], 0x8000u);
  }
}

TEST(M68KExceptions, FromUserModeSwitchesStacksAndBack) {
  Rig rig = Booted("trap_site");
  rig.cpu.SetSR(0x8000); // user mode, trace flag set
  rig.cpu.a[7] = 0x6000;
  EXPECT_EQ(rig.cpu.inactiveSp, 0x8000u) << "the supervisor stack moved aside";
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.s, 1);
  EXPECT_EQ(rig.cpu.t, 0);
  EXPECT_EQ(rig.cpu.a[7], 0x8000u - 6);
  EXPECT_EQ(rig.cpu.inactiveSp, 0x6000u);
  EXPECT_EQ(rig.bus.Word(0x8000 - 6), 0x8000);
  rig.RunTo("trap_next");
  EXPECT_EQ(rig.cpu.s, 0);
  EXPECT_EQ(rig.cpu.t, 1);
  EXPECT_EQ(rig.cpu.a[7], 0x6000u);
  EXPECT_EQ(rig.cpu.inactiveSp, 0x8000u);
  // A set trace flag never traces.
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.pc, rig.At("chk_site"));
  EXPECT_EQ(rig.cpu.d[7], 1u);
}

TEST(M68KExceptions, IllegalEncodings) {
  // Encodings that fall inside a line's families but that no 68000
  // instruction uses, several of them later CPUs' instructions.
  const uint16_t encodings[] = {
      0x4AFC, // ILLEGAL
      0x4E74, // RTD
      0x4E7A, // MOVEC
      0x0E00, // MOVES
      0x06C0, // RTM / CALLM
      0x7100, // MOVEQ with bit 8 set
      0x49C0, // EXTB.L
      0x4808, // LINK.L
      0x4C00, // MULx.L
      0xE8C0, // BFTST
      0x8140, // PACK
      0xC180, // EXG with an unused mode
      0x1E40, // MOVE.B to an address register
      0x15C0, // MOVE to a PC-relative destination
      0x003F, // ORI with an unused addressing mode
      0x42C8, // MOVE from CCR to an address register
  };
  for (uint16_t opcode : encodings) {
    SCOPED_TRACE(testing::Message() << std::hex << opcode);
    Rig rig = Booted("start");
    rig.bus.SetWord(0x4000, opcode);
    rig.cpu.pc = 0x4000;
    EXPECT_EQ(rig.cpu.Step(), 34u);
    EXPECT_EQ(rig.cpu.pc, rig.At("on_illegal"));
    EXPECT_EQ(rig.bus.Long(0x8000 - 4), 0x4000u);
  }
}

TEST(M68KExceptions, IllegalEncodingsAreReportedEightTimes) {
  vantor::sound::g_m68kIllegalReports = 8;
  char expected[96];
  testing::internal::CaptureStderr();
  for (int i = 0; i < 10; ++i) {
    Rig rig = Booted("line_a_site");
    std::snprintf(expected, sizeof expected,
                  "sound CPU: instruction A123 at %06X is not one this interpreter runs",
                  rig.At("line_a_site"));
    rig.cpu.Step();
  }
  std::string output = testing::internal::GetCapturedStderr();
  std::istringstream lines(output);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line, expected);
    ++count;
  }
  EXPECT_EQ(count, 8);
}

// Interrupts ---------------------------------------------------------------

TEST(M68KInterrupts, LevelAgainstMask) {
  struct Case {
    uint8_t mask, level;
    bool taken;
  };
  const Case cases[] = {{0, 0, false}, {0, 1, true},  {3, 3, false}, {3, 4, true}, {2, 5, true},
                        {6, 6, false}, {6, 7, true},  {7, 6, false}, {7, 7, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << int(test.mask) << " level " << int(test.level));
    Rig rig = Booted("nops");
    rig.cpu.mask = test.mask;
    rig.cpu.pendingLevel = test.level;
    uint16_t sr = rig.cpu.SR();
    unsigned cycles = rig.cpu.Step();
    if (!test.taken) {
      EXPECT_EQ(cycles, 4u);
      EXPECT_EQ(rig.cpu.pc, rig.At("nops") + 2);
      continue;
    }
    EXPECT_EQ(cycles, 44u);
    EXPECT_EQ(rig.cpu.pc, rig.At("on_level" + std::to_string(test.level)));
    EXPECT_EQ(rig.cpu.mask, test.level);
    EXPECT_EQ(rig.bus.Word(0x8000 - 6), sr);
    EXPECT_EQ(rig.bus.Long(0x8000 - 4), rig.At("nops"));
  }
}

TEST(M68KInterrupts, MaskableLevelReentersWhileItStaysAboveTheMask) {
  Rig rig = Booted("nops");
  rig.cpu.mask = 0;
  rig.cpu.pendingLevel = 3;
  rig.cpu.Step(); // enter
  rig.cpu.Step(); // count
  rig.cpu.Step(); // return, mask 0 again
  EXPECT_EQ(rig.cpu.pc, rig.At("nops"));
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.pc, rig.At("on_level3"));
}

TEST(M68KInterrupts, LevelSevenIsTakenOncePerRise) {
  Rig rig = Booted("nops");
  rig.cpu.mask = 0;
  rig.cpu.pendingLevel = 7;
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.pc, rig.At("on_level7"));
  rig.cpu.Step();
  rig.cpu.Step(); // returns with mask 0; level 7 is still pending
  EXPECT_EQ(rig.cpu.pc, rig.At("nops"));
  rig.cpu.Step();
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.pc, rig.At("nops") + 4);
  EXPECT_EQ(rig.cpu.d[7], 1u);
  rig.cpu.pendingLevel = 0;
  rig.cpu.Step();
  rig.cpu.pendingLevel = 7; // a new rise
  EXPECT_EQ(rig.cpu.Step(), 44u);
  EXPECT_EQ(rig.cpu.pc, rig.At("on_level7"));
  EXPECT_EQ(rig.bus.Long(0x8000 - 4), rig.At("nops") + 6);
}

TEST(M68KInterrupts, StopWaitsForAnInterruptAboveItsMask) {
  Rig rig = Booted("stop_site");
  EXPECT_EQ(rig.cpu.Step(), 4u);
  EXPECT_EQ(rig.cpu.stopped, 1);
  EXPECT_EQ(rig.cpu.mask, 0);
  EXPECT_EQ(rig.cpu.pc, rig.At("stop_next"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rig.cpu.Step(), 4u);
    EXPECT_EQ(rig.cpu.pc, rig.At("stop_next"));
  }
  rig.cpu.pendingLevel = 3;
  EXPECT_EQ(rig.cpu.Step(), 44u);
  EXPECT_EQ(rig.cpu.stopped, 0);
  EXPECT_EQ(rig.cpu.pc, rig.At("on_level3"));
  EXPECT_EQ(rig.bus.Long(0x8000 - 4), rig.At("stop_next"));
  rig.cpu.pendingLevel = 0;
  rig.RunTo("stop_next");
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.d[6], 1u);
}

TEST(M68KInterrupts, StopWithALevelAlreadyPending) {
  struct Case {
    uint8_t level;
    bool wakes; // STOP sets mask 1
  };
  for (const Case& test : {Case{2, true}, Case{1, false}}) {
    Rig rig = Booted("stop_mask1");
    rig.cpu.pendingLevel = test.level; // held off by mask 7 until STOP lowers it
    rig.cpu.Step();
    EXPECT_EQ(rig.cpu.stopped, 1);
    rig.cpu.Step();
    EXPECT_EQ(rig.cpu.stopped, test.wakes ? 0 : 1) << "level " << int(test.level);
    if (test.wakes) {
      EXPECT_EQ(rig.cpu.pc, rig.At("on_level2"));
    }
  }
}

} // namespace
} // namespace m68k_test
