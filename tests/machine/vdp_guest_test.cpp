// The slave processor's video interrupts from the guest's side: a slave
// program logs every H-blank-in, V-blank-in and V-blank-out interrupt it
// takes with the line counter it reads on entry.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "support/guest.h"

using namespace vantor::machine;

namespace {

constexpr uint32_t kHblankIn = 0x41, kVblankOut = 0x42, kVblankIn = 0x43;

uint32_t ReadLong(const Machine& m, uint32_t address) {
  const uint8_t* p = m.ramHigh + (address & 0xFFFFF);
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

uint32_t Entry(uint32_t vector, uint32_t line) { return vector << 16 | line; }

using VdpGuest = MachineTest;

TEST_F(VdpGuest, TheSlaveTakesEveryVideoInterruptOnItsLine) {
  const testing_support::GuestProgram program = testing_support::LoadGuest("vdp_slave_interrupts");
  ASSERT_FALSE(program.bytes.empty());
  program.PlaceIn(m());
  m().master.pc = program.Symbol("_start");
  m().slave.pc = program.Symbol("slave_start");
  m().slaveOn = true;

  // From the reset to three frame-done points: the display lines of three
  // frames and the blanking between them.
  std::vector<uint32_t> expected;
  for (int frame = 0; frame < 3; ++frame) {
    if (frame > 0) {
      expected.push_back(Entry(kVblankOut, 262));
      expected.push_back(Entry(kHblankIn, 262)); // the last line is out of V-blank
    }
    for (uint32_t line = 0; line < 224; ++line)
      expected.push_back(Entry(kHblankIn, line));
    expected.push_back(Entry(kVblankIn, 224));
  }
  for (int frame = 0; frame < 3; ++frame)
    m().RunFrame();

  const uint32_t log = program.Symbol("log");
  const uint32_t cursor = ReadLong(m(), program.Symbol("cursor"));
  ASSERT_LE(cursor, program.Symbol("log_end"));
  std::vector<uint32_t> taken;
  for (uint32_t a = log; a < cursor; a += 4)
    taken.push_back(ReadLong(m(), a));
  EXPECT_EQ(taken, expected);
}

} // namespace
