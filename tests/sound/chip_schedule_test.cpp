// The grouped step schedule (DSP steps in fours around the sample fetches,
// quiet slots on their short path) and the whole-sample short form of a
// quiet chip against the one-at-a-time schedule on the same input: the
// samples handed out, the sound RAM and the whole saved state stay the
// same, sample by sample.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "chip_rig.h"

using namespace chip_test;

namespace {

// A pair of chips fed the same register writes: `grouped` on the usual
// schedule (with `whole`, through Chip::Sample as the machine runs it, quiet
// short form included), `reference` one stage and one DSP step at a time.
struct Pair {
  ChipRig grouped;
  ChipRig reference;
  bool whole = false;
  Pair() { reference.chip->oneAtATime = 1; }

  void Both(const std::function<void(ChipRig&)>& set) {
    set(grouped);
    set(reference);
  }

  // Runs both for `samples`, comparing after every one; false at the first
  // difference.
  bool RunAndCompare(int samples) {
    for (int n = 0; n < samples; ++n) {
      if (whole)
        grouped.chip->Sample();
      else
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

// A CD-audio input that follows the chip's own sample count, so that a
// loaded state goes on with it.
vantor::sound::CdAudioSource CdInput(Chip* chip) {
  return [chip](int16_t& left, int16_t& right) {
    left = static_cast<int16_t>(chip->sampleCount * 37 % 9000);
    right = static_cast<int16_t>(-static_cast<int32_t>(chip->sampleCount * 11 % 5000));
    return true;
  };
}

// Every slot set up with its sends, effect returns, pans, LFOs (some
// reset) and modulation (some), none keyed; no DSP program, but EFREG as a
// loaded state may leave it; a CD-audio input; the timers and their
// interrupts running.
void Idle(ChipRig& rig) {
  uint32_t seed = 777;
  for (uint32_t a = 0x1000; a < 0x9000; a += 2) {
    seed = seed * 1103515245 + 12345;
    rig.Put16(a, static_cast<uint16_t>(seed >> 16));
  }
  rig.Reg(0x400, 15);
  for (uint32_t j = 0; j < 32; ++j) {
    rig.SlotReg(j, 1, static_cast<uint16_t>(0x1000 + 64 * j));
    rig.SlotReg(j, 2, 5);
    rig.SlotReg(j, 3, 200);
    rig.SlotReg(j, 4, 31);
    rig.SlotReg(j, 5, 0x1F);
    if (j % 4 == 1)
      rig.SlotReg(j, 7, static_cast<uint16_t>((5 + j % 11) << 12 | (j * 3 % 64) << 6 | (j * 5 % 64)));
    rig.SlotReg(j, 8, static_cast<uint16_t>(0x0123 + 16 * j));
    rig.SlotReg(j, 9, static_cast<uint16_t>((j % 3 == 0 ? 0x8000 : 0) | (j % 16) << 10 | (j % 4) << 8 | (j % 8) << 5));
    // Slots 26-31, which send before the DSP turns its MIXS banks, reach
    // entries that none of the others do.
    rig.SlotReg(j, 10, static_cast<uint16_t>((j < 26 ? j % 8 : j - 18) << 3 | j % 8));
    rig.SlotReg(j, 11, static_cast<uint16_t>((j % 8) << 13 | (j % 32) << 8 | ((j + 3) % 8) << 5 | (j * 7 % 32)));
  }
  // What a loaded state may hold: EFREG and MIXS left by an earlier
  // program and sounds, and the envelopes' silent output already there.
  for (uint32_t k = 0; k < 16; ++k)
    rig.chip->dsp.EFREG[k] = static_cast<int16_t>(1000 * k - 7000);
  for (uint32_t k = 0; k < 32; ++k)
    rig.chip->dsp.MIXS[k] = static_cast<int32_t>(k * 4099 + 1);
  for (Slot& s : rig.chip->slots)
    s.egOut = 1023;
  rig.chip->cdSource = CdInput(rig.chip.get());
  rig.Reg(0x418, 0x01F0);
  rig.Reg(0x41A, 0x0380);
  rig.Reg(0x41E, 0x07FF);
  rig.Reg(0x424, 0xC0);
}

void Key(ChipRig& rig, std::initializer_list<uint32_t> slots, bool on) {
  for (const uint32_t s : slots)
    rig.SlotReg(s, 0, static_cast<uint16_t>(on ? 0x1800 | 1 << 5 : 0x1000));
}

TEST(ChipSchedule, AQuietChipOnItsShortFormMatchesTheOneAtATimeSchedule) {
  Pair p;
  p.whole = true;
  p.Both(Idle);
  std::vector<uint8_t> levels[2];
  p.grouped.chip->levelSink = [&levels](uint8_t l) { levels[0].push_back(l); };
  p.reference.chip->levelSink = [&levels](uint8_t l) { levels[1].push_back(l); };
  const uint64_t& quiet = p.grouped.chip->quietSamples;
  ASSERT_TRUE(p.RunAndCompare(600)) << "quiet from reset";
  EXPECT_EQ(quiet, 600u);

  p.Both([](ChipRig& r) { Key(r, {3, 27, 28}, true); });
  uint64_t before = quiet;
  ASSERT_TRUE(p.RunAndCompare(800)) << "keyed on out of quiet";
  EXPECT_EQ(quiet, before) << "sounding slots take the full path";
  p.Both([](ChipRig& r) { Key(r, {3, 27, 28}, false); });
  before = quiet;
  ASSERT_TRUE(p.RunAndCompare(1500)) << "released into quiet";
  EXPECT_GT(quiet, before + 1000);
  EXPECT_NE(p.grouped.chip->slots[27].output, 0) << "slot 27 holds its last sample between samples";

  p.Both([](ChipRig& r) {
    r.Reg(0x418, 0x0210);
    r.Reg(0x41C, 0x0000);
    r.Reg(0x42A, 0x07FF);
    r.SlotReg(5, 9, 31 << 10); // an LFO that turns every sample
  });
  before = quiet;
  ASSERT_TRUE(p.RunAndCompare(700)) << "timers and interrupts written while quiet";
  EXPECT_GT(quiet, before + 690);

  // A state saved while quiet, loaded into a third chip, goes on the same.
  std::vector<unsigned char> state = Save(*p.grouped.chip);
  ChipRig loaded;
  loaded.ram = p.grouped.ram;
  loaded.chip->cdSource = CdInput(loaded.chip.get());
  ASSERT_TRUE(Load(*loaded.chip, state));
  ASSERT_TRUE(p.RunAndCompare(500));
  for (int n = 0; n < 500; ++n)
    loaded.chip->Sample();
  EXPECT_GT(loaded.chip->quietSamples, 490u);
  const std::vector<std::pair<int16_t, int16_t>> tail(p.reference.out.end() - 500, p.reference.out.end());
  EXPECT_EQ(loaded.out, tail);
  EXPECT_EQ(loaded.ram, p.reference.ram);
  EXPECT_EQ(Save(*loaded.chip), Save(*p.reference.chip));

  p.Both([](ChipRig& r) {
    r.LoadProgram({{.XSEL = 1, .YSEL = 1, .IRA = 33, .ZERO = 1}, {.MWT = 1, .EWT = 1, .EWA = 2}});
  });
  before = quiet;
  ASSERT_TRUE(p.RunAndCompare(400)) << "a DSP program written while quiet";
  EXPECT_EQ(quiet, before);
  EXPECT_EQ(levels[0], levels[1]) << "the 68000 interrupt levels handed out";
  EXPECT_GT(levels[0].size(), 4000u);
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

// Programs of random words in which step k takes form k (its input source,
// Y selection, SHIFT mode and, from step 64 on, some rare flag), with random
// coefficients, addresses and ring buffer, over the busy slots and a CD
// input: the grouped schedule runs each step in its own form, the reference
// in the form that fixes nothing, and both leave the same sound, RAM and
// state.
TEST(ChipSchedule, EveryStepFormMatchesTheGenericStepOnRandomPrograms) {
  for (const uint32_t seed0 : {1u, 2u, 3u}) {
    Pair p;
    p.Both([seed0](ChipRig& r) {
      Busy(r);
      r.chip->cdSource = CdInput(r.chip.get());
      uint32_t seed = seed0;
      const auto next = [&seed] {
        seed = seed * 1103515245 + 12345;
        return seed >> 8;
      };
      r.Reg(0x402, static_cast<uint16_t>(next() & 0x1FF));
      for (uint32_t k = 0; k < 64; ++k)
        r.Reg(0x700 + 2 * k, static_cast<uint16_t>(next() << 3));
      for (uint32_t k = 0; k < 32; ++k)
        r.Reg(0x780 + 2 * k, static_cast<uint16_t>(next()));
      std::vector<DspOp> program(128);
      for (uint32_t k = 0; k < 128; ++k) {
        DspOp& op = program[k];
        const uint32_t bits = next();
        const uint64_t ira[4] = {bits & 31, 32 + (bits & 15), 48 + (bits & 1), 50 + (bits % 14)};
        op = {.TRA = next() & 127, .TWT = bits >> 5 & 1, .TWA = next() & 127, .XSEL = bits >> 6 & 1,
              .YSEL = k >> 2 & 3, .IRA = ira[k & 3], .IWT = bits >> 7 & 1, .IWA = next() & 31,
              .MWT = (bits >> 8 & 3) == 0, .MRD = (bits >> 10 & 3) == 0, .EWT = bits >> 12 & 1,
              .EWA = bits >> 13 & 15, .SHIFT = k >> 4 & 3, .NEGB = bits >> 14 & 1, .ZERO = (bits >> 15 & 3) == 0,
              .BSEL = bits >> 17 & 1, .COEF = next() & 63, .NOFL = bits >> 18 & 1, .MASA = next() & 31,
              .NXADR = bits >> 19 & 1};
        if (k >= 64) {
          const uint32_t rare = next() % 31 + 1; // at least one of the five
          op.YRL = rare & 1;
          op.FRCL = rare >> 1 & 1;
          op.ADRL = rare >> 2 & 1;
          op.ADREB = rare >> 3 & 1;
          op.TABLE = rare >> 4 & 1;
        }
      }
      r.LoadProgram(program);
    });
    std::set<uint8_t> forms;
    for (const auto& step : p.grouped.chip->dspSteps)
      forms.insert(step.shape);
    ASSERT_EQ(forms.size(), 128u) << "every form is in the program";
    EXPECT_TRUE(p.RunAndCompare(600)) << "seed " << seed0;
    std::set<int16_t> efreg(std::begin(p.grouped.chip->dsp.EFREG), std::end(p.grouped.chip->dsp.EFREG));
    EXPECT_GT(efreg.size(), 4u) << "the programs reach the effect outputs, seed " << seed0;
  }
}

} // namespace
