// The SCU as a guest program on the master sees it: its own vector table,
// timer 0 firing once a frame, a DMA copy started by register whose end
// interrupt arrives, and every source masked after an interrupt is taken
// until the program writes IMS again.

#include <gtest/gtest.h>

#include <cstring>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "support/guest.h"

using namespace vantor::machine;
using testing_support::GuestProgram;
using testing_support::LoadGuest;

namespace {

uint32_t Long(Machine& m, uint32_t address) { return m.BusRead32(address & 0x7FFFFFF); }

using ScuGuest = MachineTest;

TEST_F(ScuGuest, HandlersSeeTimerZeroAndTheDmaEnd) {
  struct Case {
    const char* name;
    uint32_t rearm;
    uint32_t timer0Fires; // over three frames
  } const cases[] = {
      // Frame 1 starts at line 0 with the count at 0; frames 2 and 3 count
      // from their V-blank out.
      {"IMS written again in each handler", 1, 3},
      // The DMA end is taken first and leaves everything masked.
      {"IMS left as the interrupt left it", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const GuestProgram program = LoadGuest("scu_interrupts");
    program.PlaceIn(m());
    m().BusWrite32(program.Symbol("rearm"), c.rearm);
    m().master.pc = program.Symbol("_start");
    for (int frame = 0; frame < 3; ++frame)
      m().RunFrame();

    EXPECT_EQ(Long(m(), program.Symbol("dma_count")), 1u);
    for (uint32_t i = 0; i < 16; i += 4)
      EXPECT_EQ(Long(m(), program.Symbol("copy") + i), Long(m(), program.Symbol("pattern") + i));
    EXPECT_EQ(Long(m(), program.Symbol("timer0_count")), c.timer0Fires);
    if (c.timer0Fires > 1) {
      // V-blank out begins line 262: the tenth H-blank-in after it is line 8's.
      EXPECT_EQ(Long(m(), program.Symbol("timer0_line")), 8u);
    }
    EXPECT_EQ(Long(m(), program.Symbol("unexpected")), 0u);
    EXPECT_EQ(m().BusRead32(0x5FE00A0), c.rearm ? 0xBFFFu & ~(1u << 3 | 1u << 11) : 0xBFFFu);
    EXPECT_GE(m().master.pc, program.Symbol("main")) << "back in the main loop";
    EXPECT_LE(m().master.pc, program.Symbol("main") + 4);
  }
}

} // namespace
