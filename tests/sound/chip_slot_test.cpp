// Slots: register decoding, pitch, loop modes, sample fetch and
// interpolation, key on and off.

#include <gtest/gtest.h>

#include <vector>

#include "chip_rig.h"

using namespace chip_test;
using vantor::sound::kAttack;
using vantor::sound::kDecay1;
using vantor::sound::kRelease;

namespace {

constexpr uint32_t kStart = 0x1000;
constexpr uint16_t kOct(int oct) { return static_cast<uint16_t>((oct & 15) << 11); }

// 16-bit samples 1000, 1100, 1200, ... from kStart.
void FillRamp(ChipRig& rig) {
  for (uint32_t j = 0; j < 64; ++j)
    rig.Put16(kStart + 2 * j, static_cast<uint16_t>(1000 + 100 * j));
}

struct PlayCase {
  const char* name;
  uint16_t word0; // loop mode and sample format bits of word 0
  uint16_t lsa, lea;
  uint16_t pitch; // word 8
  std::vector<int> expected; // sink, left channel, from the first sample on
};

// The first sink value is the sample before the key-on reached the mix;
// every later one is the slot's output of the previous sample.
TEST(ChipSlot, PitchLoopsAndInterpolationGiveTheHandComputedSamples) {
  const std::vector<PlayCase> cases = {
      {"one source sample per output sample", 0, 0, 0xFFFF, 0, {0, 1000, 1100, 1200, 1300, 1400}},
      {"octave down: halfway points", 0, 0, 0xFFFF, kOct(-1), {0, 1000, 1050, 1100, 1150, 1200}},
      {"octave up: every other sample", 0, 0, 0xFFFF, kOct(1), {0, 1000, 1200, 1400, 1600}},
      {"FNS 512: one and a half", 0, 0, 0xFFFF, 0x200, {0, 1000, 1150, 1300, 1450, 1600}},
      {"bit 10 of FNS drops the implied 1024", 0, 0, 0xFFFF, 0x600, {0, 1000, 1050, 1100, 1150}},
      {"no loop: stops at LEA and then outputs 0", 0 << 5, 2, 5, 0, {0, 1000, 1100, 1200, 1300, 1400, 0, 0}},
      {"forward loop", 1 << 5, 2, 5, 0, {0, 1000, 1100, 1200, 1300, 1400, 1200, 1300, 1400, 1200}},
      // Reverse play reads the pair backwards with the fraction inverted.
      {"reverse loop", 2 << 5, 2, 5, 0, {0, 1000, 1100, 1498, 1398, 1298, 1498, 1398, 1298}},
      {"alternating loop", 3 << 5, 2, 5, 0,
       {0, 1000, 1100, 1200, 1300, 1400, 1498, 1398, 1298, 1200, 1300, 1400, 1498}},
      // SBCTL 2: samples XOR 0x8000; a slot stopped by the loop end outputs the XOR value.
      {"sample XOR, then stopped", 2 << 9, 2, 5, 0,
       {0, 1000 - 32768, 1100 - 32768, 1200 - 32768, 1300 - 32768, 1400 - 32768, -32768, -32768}},
  };
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChipRig rig;
    FillRamp(rig);
    rig.PlayRaw(kStart, c.lsa, c.lea, c.word0, c.pitch);
    rig.Samples(static_cast<int>(c.expected.size()));
    EXPECT_EQ(rig.Left(), c.expected);
  }
}

TEST(ChipSlot, EightBitSamplesAreSignedBytesTimes256) {
  ChipRig rig;
  const uint8_t bytes[] = {0x10, 0x20, 0x7F, 0xF0, 0x80};
  for (uint32_t j = 0; j < sizeof bytes; ++j)
    rig.ram[kStart + 1 + j] = bytes[j]; // an odd start: 8-bit samples are byte-addressed
  rig.PlayRaw(kStart + 1, 0, 0xFFFF, 1 << 4, 0);
  rig.Samples(6);
  EXPECT_EQ(rig.Left(), (std::vector<int>{0, 4096, 8192, 32512, -4096, -32768}));
}

TEST(ChipSlot, NegativeOffsetsReadBeforeTheStartAndWrapAt512KiB) {
  struct Case {
    const char* name;
    uint8_t pcm8;
    uint32_t sa;
    int16_t modX; // with MDL 15 a sum of -2 moves the offset back by one sample
    uint32_t expectAddress;
  };
  const Case cases[] = {
      {"16-bit from 0", 0, 0, -2, 0x7FFFE},
      {"8-bit from 0", 1, 0, -2, 0x7FFFF},
      {"16-bit, no modulation", 0, 0, 0, 0},
      {"16-bit from 0x100", 0, 0x100, -2, 0xFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChipRig rig;
    rig.Put16(c.expectAddress & ~1u, 0x1234);
    Slot& s = rig.chip->slots[0];
    s.playing = 1;
    s.PCM8B = c.pcm8;
    s.SA = c.sa;
    s.MDL = 15;
    s.modX = c.modX;
    rig.chip->FetchFirst(s);
    EXPECT_EQ(s.modulation, c.modX == 0 ? 0 : -32);
    const int16_t expected = c.pcm8 ? static_cast<int16_t>(static_cast<int8_t>(rig.ram[c.expectAddress]) * 256)
                                    : static_cast<int16_t>(0x1234);
    EXPECT_EQ(s.sampleA, expected);
  }
}

TEST(ChipSlot, ModulationReadsEarlierSlotOutputsFromTheSoundStack) {
  ChipRig rig;
  // An offset selects entry (stack position + offset - 1).
  Slot& s = rig.chip->slots[0];
  s.MDL = 5;
  s.MDXSL = 0;
  s.MDYSL = 3;
  rig.chip->stackPosition = 33;
  rig.chip->stack[32] = 0x1111;
  rig.chip->stack[35] = 0x2222;
  rig.chip->ReadModulation(s, false);
  rig.chip->ReadModulation(s, true);
  EXPECT_EQ(s.modX, 0x1111);
  EXPECT_EQ(s.modY, 0x2222);
  s.MDL = 4; // too small to read the stack at all
  rig.chip->stack[32] = 0x3333;
  rig.chip->ReadModulation(s, false);
  EXPECT_EQ(s.modX, 0x1111);
}

TEST(ChipSlot, KeyOnAndOffTakeEffectFromSlot0sNextStageZero) {
  ChipRig rig;
  for (int k = 0; k < 10; ++k)
    rig.chip->Step(static_cast<uint32_t>(k));
  rig.SlotReg(3, 0, 0x0800);  // KYONB, no KYONEX
  rig.SlotReg(20, 0, 0x1800); // KYONB and KYONEX
  for (uint32_t i = 10; i < 32; ++i)
    rig.chip->Step(i);
  EXPECT_FALSE(rig.chip->slots[20].playing) << "not in the pass that was running at the write";
  for (uint32_t i = 0; i < 3; ++i)
    rig.chip->Step(i);
  EXPECT_FALSE(rig.chip->slots[3].playing);
  rig.chip->Step(3);
  EXPECT_TRUE(rig.chip->slots[3].playing);
  EXPECT_EQ(rig.chip->slots[3].egState, kAttack);
  EXPECT_EQ(rig.chip->slots[3].egLevel, 640);
  for (uint32_t i = 4; i < 32; ++i)
    rig.chip->Step(i);
  EXPECT_TRUE(rig.chip->slots[20].playing);
  EXPECT_EQ(rig.chip->slots[0].egState, kRelease) << "KYONB 0 in release: unchanged";

  // Key off slot 3 only; the KYONEX may come through any slot.
  rig.SlotReg(3, 0, 0x0000);
  rig.SlotReg(9, 0, 0x1000);
  rig.Sample();
  EXPECT_EQ(rig.chip->slots[3].egState, kRelease);
  EXPECT_EQ(rig.chip->slots[20].egState, kAttack);

  // Slot 20 stopped at its loop end (LEA 0) but is still in attack, so a
  // second key-on finds it sounding and restarts nothing.
  ASSERT_FALSE(rig.chip->slots[20].playing);
  rig.chip->slots[20].position = 77;
  rig.SlotReg(20, 0, 0x1800);
  rig.Sample();
  EXPECT_EQ(rig.chip->slots[20].position, 77u);
}

TEST(ChipSlot, InstantAttackStartsAtFullVolume) {
  struct Case {
    uint8_t ar, krs;
    int oct;
    bool instant;
  };
  // KRS + OCT (a negative sum counts as 15) + AR above 31; KRS 15 never.
  const Case cases[] = {{31, 1, 0, true}, {31, 0, 0, false}, {20, 12, 0, true}, {20, 5, 6, false},
                        {17, 2, -3, true}, {31, 15, 7, false}, {16, 15, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "AR " << int(c.ar) << " KRS " << int(c.krs) << " OCT " << c.oct);
    ChipRig rig;
    rig.SlotReg(0, 4, c.ar);
    rig.SlotReg(0, 5, static_cast<uint16_t>(c.krs << 10));
    rig.SlotReg(0, 8, kOct(c.oct));
    EXPECT_EQ(rig.chip->slots[0].attackBug, c.instant) << "recomputed by the register writes";
    rig.SlotReg(0, 0, 0x1800);
    rig.chip->Step(0);
    EXPECT_EQ(rig.chip->slots[0].egLevel, c.instant ? 0 : 640);
    EXPECT_EQ(rig.chip->slots[0].egOut, c.instant ? 0 : 640);
  }
}

TEST(ChipSlot, RegisterWordsDecodeIntoTheirFields) {
  ChipRig rig;
  const Slot& s = rig.chip->slots[5];
  rig.SlotReg(5, 0, 0x0FFF ^ 0x0800); // everything but KYONB
  EXPECT_EQ(s.SA, 0xF0000u);
  EXPECT_EQ(s.PCM8B, 1);
  EXPECT_EQ(s.LPCTL, 3u);
  EXPECT_EQ(s.SSCTL, 3u);
  EXPECT_EQ(s.xorValue, 0xFFFF);
  EXPECT_EQ(s.KYONB, 0);
  rig.SlotReg(5, 1, 0xABCD);
  EXPECT_EQ(s.SA, 0xFABCDu);
  rig.SlotReg(5, 7, 0xF7C5);
  EXPECT_EQ(s.MDL, 15);
  EXPECT_EQ(s.MDXSL, 0x1F);
  EXPECT_EQ(s.MDYSL, 5);
  rig.SlotReg(5, 8, 0xC3FF); // OCT -8 ... bit 15 mask enable, FNS 0x3FF
  EXPECT_EQ(s.OCT, -8);
  EXPECT_EQ(s.frequency, 0x7FF);
  EXPECT_EQ(s.maskEnable, 1);
  rig.SlotReg(5, 9, 0xFFFF);
  EXPECT_EQ(s.LFORE, 1);
  EXPECT_EQ(s.LFOF, 31);
  EXPECT_EQ(s.lfoInterval, 1u);
  EXPECT_EQ(s.PLFOWS, 3);
  EXPECT_EQ(s.PLFOS, 7);
  EXPECT_EQ(s.ALFOWS, 3);
  EXPECT_EQ(s.ALFOS, 7);
  rig.SlotReg(5, 11, 0xB5A6);
  EXPECT_EQ(s.DISDL, 5);
  EXPECT_EQ(s.DIPAN, 0x15);
  EXPECT_EQ(s.EFSDL, 5);
  EXPECT_EQ(s.EFPAN, 6);

  // The sample XOR and KYONB change only with the high byte.
  rig.Byte(5 * 32 + 1, 0x00);
  EXPECT_EQ(s.xorValue, 0xFFFF);
  EXPECT_EQ(s.PCM8B, 0);
  rig.Byte(5 * 32, 0x02);
  EXPECT_EQ(s.xorValue, 0x7FFF);
}

TEST(ChipSlot, MaskEnableLimitsOffsetsByTheLowestLoopEndBit) {
  struct Case {
    uint16_t lea;
    uint32_t mask;
  };
  const Case cases[] = {{0x0080, 0x7F}, {0x0180, 0x7F}, {0x0100, 0xFF}, {0x0600, 0x1FF},
                        {0x0400, 0x3FF}, {0x007F, ~0u}, {0xF800, ~0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lea);
    ChipRig rig;
    rig.SlotReg(0, 3, c.lea);
    EXPECT_EQ(rig.chip->slots[0].offsetMask, ~0u) << "mask enable off";
    rig.SlotReg(0, 8, 0x8000);
    EXPECT_EQ(rig.chip->slots[0].offsetMask, c.mask);
  }
}

TEST(ChipSlot, ResetReleasesEverySlotButKeepsItsEnvelopeOutput) {
  ChipRig rig;
  rig.SlotReg(4, 0, 0x1800);
  rig.SlotReg(4, 6, 0x00FF);
  rig.Sample();
  ASSERT_TRUE(rig.chip->slots[4].playing);
  rig.chip->slots[4].egOut = 321;
  rig.chip->stack[7] = 99;
  rig.chip->mixLeft = 5;
  rig.chip->Reset();
  const Slot& s = rig.chip->slots[4];
  EXPECT_EQ(s.index, 4u);
  EXPECT_EQ(s.egOut, 321);
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(s.egState, kRelease);
  EXPECT_EQ(s.egLevel, 1023);
  EXPECT_EQ(s.TL, 0);
  EXPECT_EQ(s.frequency, 1024);
  EXPECT_EQ(rig.chip->stack[7], 0);
  EXPECT_EQ(rig.chip->mixLeft, 0);
  EXPECT_EQ(rig.chip->noise, 1u);
}

TEST(ChipSlot, ReadsMaskTheBitsThatDoNotReadBack) {
  ChipRig rig;
  for (uint32_t w = 0; w < 16; ++w)
    rig.SlotReg(2, w, 0xFFFF);
  const uint16_t expected[16] = {0x0FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0FFF, 0xFFFF,
                                 0xFFFF, 0xFFFF, 0x00FF, 0xFFFF, 0, 0, 0, 0};
  for (uint32_t w = 0; w < 16; ++w)
    EXPECT_EQ(rig.Get(2 * 32 + 2 * w), expected[w]) << "word " << w;
  EXPECT_EQ(rig.chip->slots[2].words[0], 0xFFFF) << "KYONEX is kept in the raw word";
}

} // namespace
