// The envelope generator's rates and phases, and both LFOs.

#include <gtest/gtest.h>

#include <vector>

#include "chip_rig.h"

using namespace chip_test;
using vantor::sound::kAttack;
using vantor::sound::kDecay1;
using vantor::sound::kDecay2;
using vantor::sound::kRates;
using vantor::sound::kRelease;

namespace {

// Samples the rows where the table changes character. The mask is always the low shift bits, as in
// 12 and 4095. In these rows the shift is 12 - index / 4, held at 1 from index 48 on, where faster
// rates come from larger increments instead. Indices 0 and 1 never move the level.
TEST(ChipEnvelope, RateTableShiftsMasksAndIncrements) {
  struct Case {
    int index;
    uint32_t shift, mask;
    std::vector<int> increments;
  };
  const std::vector<Case> cases = {
      {0, 12, 4095, {0, 0, 0, 0, 0, 0, 0, 0}},   {1, 12, 4095, {0, 0, 0, 0, 0, 0, 0, 0}},
      {2, 12, 4095, {0, 1, 1, 1, 0, 1, 1, 1}},   {5, 11, 2047, {0, 1, 0, 1, 1, 1, 0, 1}},
      {43, 2, 3, {0, 1, 1, 1, 1, 1, 1, 1}},      {44, 1, 1, {0, 1, 0, 1, 0, 1, 0, 1}},
      {47, 1, 1, {0, 1, 1, 1, 1, 1, 1, 1}},      {48, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}},
      {53, 1, 1, {2, 2, 2, 4, 2, 2, 2, 4}},      {59, 1, 1, {4, 8, 8, 8, 4, 8, 8, 8}},
      {60, 1, 1, {8, 8, 8, 8, 8, 8, 8, 8}},      {63, 1, 1, {8, 8, 8, 8, 8, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const auto& e = kRates[static_cast<size_t>(c.index)];
    EXPECT_EQ(e.shift, c.shift);
    EXPECT_EQ(e.mask, c.mask);
    // Copied into a vector so that a mismatch compares and prints all eight increments together.
    EXPECT_EQ(std::vector<int>(e.increments, e.increments + 8), c.increments);
  }
}

// One call of Envelope: the slot before it, then what must be there after it. The defaults are a
// full-speed attack from level 640, so a case names only what it changes. The cases use designated
// initializers, which must follow the declaration order, so moving a field here breaks them. An
// expected value without a default becomes 0 if a case leaves it out.
struct EnvelopeCase {
  const char* name;
  uint8_t state = kAttack;
  uint8_t rate = 31; // egRate; with KRS 15 the table index is twice this
  uint16_t level = 640;
  // The output before the call. Where it differs from level, it shows that the call refreshes the
  // output: 900 becomes 1020 in the case that starts at level 1020.
  uint16_t outBefore = 640;
  uint64_t sampleCount = 1; // the step uses sampleCount + 1: 2 is an even sample
  uint8_t krs = 15;
  int8_t oct = 0;
  uint8_t dl = 0;
  uint8_t egHold = 0, lpslnk = 0, loopReached = 0, attackBug = 0, bypass = 0;
  // expected
  uint16_t level2;
  uint8_t state2;
  uint8_t rate2;
  // The output takes the level from before the step, so it trails by one call: 640 goes out while
  // the level has already dropped to 319. EGHOLD in the attack and the bypass force it to 0.
  uint16_t out2;
  // Cleared once the output passes 959: 960 ends the slot and 959 does not.
  uint8_t playing2 = 1;
};

TEST(ChipEnvelope, OneEnvelopeStepPerStateAndRate) {
  // At index 62 an even sample has increment 8. The attack then falls by level x 8 / 16 plus 1:
  // 640 loses 321 and leaves 319, 500 loses 251 and leaves 249. The decays simply add the 8, so 64
  // becomes 72, and 1020 is held at 1023. DL counts in units of 32: DL 2 matches level 64, while
  // DL 1 does not, although the level is already past it.
  const std::vector<EnvelopeCase> cases = {
      {.name = "attack falls by a fraction of the level, at least 1",
       .level2 = 319, .state2 = kAttack, .rate2 = 31, .out2 = 640},
      {.name = "attack: no increment on an odd sample at index 62", .sampleCount = 0,
       .level2 = 640, .state2 = kAttack, .rate2 = 31, .out2 = 640},
      {.name = "EGHOLD holds the output at full volume during the attack", .egHold = 1,
       .level2 = 319, .state2 = kAttack, .rate2 = 31, .out2 = 0},
      {.name = "attack ends at level 0 when nothing was applied", .level = 0, .outBefore = 0,
       .level2 = 0, .state2 = kDecay1, .rate2 = 7, .out2 = 0},
      {.name = "attack rate 0 never ends above level 0", .rate = 0,
       .level2 = 640, .state2 = kAttack, .rate2 = 0, .out2 = 640},
      {.name = "instant attack: the level does not move", .attackBug = 1,
       .level2 = 640, .state2 = kAttack, .rate2 = 31, .out2 = 640},
      {.name = "linked attack ends at the loop start whatever the level", .level = 500, .lpslnk = 1,
       .loopReached = 1, .level2 = 249, .state2 = kDecay1, .rate2 = 7, .out2 = 500},
      {.name = "linked attack waits for the loop start even at level 0", .level = 0, .lpslnk = 1,
       .level2 = 0, .state2 = kAttack, .rate2 = 31, .out2 = 0},
      {.name = "first decay moves on at exactly DL, still adding the old rate's step", .state = kDecay1,
       .level = 64, .outBefore = 64, .dl = 2, .level2 = 72, .state2 = kDecay2, .rate2 = 5, .out2 = 64},
      {.name = "first decay above DL stays", .state = kDecay1, .level = 64, .outBefore = 64, .dl = 1,
       .level2 = 72, .state2 = kDecay1, .rate2 = 31, .out2 = 64},
      {.name = "second decay stops at 1023", .state = kDecay2, .level = 1020, .outBefore = 900,
       .level2 = 1023, .state2 = kDecay2, .rate2 = 31, .out2 = 1020},
      {.name = "release at rate 0 holds", .state = kRelease, .rate = 0, .level = 500, .outBefore = 500,
       .level2 = 500, .state2 = kRelease, .rate2 = 0, .out2 = 500},
      // Rate 20: index 40 (shift 2) gives 1 at sample 4; scaled by KRS 3 + OCT 2
      // to 25, index 50 (shift 1) gives 2.
      {.name = "unscaled rate", .state = kDecay2, .rate = 20, .level = 100, .outBefore = 100,
       .sampleCount = 3, .level2 = 101, .state2 = kDecay2, .rate2 = 20, .out2 = 100},
      {.name = "key rate scaling adds KRS + OCT", .state = kDecay2, .rate = 20, .level = 100,
       .outBefore = 100, .sampleCount = 3, .krs = 3, .oct = 2, .level2 = 102, .state2 = kDecay2,
       .rate2 = 20, .out2 = 100},
      {.name = "a negative KRS + OCT scales by 0", .state = kDecay2, .rate = 20, .level = 100,
       .outBefore = 100, .sampleCount = 3, .krs = 1, .oct = -4, .level2 = 101, .state2 = kDecay2,
       .rate2 = 20, .out2 = 100},
      {.name = "an output above 959 ends the slot, keeping the state", .state = kDecay2, .level = 960,
       .outBefore = 960, .level2 = 968, .state2 = kDecay2, .rate2 = 31, .out2 = 960, .playing2 = 0},
      {.name = "an output of 959 does not", .state = kDecay2, .rate = 0, .level = 959, .outBefore = 959,
       .level2 = 959, .state2 = kDecay2, .rate2 = 0, .out2 = 959},
      {.name = "bypass: output 0 and the slot plays on", .state = kDecay2, .level = 1000, .outBefore = 1000,
       .bypass = 1, .level2 = 1008, .state2 = kDecay2, .rate2 = 31, .out2 = 0},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChipRig rig;
    Slot& s = rig.chip->slots[1];
    s.playing = 1;
    s.egState = c.state;
    s.egRate = c.rate;
    s.egLevel = c.level;
    s.egOut = c.outBefore;
    s.KRS = c.krs;
    s.OCT = c.oct;
    s.DL = c.dl;
    // The two decay rates differ from each other and from the starting rates, so egRate after the
    // call shows which register was loaded: 7 on entering the first decay, 5 on entering the
    // second.
    s.D1R = 7;
    s.D2R = 5;
    s.EGHOLD = c.egHold;
    s.LPSLNK = c.lpslnk;
    s.loopReached = c.loopReached;
    s.attackBug = c.attackBug;
    s.envBypass = c.bypass;
    rig.chip->sampleCount = c.sampleCount;
    // Called directly, without the rest of the sample loop, so exactly one step separates the
    // values set above from those checked below.
    rig.chip->Envelope(s);
    EXPECT_EQ(s.egLevel, c.level2);
    EXPECT_EQ(s.egState, c.state2);
    EXPECT_EQ(s.egRate, c.rate2);
    EXPECT_EQ(s.egOut, c.out2);
    EXPECT_EQ(s.playing, c.playing2);
  }
}

// Goes through the registers and whole samples, unlike the single steps above, to see that the
// states follow one another in order.
TEST(ChipEnvelope, AKeyedSlotRunsAttackThenBothDecaysThenRelease) {
  ChipRig rig;
  rig.SlotReg(0, 3, 0xFFFF);                                  // LEA
  // AR sits in bits 0-4, D1R in bits 6-10 and D2R in bits 11-15. The first two are the fastest
  // rate; the slower D2R of 20 keeps the second decay running until the key off.
  rig.SlotReg(0, 4, static_cast<uint16_t>(31 | 31 << 6 | 20 << 11)); // AR, D1R, D2R
  rig.SlotReg(0, 5, static_cast<uint16_t>(28 | 4 << 5 | 15 << 10));  // RR, DL 4, KRS off
  // Key on. This write and the key off below both carry 0x1000 and differ only in 0x0800, which is
  // the key's new state.
  rig.SlotReg(0, 0, 0x1800);
  std::vector<uint8_t> states;
  uint16_t previous = 1023;
  uint8_t previousState = kRelease;
  // Appends a state only when it changes, so the list is the order of the phases and not one entry
  // per sample. The level is compared only between two samples of the same state, because the
  // direction may turn at a change.
  const auto run = [&](int samples) {
    for (int n = 0; n < samples; ++n) {
      rig.Sample();
      const Slot& s = rig.chip->slots[0];
      if (states.empty() || states.back() != s.egState)
        states.push_back(s.egState);
      else if (s.egState == kAttack)
        EXPECT_LE(s.egLevel, previous) << "the attack only falls";
      else
        EXPECT_GE(s.egLevel, previous) << "the other states only rise";
      previous = s.egLevel;
      previousState = s.egState;
    }
  };
  run(400);
  EXPECT_EQ(states, (std::vector<uint8_t>{kAttack, kDecay1, kDecay2}));
  EXPECT_EQ(previousState, kDecay2);
  // Writing slot number 0 to the register selects the slot whose envelope the read returns. The
  // low five bits are the top of the 10-bit output, so an output of 200 reads as 6, and the state
  // is in the two bits above.
  const uint16_t monitor = [&] {
    rig.Reg(0x408, 0x0000); // MSLC 0
    return rig.Get(0x408);
  }();
  EXPECT_EQ(monitor & 0x1F, rig.chip->slots[0].egOut >> 5);
  EXPECT_EQ(monitor >> 5 & 3, kDecay2);
  rig.SlotReg(0, 0, 0x1000); // key off
  run(3);
  EXPECT_EQ(states.back(), kRelease);
  // RR as written to register 5, so the release has loaded its own rate.
  EXPECT_EQ(rig.chip->slots[0].egRate, 28);
}

// The waves are a sawtooth, a square, a triangle and noise, with bit 0 cleared, then shifted right
// by 7 - depth. Sawtooth position 0x85 gives 0x84, and at depth 4 that is 0x84 >> 3 = 0x10. The
// triangle at 200 gives (255 - 200) x 2 = 110. Depth 0 turns the LFO off and is no shift by 7,
// which would leave 1 from 0x84.
TEST(ChipLfo, AmplitudeLfoByWaveAndDepth) {
  struct Case {
    uint8_t wave, depth, position;
    uint8_t alfo;
  };
  const Case cases[] = {
      {0, 7, 0x85, 0x84}, {0, 4, 0x85, 0x10}, {1, 7, 0x7F, 0},   {1, 7, 0x80, 0xFE}, {1, 1, 0x80, 3},
      {2, 7, 200, 110},   {2, 6, 200, 55},    {2, 7, 100, 200},  {3, 7, 0, 0x34},    {3, 5, 0, 0x0D},
      {0, 0, 0x85, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wave " << int(c.wave) << " depth " << int(c.depth) << " at "
                                    << int(c.position));
    ChipRig rig;
    // The noise wave takes the low byte, 0x34; depth 5 shifts it by 2 to 0x0D.
    rig.chip->noise = 0x1234;
    Slot& s = rig.chip->slots[1];
    s.ALFOWS = c.wave;
    s.ALFOS = c.depth;
    s.lfoPosition = c.position;
    rig.chip->Envelope(s);
    EXPECT_EQ(s.alfo, c.alfo);
  }
}

// Here the waves are signed. Sawtooth position 0x90 is -112, and 0x91 gives the same because bit 0
// is dropped; depth 5 divides by 4, so the step is (1024 - 28) x 16 = 996 x 16. Depth 0 has to
// leave exactly 1024, where shifting -112 right by 7 would give -1.
TEST(ChipLfo, PitchLfoBendsThePhaseStep) {
  struct Case {
    uint8_t wave, depth, position;
    uint32_t step; // phase units per sample; 16384 is one source sample
  };
  // With FNS 0 and OCT 0 the bend at depth 7 is the wave value itself: the
  // step is (1024 + w) x 16.
  const Case cases[] = {
      {0, 7, 0x90, 912 * 16}, {0, 7, 0x91, 912 * 16}, {1, 7, 0x10, 1150 * 16}, {1, 7, 0x80, 896 * 16},
      {2, 7, 0, 1024 * 16},   {2, 7, 64, 1150 * 16},  {2, 7, 192, 896 * 16},   {3, 7, 0, 1022 * 16},
      {0, 5, 0x90, 996 * 16}, {0, 0, 0x90, 1024 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wave " << int(c.wave) << " depth " << int(c.depth) << " at "
                                    << int(c.position));
    ChipRig rig;
    rig.chip->noise = 0xFF; // one step of the generator makes it 0x7F: the noise wave gives -2
    Slot& s = rig.chip->slots[1];
    s.playing = 1;
    s.PLFOWS = c.wave;
    s.PLFOS = c.depth;
    s.lfoPosition = c.position;
    rig.chip->Pitch(s);
    // The phase is where this sample is read, from before the advance; the accumulator already
    // holds the next position.
    EXPECT_EQ(s.phase, 0u);
    EXPECT_EQ(s.accumulator, c.step);
  }
}

TEST(ChipLfo, TheTopOctaveWithTheLargestBendStillFits) {
  ChipRig rig;
  Slot& s = rig.chip->slots[1];
  s.playing = 1;
  // 1024 plus the largest 10-bit FNS, 1023. Its upper bits, 2047 >> 4 = 127, scale the bend, so a
  // higher pitch bends further.
  s.frequency = 2047;
  s.OCT = 7;
  s.PLFOWS = 1; // square: +126 below position 128
  s.PLFOS = 7;
  rig.chip->Pitch(s);
  // f = (126 x 127) >> 6 = 250; (2047 + 250) << 15 >> 4.
  EXPECT_EQ(s.accumulator, static_cast<uint32_t>((2047 + 250) << 11));
}

TEST(ChipLfo, PositionStepsEveryIntervalAndResetHoldsItAtZero) {
  ChipRig rig;
  Slot& s = rig.chip->slots[1];
  rig.SlotReg(1, 9, static_cast<uint16_t>(30 << 10)); // LFOF 30: every 2 samples
  EXPECT_EQ(s.lfoInterval, 2u);
  // Seven calls are three intervals of 2 and one call over, hence position 3 and counter 1.
  for (int n = 0; n < 7; ++n)
    rig.chip->Pitch(s);
  EXPECT_EQ(s.lfoPosition, 3);
  EXPECT_EQ(s.lfoCounter, 1u);
  // Bit 15 is the reset. The position is 3 at this point, so reading 0 after one more call shows
  // it was cleared and not just left alone.
  rig.SlotReg(1, 9, static_cast<uint16_t>(0x8000 | 31 << 10)); // LFORE
  rig.chip->Pitch(s);
  EXPECT_EQ(s.lfoPosition, 0);
}

} // namespace
