// The chip's save-state section: a chip saved and loaded goes on exactly as
// one never saved; bad sections fail or stay inside the chip.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "chip_rig.h"

using namespace chip_test;

namespace {

// Both chips run the same 500 samples from the same point, one straight on and one through a save
// and load, so a field missing from the section shows up as differing output, RAM or a differing
// second save.
TEST(ChipState, ALoadedChipGoesOnExactlyAsTheOneNeverSaved) {
  ChipRig first;
  Busy(first);
  first.Samples(300);
  std::vector<unsigned char> state = Save(*first.chip);
  EXPECT_EQ(state.size(), 42253u);
  // Sound RAM is carried over by hand, and copied before the next 500 samples because the DSP
  // writes its delay memory there.
  const std::vector<uint8_t> ram = first.ram;
  // Drops the first 300 samples, so that both output lists cover the same 500.
  first.out.clear();
  first.Samples(500);

  ChipRig second;
  second.ram = ram;
  ASSERT_TRUE(Load(*second.chip, state));
  EXPECT_EQ(second.chip->dsp.soundRam, second.ram.data()) << "the chip's own RAM, not the saved pointer";
  second.Samples(500);

  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(second.ram == first.ram, true) << "the DSP's delay memory writes";
  EXPECT_EQ(second.chip->sampleCount, first.chip->sampleCount);
  EXPECT_EQ(second.chip->SCIPD, first.chip->SCIPD);
  std::set<std::pair<int16_t, int16_t>> distinct(first.out.begin(), first.out.end());
  EXPECT_GT(distinct.size(), 100u) << "the comparison is over real sound";
  EXPECT_NE(Save(*second.chip), std::vector<unsigned char>()) << "saves again";
  EXPECT_EQ(Save(*second.chip), Save(*first.chip));
}

// A false result from Load does not mean an untouched chip: the sample count is already the saved
// 50.
TEST(ChipState, AWrongTagFailsAndStillReadsTheFields) {
  ChipRig first;
  Busy(first);
  first.Samples(50);
  std::vector<unsigned char> state = Save(*first.chip);
  state[0] ^= 1;
  ChipRig second;
  EXPECT_FALSE(Load(*second.chip, state));
  EXPECT_EQ(second.chip->sampleCount, 50u);
  EXPECT_EQ(second.chip->noise, first.chip->noise);
}

TEST(ChipState, AShortSectionFailsAndLeavesTheRestAlone) {
  ChipRig first;
  Busy(first);
  first.Samples(50);
  std::vector<unsigned char> state = Save(*first.chip);
  // Keeps 4 + 4608 + 100 = 4712 of the 42253 bytes. The slots come first and load whole; noise
  // lies past the cut and keeps its 77.
  state.resize(4 + 32 * 144 + 100); // the slots and part of the DSP
  ChipRig second;
  second.chip->noise = 77;
  EXPECT_FALSE(Load(*second.chip, state));
  EXPECT_EQ(second.chip->slots[0].SA, first.chip->slots[0].SA);
  EXPECT_EQ(second.chip->noise, 77u);
  // Nothing is compared here; the half-loaded chip only has to keep running.
  second.Samples(10);
}

TEST(ChipState, ACorruptSectionCannotReachOutsideTheChip) {
  ChipRig rig;
  std::vector<unsigned char> state = Save(*rig.chip);
  // Starts after the four tag bytes, so Load accepts the section and its limits on the field
  // values are what gets tested.
  for (size_t i = 4; i < state.size(); ++i)
    state[i] = 0xFF;
  ASSERT_TRUE(Load(*rig.chip, state));
  for (uint32_t i = 0; i < 32; ++i) {
    const Slot& s = rig.chip->slots[i];
    EXPECT_EQ(s.index, i);
    EXPECT_LE(s.ISEL, 15);
    EXPECT_LE(s.PLFOS, 7);
    EXPECT_LE(s.MDL, 15);
    EXPECT_LE(s.totalLevel, 1023);
    EXPECT_LE(s.OCT, 7);
  }
  EXPECT_LE(rig.chip->dsp.step, 127);
  EXPECT_LE(rig.chip->dsp.length, 128);
  EXPECT_TRUE(rig.chip->dsp.bank == 0 || rig.chip->dsp.bank == 16);
  EXPECT_LE(rig.chip->stackPosition, 63u);
  EXPECT_LE(rig.chip->MVOL, 15u);
  // Runs the chip on the limited values, since a range check alone would not show that they work
  // as indices.
  rig.Samples(50);
  EXPECT_EQ(rig.Get(0x408) >> 11, 0) << "the monitor reads a slot of the chip";
}

} // namespace
