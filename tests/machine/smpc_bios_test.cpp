// The native BIOS's clock-change service on the whole machine: the service
// hands the change to the SMPC and waits on its idle stub; the SMPC's clock
// change ends in the NMI that returns to the caller.

#include <gtest/gtest.h>

#include "bios_rig.h"
#include "machine/machine.h"

namespace {

using bios_test::BiosRig;

TEST(SmpcWithBios, ClockChangeServiceEndsOnTheSmpcsNmi) {
  BiosRig rig("bios_clock");
  vantor::machine::Machine& m = *rig.machine;
  const uint32_t end = rig.At("end");
  const auto atEnd = [&] { return m.master.pc >= end && m.master.pc < end + 4; };
  for (int steps = 0; !atEnd() && steps < 20000; ++steps)
    m.Run();
  ASSERT_TRUE(atEnd()) << "pc " << std::hex << m.master.pc;

  EXPECT_EQ(m.smpcCommands[0x0E], 1u);
  EXPECT_TRUE(m.clock352);
  EXPECT_EQ(m.clockRate, 28636364u);
  EXPECT_GE(m.now, 200000u) << "the change takes its delay";
  EXPECT_FALSE(m.slaveOn);
  const bios_test::Expect results[] = {{"caller's sr", 0x31}, {"clock mode copy", 1}};
  bios_test::ExpectResults(rig, results);
}

} // namespace
