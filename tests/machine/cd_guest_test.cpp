// A guest program on the interpreter reads the test disc's first sectors
// through the CD block's registers and data port, as the game does.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cd_fixture.h"
#include "support/guest.h"

using cd_test::CdTest;

namespace {

// Guest addresses come in whole: the mask turns 0x06004010 into offset 0x4010 of high RAM. The two
// bytes are joined high byte first, as the guest stores them.
uint16_t Word(const vantor::machine::Machine& m, uint32_t address) {
  const uint8_t* p = m.ramHigh + (address & 0xFFFFF);
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

TEST_F(CdTest, AGuestReadsSectorsThroughTheDataPort) {
  const testing_support::GuestProgram program = testing_support::LoadGuest("cd_read");
  program.PlaceIn(m());
  m().master.pc = program.Symbol("_start");
  const uint32_t done = program.Symbol("done");
  // The guest finishes in a loop at done, so a frame can stop on either of its two-byte
  // instructions. The limit of 30 frames turns a stuck guest into a failed assertion.
  for (int frame = 0; frame < 30 && m().master.pc != done && m().master.pc != done + 2; ++frame)
    m().RunFrame();
  ASSERT_TRUE(m().master.pc == done || m().master.pc == done + 2) << std::hex << m().master.pc;

  const uint32_t result = program.Symbol("result");
  EXPECT_EQ(Word(m(), result), 0x0100) << "paused once the play ended";
  EXPECT_EQ(Word(m(), result + 2), 2 * 1024) << "words transferred";
  EXPECT_EQ(Word(m(), result + 4), 2) << "sectors still buffered";

  // SharedDisc leaves the title and load address at their defaults, so default contents rebuild
  // the same boot area.
  const test_disc::DiscContents contents;
  const std::vector<uint8_t> boot = test_disc::BootArea(contents.loadAddress, contents.title);
  const uint8_t* buffer = m().ramHigh + (program.Symbol("buffer") & 0xFFFFF);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4096), std::vector<uint8_t>(boot.begin(), boot.begin() + 4096));
}

} // namespace
