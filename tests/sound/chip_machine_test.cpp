// The chip inside the machine: the 68000 programs it and takes its
// interrupts, the SH-2 side reaches it through the bus and its main-CPU line.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "machine/machine.h"
#include "support/guest.h"

namespace {

using vantor::machine::Machine;

uint32_t Long(const Machine& m, uint32_t address) {
  const uint8_t* p = m.soundRam.data() + address;
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

TEST(ChipMachine, TheSoundCpuTakesTimerInterruptsAtTheChipsLevel) {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  const testing_support::GuestProgram program = testing_support::LoadGuest("chip_timer");
  program.PlaceIn(*m);
  m->m68k.Reset(true);
  m->soundOn = true;
  // The SH-2 side enables timer A on its own line.
  m->BusWrite16(0x5B0042A, 0x0040);
  EXPECT_EQ(m->BusRead16(0x5B00404), 0x0900u);

  // A preset of 0xF0 fires at the 16th sample and then every 256; each
  // interrupt is taken in the sample after.
  const uint32_t count = program.Symbol("count");
  for (int n = 1; n <= 800; ++n) {
    m->SoundSample();
    if (n == 16) {
      EXPECT_EQ(Long(*m, count), 0u);
    } else if (n == 17) {
      EXPECT_EQ(Long(*m, count), 1u);
      EXPECT_EQ(m->m68k.pendingLevel, 0) << "acknowledged";
      EXPECT_NE(m->scu.ist & 1u << 6, 0u) << "the main-CPU side stays pending";
    }
  }
  EXPECT_EQ(Long(*m, count), 4u);
  EXPECT_EQ(m->chip->sampleCount, 800u);
}

} // namespace
