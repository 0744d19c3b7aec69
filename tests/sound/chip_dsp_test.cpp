// The effect DSP: float words, program length, small programs against
// hand-computed results, its delay memory and the send mix.

#include <gtest/gtest.h>

#include <vector>

#include "chip_rig.h"

using namespace chip_test;
using vantor::sound::DspFloatToInt;
using vantor::sound::DspIntToFloat;

namespace {

using Op = DspOp;

void Load(ChipRig& rig, const std::vector<Op>& program) { rig.LoadProgram(program); }

// Runs steps 0 to n-1 of the program by themselves.
void RunSteps(ChipRig& rig, int n) {
  rig.chip->dsp.step = 0;
  for (int k = 0; k < n; ++k)
    rig.chip->Effects();
}

TEST(ChipDsp, FloatWordsRoundTrip) {
  struct Case {
    int32_t value;
    uint16_t word;
    uint32_t back; // 24 bits
  };
  const Case cases[] = {
      {0, 0x6000, 0},
      {1, 0x6001, 1},
      {0x1000, 0x5000, 0x1000},
      {0x400000, 0x0000, 0x400000},
      {0x7FFFFF, 0x07FF, 0x7FF800}, // 11 bits of mantissa at the top
      {-1, 0xE7FF, 0xFFFFFF},
      {-0x400000, 0x8800, 0xC00000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DspIntToFloat(c.value), c.word);
    EXPECT_EQ(DspFloatToInt(c.word), c.back);
  }
  EXPECT_EQ(DspFloatToInt(0x8000), 0x800000u);
  EXPECT_EQ(DspFloatToInt(0x0800), 0x200000u);
}

TEST(ChipDsp, ProgramLengthFollowsTheWrites) {
  struct Write {
    uint32_t step, word;
    uint16_t value;
    int length;
  };
  // Every write lengthens by one besides keeping the program past its last
  // non-zero step; clearing the last step drops back to the one before.
  const Write writes[] = {
      {3, 0, 0x1234, 5}, {3, 1, 0x0000, 6}, {10, 0, 0x0000, 7},
      {6, 0, 0x0000, 5}, {3, 0, 0x0000, 6}, {5, 0, 0x0000, 1},
  };
  ChipRig rig;
  EXPECT_EQ(rig.chip->dsp.length, 0);
  for (const Write& w : writes) {
    SCOPED_TRACE(testing::Message() << "step " << w.step << " word " << w.word);
    rig.Reg(0x800 + 8 * w.step + 2 * w.word, w.value);
    EXPECT_EQ(rig.chip->dsp.length, w.length);
  }
}

TEST(ChipDsp, TwoStepsHalveTheCdInputIntoAnEffectOutput) {
  for (int16_t input : {1000, -1000, 32767}) {
    SCOPED_TRACE(input);
    ChipRig rig;
    Load(rig, {
                  {.XSEL = 1, .YSEL = 1, .IRA = 48, .ZERO = 1, .COEF = 0}, // ACC = EXTS[0] << 8 x COEF[0]
                  {.IRA = 63, .EWT = 1, .EWA = 2, .ZERO = 1},              // EFREG[2] = ACC >> 8
              });
    rig.Reg(0x700, 0x0800 << 3); // COEF[0] = 0.5
    rig.chip->dsp.EXTS[0] = input;
    RunSteps(rig, 2);
    EXPECT_EQ(rig.chip->dsp.INPUTS, input * 256);
    EXPECT_EQ(rig.chip->dsp.EFREG[2], input / 2);
  }
}

// The program is decoded as it is written: a step rewritten by a word or
// by a single byte between two runs does what its new word says.
TEST(ChipDsp, AStepRewrittenBetweenRunsDoesWhatItsNewWordSays) {
  ChipRig rig;
  Load(rig, {
                {.XSEL = 1, .YSEL = 1, .IRA = 48, .ZERO = 1, .COEF = 0},
                {.IRA = 63, .EWT = 1, .EWA = 2, .ZERO = 1},
            });
  rig.Reg(0x700, 0x0800 << 3);
  rig.chip->dsp.EXTS[0] = 800;
  RunSteps(rig, 2);
  EXPECT_EQ(rig.chip->dsp.EFREG[2], 400);

  // The high byte of step 1's third word holds EWT and EWA: now EFREG[5].
  rig.Byte(0x800 + 8 * 1 + 4, 1 << 4 | 5);
  rig.chip->dsp.EXTS[0] = 600;
  RunSteps(rig, 2);
  EXPECT_EQ(rig.chip->dsp.EFREG[5], 300);
  EXPECT_EQ(rig.chip->dsp.EFREG[2], 400) << "the old destination is left alone";

  // The whole word cleared: the step writes no effect output any more.
  rig.Reg(0x800 + 8 * 1 + 4, 0);
  rig.chip->dsp.EXTS[0] = 200;
  RunSteps(rig, 2);
  EXPECT_EQ(rig.chip->dsp.EFREG[5], 300);
  EXPECT_EQ(rig.chip->dsp.INPUTS, 200 * 256) << "step 0 still ran";
}

TEST(ChipDsp, TheEffectOutputReachesTheMixThroughTheSlotsEffectSend) {
  ChipRig rig;
  // The same program, fed by the CD-audio source and sent out by slot 2.
  rig.chip->cdSource = [](int16_t& l, int16_t& r) {
    l = 1200;
    r = 0;
    return true;
  };
  Load(rig, {{.XSEL = 1, .YSEL = 1, .IRA = 48, .ZERO = 1}, {.EWT = 1, .EWA = 2, .ZERO = 1}});
  rig.Reg(0x700, 0x0800 << 3);
  rig.Reg(0x400, 15);
  rig.SlotReg(2, 11, 7 << 5 | 0x1F); // EFSDL 7, EFPAN 31: all to the left
  rig.Samples(6);
  ASSERT_EQ(rig.out.size(), 6u);
  EXPECT_EQ(rig.out.back(), (std::pair<int16_t, int16_t>{600, 0}));
}

TEST(ChipDsp, ShiftSaturatesOrWraps) {
  struct Case {
    uint32_t acc;
    uint64_t shift;
    int32_t s;
    uint16_t frc;
  };
  const Case cases[] = {
      {0x0C00000, 0, 0x7FFFFF, 0x0FFF},  {0x0C00000, 1, 0x7FFFFF, 0x0FFF},
      {0x0C00000, 2, -0x800000, 0x1000}, {0x0C00000, 3, -0x400000, 0x0000},
      {0x3FFFFFF, 0, -1, 0x1FFF},         {0x3FFFFFF, 2, -2, 0x1FFF},
      {0x2000000, 0, -0x800000, 0x1000}, {0x2000000, 3, 0, 0x0000},
      {0x0001234, 3, 0x1234, 0x0234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.acc << " shift " << c.shift);
    ChipRig rig;
    Load(rig, {{.TWT = 1, .TWA = 9, .FRCL = 1, .SHIFT = c.shift, .ZERO = 1}});
    rig.chip->dsp.ACC = c.acc;
    RunSteps(rig, 1);
    EXPECT_EQ(rig.chip->dsp.TEMP[9], c.s);
    EXPECT_EQ(rig.chip->dsp.FRC, c.frc);
  }
}

TEST(ChipDsp, MultiplierOperands) {
  struct Case {
    const char* name;
    Op op;
    uint32_t acc;
  };
  // X = MEMS[0] = 4096 (1.0 in the 12-bit product shift) unless the case says otherwise.
  const Case cases[] = {
      {"YSEL 0: FRC, signed", {.XSEL = 1, .YSEL = 0, .ZERO = 1}, 0x3FFF000},
      {"YSEL 1: a coefficient", {.XSEL = 1, .YSEL = 1, .ZERO = 1, .COEF = 5}, 0x123},
      {"YSEL 2: Y latch bits 11-23, signed", {.XSEL = 1, .YSEL = 2, .ZERO = 1}, 0x3FFFFFF},
      {"YSEL 3: Y latch bits 4-15, never negative", {.XSEL = 1, .YSEL = 3, .ZERO = 1}, 0xFFF},
      {"X from TEMP", {.TRA = 7, .YSEL = 3, .ZERO = 1}, 0x1FFE},
      {"B = TEMP, added", {.TRA = 7, .YSEL = 3, .ZERO = 0}, 0x2000 + 0x1FFE},
      {"B = ACC, negated", {.XSEL = 1, .YSEL = 0, .NEGB = 1, .BSEL = 1}, static_cast<uint32_t>(-102) & 0x3FFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChipRig rig;
    Load(rig, {c.op});
    auto& d = rig.chip->dsp;
    d.MEMS[0] = 4096;
    d.Y = 0xFFFFFF;
    d.FRC = 0x1000;
    d.COEF[5] = 0x123;
    d.TEMP[7] = 0x2000;
    d.ACC = 100;
    if (c.op.NEGB)
      d.FRC = 0x1FFE; // Y = -2: -ACC - 2
    RunSteps(rig, 1);
    EXPECT_EQ(d.ACC, c.acc);
  }
}

TEST(ChipDsp, TheYLatchTakesTheInputWhenAsked) {
  ChipRig rig;
  Load(rig, {{.IRA = 3, .YRL = 1, .ZERO = 1}});
  rig.chip->dsp.MEMS[3] = -2;
  RunSteps(rig, 1);
  EXPECT_EQ(rig.chip->dsp.Y, 0xFFFFFEu);
}

TEST(ChipDsp, DelayMemoryWritesAndReadsCompleteOneStepLater) {
  ChipRig rig;
  auto& d = rig.chip->dsp;
  Load(rig, {
                {.TABLE = 1, .MWT = 1, .ZERO = 1, .NOFL = 1, .MASA = 0}, // write ACC >> 8 to MADRS[0]
                {.ZERO = 1},                                             // the write completes here
                {.TABLE = 1, .MRD = 1, .ZERO = 1, .NOFL = 1, .MASA = 0}, // read it back
                {.ZERO = 1},                                             // the read completes here
                {.IWT = 1, .IWA = 5, .ZERO = 1},                         // into MEMS[5]
                {.TABLE = 1, .MWT = 1, .ZERO = 1, .MASA = 1},            // a float write to MADRS[1]
                {.ZERO = 1},
            });
  rig.Reg(0x780, 0x0010);
  rig.Reg(0x782, 0x0011);
  d.ACC = 0x123400;
  d.step = 0;
  rig.chip->Effects();
  EXPECT_TRUE(d.writePending);
  EXPECT_EQ(rig.Get16(0x20), 0);
  rig.chip->Effects();
  EXPECT_EQ(rig.Get16(0x20), 0x1234);
  rig.chip->Effects();
  rig.chip->Effects();
  EXPECT_EQ(d.memValue, 0x123400u);
  EXPECT_EQ(d.MEMS[5], 0);
  rig.chip->Effects();
  EXPECT_EQ(d.MEMS[5], 0x123400);
  d.ACC = 0x3FFFF00; // S = -256
  rig.chip->Effects();
  rig.chip->Effects();
  EXPECT_EQ(rig.Get16(0x22), DspIntToFloat(-256));
}

TEST(ChipDsp, AddressesBeyondSoundRamReadAZeroWordAndDropWrites) {
  ChipRig rig;
  auto& d = rig.chip->dsp;
  Load(rig, {
                {.TABLE = 1, .MRD = 1, .ZERO = 1},
                {.TABLE = 1, .MWT = 1, .ZERO = 1, .NOFL = 1},
                {.ZERO = 1},
            });
  rig.Reg(0x402, 64); // RBP 64: word 0x40000, byte 0x80000
  rig.Put16(0, 0x5555);
  d.ACC = 0x777700;
  RunSteps(rig, 3);
  EXPECT_EQ(d.memValue, 0x400000u) << "a zero float word";
  EXPECT_EQ(rig.Get16(0), 0x5555);
}

TEST(ChipDsp, AddressesRunThroughTheRingBuffer) {
  struct Case {
    const char* name;
    Op op;
    uint16_t madrs, adrs, mdec;
    uint8_t rbp, rbl;
    uint32_t address;
  };
  const Case cases[] = {
      {"table: MADRS as it is", {.TABLE = 1}, 0x10, 0, 0xFFFF, 0, 0, 0x10},
      {"next address", {.TABLE = 1, .NXADR = 1}, 0x10, 0, 0, 0, 0, 0x11},
      {"ADRS added, sign-extended", {.TABLE = 1, .ADREB = 1}, 0x10, 0xFFF, 0, 0, 0, 0x0F},
      {"ring: the counter moves it back each sample", {}, 0x10, 0, 0xFFFF, 0, 0, 0x0F},
      {"ring: wraps at its length", {}, 0x10, 0, 0xFFE0, 0, 0, 0x1FF0},
      {"ring: 64K words", {}, 0x10, 0, 0xFFE0, 0, 3, 0xFFF0},
      {"ring base", {}, 0x10, 0, 0, 2, 0, 0x2010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChipRig rig;
    Load(rig, {c.op});
    rig.Reg(0x780, c.madrs);
    rig.Reg(0x402, static_cast<uint16_t>(c.rbl << 7 | c.rbp));
    rig.chip->dsp.ADRS = c.adrs;
    rig.chip->dsp.MDEC_CT = c.mdec;
    RunSteps(rig, 1);
    EXPECT_EQ(rig.chip->dsp.address, c.address);
  }
}

TEST(ChipDsp, IdleStepsOnlyFinishAPendingWriteAndTheLastStepTurnsTheSample) {
  ChipRig rig;
  auto& d = rig.chip->dsp;
  EXPECT_EQ(d.step, 104);
  d.writePending = 1;
  d.address = 0x100;
  d.writeValue = 0xBEEF;
  d.ACC = 77;
  for (int k = 0; k < 23; ++k)
    rig.chip->Effects();
  EXPECT_EQ(rig.Get16(0x200), 0xBEEF);
  EXPECT_FALSE(d.writePending);
  EXPECT_EQ(d.ACC, 77u);
  EXPECT_EQ(d.step, 127);
  EXPECT_EQ(d.bank, 0);
  rig.chip->Effects();
  EXPECT_EQ(d.step, 0);
  EXPECT_EQ(d.bank, 16);
  EXPECT_EQ(d.MDEC_CT, 0xFFFF);
  EXPECT_EQ(d.freshMask, 0xFFFF);
}

TEST(ChipDsp, SlotsFillOneBankWhileTheDspReadsTheOther) {
  ChipRig rig;
  auto& d = rig.chip->dsp;
  Slot& a = rig.chip->slots[0];
  Slot& b = rig.chip->slots[1];
  a.ISEL = b.ISEL = 3;
  a.IMXL = 7;
  b.IMXL = 6;
  a.output = 1000;
  b.output = 1000;
  d.MIXS[3] = 555; // last time round
  rig.chip->SendMix(a);
  EXPECT_EQ(d.MIXS[3], 16000) << "the first send of a sample replaces";
  rig.chip->SendMix(b);
  EXPECT_EQ(d.MIXS[3], 24000) << "later ones add";
  Slot& silent = rig.chip->slots[2];
  silent.ISEL = 4;
  d.MIXS[4] = 555;
  rig.chip->SendMix(silent);
  EXPECT_EQ(d.MIXS[4], 0) << "level 0 still clears a fresh entry";

  // The sample turns: the DSP now reads bank 0 and the slots fill bank 16.
  d.step = 127;
  rig.chip->Effects();
  EXPECT_EQ(rig.Get(0xE8E), 24000 >> 4) << "the register shows the bank the DSP reads";
  Load(rig, {{.IRA = 32 + 3, .ZERO = 1}});
  RunSteps(rig, 1);
  EXPECT_EQ(d.INPUTS, 24000 * 16);
  rig.chip->SendMix(a);
  EXPECT_EQ(d.MIXS[16 + 3], 16000);
  EXPECT_EQ(d.MIXS[3], 24000);
}

} // namespace
