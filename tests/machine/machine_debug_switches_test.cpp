// The memory functions' debugging switches, each read from the environment
// of a fresh process: the writer statistics printed at exit and the watched
// 32-bit write.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "expect_output.h"
#include "machine/machine.h"

using namespace vantor::machine;

namespace {

TEST(DebugSwitches, WritersCountsWritesInTheRangeByProcessorAndPc) {
  ExpectOutput(
      "VANTOR_WRITERS", "6001000-6001010",
      [] {
        auto m = std::make_unique<Machine>();
        m->Reset(true);
        m->master.pc = 0x06004000;
        m->master.Write32(0x06001000, 1);
        m->master.Write8(0x26001004, 1); // the range holds masked addresses
        m->slave.pc = 0x06005000;
        m->slave.Write16(0x0600100E, 1);
        m->master.Write32(0x06001010, 1); // the end is outside
        m->master.Write32(0x06000FFC, 1);
      },
      "^writer S 06005000: 1\nwriter M 06004000: 2\n$");
}

TEST(DebugSwitches, WatchWriteReportsThe32BitWritesToOneAddress) {
  ExpectOutput(
      "VANTOR_WATCH_WRITE", "6001000",
      [] {
        auto m = std::make_unique<Machine>();
        m->Reset(true);
        m->master.pc = 0x06004000;
        m->master.pr = 0x06004100;
        m->master.Write32(0x26001002, 0xCAFE); // aligned, compared in the low 27 bits
        m->master.Write16(0x06001000, 1);      // 16-bit writes are not watched
        m->master.Write32(0x06001004, 1);
      },
      "^write 26001000 = 0000CAFE at PC 06004000 PR 06004100\n$");
}

// The same switches see the stores of interpreted code, which reach work
// RAM through the interpreter's own fast path: a MOV.L R0,@R1 to the
// watched address, then a loop on itself.
void RunStoreLoop(Machine& m, uint32_t target, uint32_t value) {
  const uint8_t code[] = {
      0xD1, 0x01, // mov.l @(1,pc),r1 (the long word at 06004008)
      0x21, 0x02, // mov.l r0,@r1
      0xAF, 0xFE, // bra itself
      0x00, 0x09, // nop
      static_cast<uint8_t>(target >> 24), static_cast<uint8_t>(target >> 16), static_cast<uint8_t>(target >> 8),
      static_cast<uint8_t>(target),
  };
  for (size_t i = 0; i < sizeof code; ++i)
    m.ramHigh[0x4000 + i] = code[i];
  m.master.pc = 0x06004000;
  m.master.pr = 0x06004100;
  m.master.r[0] = value;
  m.master.Advance(40, 0);
}

TEST(DebugSwitches, InterpretedStoresAreCountedAndWatched) {
  ExpectOutput(
      "VANTOR_WRITERS", "6001000-6001010",
      [] {
        auto m = std::make_unique<Machine>();
        m->Reset(true);
        RunStoreLoop(*m, 0x26001008, 1);
      },
      "^writer M 06004002: 1\n$");
  ExpectOutput(
      "VANTOR_WATCH_WRITE", "6001000",
      [] {
        auto m = std::make_unique<Machine>();
        m->Reset(true);
        RunStoreLoop(*m, 0x06001000, 0xCAFE);
      },
      "^write 06001000 = 0000CAFE at PC 06004002 PR 06004100\n$");
}

} // namespace
