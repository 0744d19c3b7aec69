// The grouped step schedule (DSP steps in fours around the sample fetches,
// quiet slots on their short path) against the one-at-a-time schedule on the
// same input: the samples handed out, the sound RAM and the whole saved
// state stay the same, sample by sample.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "chip_rig.h"

using namespace chip_test;

namespace {

// A pair of chips fed the same register writes: `grouped` on the usual
// schedule, `reference` one stage and one DSP step at a time.
struct Pair {
  ChipRig grouped;
  ChipRig reference;
  Pair() { reference.chip->oneAtATime = 1; }

  void Both(const std::function<void(ChipRig&)>& set) {
    set(grouped);
    set(reference);
  }

  // Runs both for `samples`, comparing after every one; false at the first
  // difference.
  bool RunAndCompare(int samples) {
    for (int n = 0; n < samples; ++n) {
      grouped.Sample();
      reference.Sample();
      if (grouped.out != reference.out || grouped.ram != reference.ram) {
        ADD_FAILURE() << "output or sound RAM differ at sample " << grouped.out.size();
        return false;
      }
      if (n % 97 == 0 && Save(*grouped.chip) != Save(*reference.chip)) {
        ADD_FAILURE() << "saved state differs at sample " << grouped.out.size();
        return false;
      }
    }
    return Save(*grouped.chip) == Save(*reference.chip);
  }
};

// Key off (with the fastest release) and on again through KYONEX, on the
// slots Busy plays.
void KeyAll(ChipRig& rig, bool on) {
  for (uint32_t s = 0; s < 3; ++s) {
    if (!on)
      rig.SlotReg(s, 5, static_cast<uint16_t>(rig.chip->slots[s].words[5] | 0x1F));
    const uint16_t word0 = rig.chip->slots[s].words[0];
    rig.SlotReg(s, 0, static_cast<uint16_t>((on ? word0 | 0x0800 : word0 & ~0x0800) | 0x1000));
  }
}

TEST(ChipSchedule, BusySlotsKeyedOffAndOnMatchTheOneAtATimeSchedule) {
  Pair p;
  p.Both(Busy);
  ASSERT_TRUE(p.RunAndCompare(1500));
  // Slot 0 (a forward loop) bypasses its envelope, so it goes on sounding at
  // the silent level until the bypass is cleared.
  p.Both([](ChipRig& r) { r.SlotReg(0, 5, static_cast<uint16_t>(r.chip->slots[0].words[5] | 0x8000)); });
  p.Both([](ChipRig& r) { KeyAll(r, false); });
  ASSERT_TRUE(p.RunAndCompare(3000)) << "through the releases to silence";
  EXPECT_EQ(p.grouped.chip->slots[0].egLevel, 1023) << "slot 0 reached the quiet level";
  EXPECT_EQ(p.grouped.chip->slots[0].playing, 1) << "slot 0 still sounds";
  p.Both([](ChipRig& r) { r.SlotReg(0, 5, static_cast<uint16_t>(r.chip->slots[0].words[5] & 0x7FFF)); });
  ASSERT_TRUE(p.RunAndCompare(50)) << "the bypass cleared at the silent level";
  EXPECT_EQ(p.grouped.chip->slots[0].playing, 0) << "slot 0 stopped";
  p.Both([](ChipRig& r) { KeyAll(r, true); });
  ASSERT_TRUE(p.RunAndCompare(1500)) << "keyed again from the quiet level";
  std::set<std::pair<int16_t, int16_t>> distinct(p.grouped.out.begin(), p.grouped.out.end());
  EXPECT_GT(distinct.size(), 100u) << "the comparison is over real sound";
}

TEST(ChipSchedule, AStateSavedMidwayGoesOnTheSameOnEitherSchedule) {
  Pair p;
  p.Both(Busy);
  ASSERT_TRUE(p.RunAndCompare(700));
  std::vector<unsigned char> state = Save(*p.reference.chip);
  ChipRig loaded;
  loaded.ram = p.reference.ram;
  ASSERT_TRUE(Load(*loaded.chip, state));
  for (int n = 0; n < 800; ++n) {
    loaded.Sample();
    p.reference.Sample();
  }
  const std::vector<std::pair<int16_t, int16_t>> tail(p.reference.out.end() - 800, p.reference.out.end());
  EXPECT_EQ(loaded.out, tail);
  EXPECT_EQ(loaded.ram, p.reference.ram);
  EXPECT_EQ(Save(*loaded.chip), Save(*p.reference.chip));
}

// A loaded state whose DSP step counter is not a multiple of 4 runs every
// step one at a time; the grouped schedule would turn the sample in the
// middle of a four.
TEST(ChipSchedule, AMisalignedStepCounterStaysOnTheOneAtATimeSchedule) {
  for (const uint8_t step : {uint8_t{105}, uint8_t{2}, uint8_t{127}}) {
    Pair p;
    p.Both(Busy);
    p.Both([step](ChipRig& r) { r.chip->dsp.step = step; });
    EXPECT_TRUE(p.RunAndCompare(600)) << "step counter " << int{step};
  }
}

// Slot 3 loops over three words of the DSP's ring buffer while the DSP
// writes the middle one every sample, from each step around the calls in
// which slot 3 fetches (steps 124-127 run in Step(5), where slot 3 is in
// stage 2): the fetches see exactly the writes finished before them.
TEST(ChipSchedule, DspWritesReachTheSampleFetchesInStepOrder) {
  for (const uint32_t writeStep : {119u, 120u, 121u, 122u, 123u, 124u, 125u, 126u, 127u}) {
    Pair p;
    p.Both([writeStep](ChipRig& r) {
      r.Reg(0x400, 15);
      r.Reg(0x402, 0x0008); // ring buffer at word 0x8000, byte 0x10000
      r.Reg(0x700, 0x0900 << 3);
      r.Reg(0x780, 0x0011); // the written word: byte 0x10022
      uint32_t seed = 99;
      for (uint32_t t = 0; t < 128; ++t) {
        seed = seed * 1103515245 + 12345;
        r.Reg(0xC00 + 4 * t + 2, static_cast<uint16_t>(seed >> 16));
      }
      std::vector<DspOp> program(128);
      program[writeStep - 4] = {.YSEL = 1, .BSEL = 1}; // ACC += TEMP x COEF 0
      program[writeStep] = {.TABLE = 1, .MWT = 1, .NOFL = 1, .MASA = 0};
      program[127].NXADR = 1; // keeps the program 128 steps long
      r.LoadProgram(program);
      r.SlotReg(3, 1, 0x0020); // SA byte 0x10020
      r.SlotReg(3, 0, 0x0001);
      r.SlotReg(3, 2, 0);
      r.SlotReg(3, 3, 2);
      r.SlotReg(3, 5, 0x001F);
      r.SlotReg(3, 6, 0x0100); // SDIR
      r.SlotReg(3, 8, 0x0200); // half speed: each word is fetched as both samples
      r.SlotReg(3, 11, 0xE000);
      r.SlotReg(3, 0, static_cast<uint16_t>(0x1800 | 1 << 5 | 0x0001));
    });
    EXPECT_TRUE(p.RunAndCompare(400)) << "write at step " << writeStep;
    std::set<int16_t> distinct;
    for (const auto& [l, r] : p.grouped.out)
      distinct.insert(l);
    EXPECT_GT(distinct.size(), 20u) << "the slot plays what the DSP writes, step " << writeStep;
  }
}

} // namespace
