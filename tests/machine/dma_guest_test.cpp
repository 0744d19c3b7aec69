// DMA that hostile or careless guest code aims at itself: an SCU transfer
// that writes GO into its own channel, an SCU table without its end mark,
// and SH-2 transfers that write their own CHCR or DMAOR with DE set. Each
// runs once, raises its end once, and the program goes on.

#include <gtest/gtest.h>

#include <cstring>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "support/guest.h"

using namespace vantor::machine;
using testing_support::GuestProgram;
using testing_support::LoadGuest;

namespace {

constexpr uint32_t kTableEntries = 4096; // what one start of a channel takes at most
constexpr uint32_t kDma0End = 1u << 11, kDma1End = 1u << 10;

using DmaGuest = MachineTest;

TEST_F(DmaGuest, TransfersThatStartThemselvesRunOnceAndTheProgramGoesOn) {
  const GuestProgram program = LoadGuest("dma_restart");
  program.PlaceIn(m());
  m().master.pc = program.Symbol("_start");
  for (int frame = 0; frame < 2; ++frame)
    m().RunFrame();

  auto word = [&](const char* symbol) { return m().BusRead32(program.Symbol(symbol) & 0x7FFFFFF); };
  EXPECT_EQ(word("steps"), 4u) << "the program got through every transfer";
  EXPECT_GE(m().master.pc, program.Symbol("main"));
  EXPECT_LE(m().master.pc, program.Symbol("main") + 4);

  // SCU channel 0 took the GO word into D0EN: enabled, not started again.
  const ScuDmaChannel& ch0 = m().scu.dma[0];
  EXPECT_TRUE(ch0.enabled);
  EXPECT_EQ(m().scu.registers[0x10 / 4], 0x101u);
  // SCU channel 1 walked its endless table as far as one start goes: the
  // two written entries copied, the table address kept just past the last
  // entry taken.
  EXPECT_EQ(word("copy"), word("pattern"));
  EXPECT_EQ(m().BusRead32((program.Symbol("copy") + 4) & 0x7FFFFFF),
            m().BusRead32((program.Symbol("pattern") + 4) & 0x7FFFFFF));
  EXPECT_EQ(m().scu.dma[1].writeAddress, (program.Symbol("table") + 12 * kTableEntries) & 0x7FFFFFF);
  // Each channel's end was raised (nothing is unmasked, so both wait in IST).
  EXPECT_EQ(word("ist_seen") & (kDma0End | kDma1End), kDma0End | kDma1End);

  // SH-2 channels: the word each wrote over its own register stands, the
  // transfer ended once (TE set, count used up) and nothing ran again.
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE("SH-2 DMA channel " + std::to_string(c));
    const Sh2DmaChannel& ch = m().master.dma[c];
    EXPECT_EQ(ch.CHCR, 0x0803u);
    EXPECT_EQ(ch.TCR, 0u);
    EXPECT_EQ(m().master.dmaRunning, 0u);
  }
  EXPECT_EQ(m().master.DMAOR, 1u);
  EXPECT_EQ(m().master.dma[0].DAR, 0xFFFFFF8Cu) << "fixed addresses";
}

} // namespace
