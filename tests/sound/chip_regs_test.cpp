// The register map, byte lanes, timers, both interrupt sides and the DMA.

#include <gtest/gtest.h>

#include <vector>

#include "chip_rig.h"

using namespace chip_test;
using vantor::sound::kIrqDma;
using vantor::sound::kIrqSample;
using vantor::sound::kIrqTimerA;
using vantor::sound::kIrqTimerB;
using vantor::sound::kIrqTimerC;

namespace {

TEST(ChipRegs, WordsReadBackAsTheMapKeepsThem) {
  struct Case {
    uint32_t address;
    uint16_t written;
    uint16_t read;
  };
  // Three kinds of row: registers that read 0 whatever was written, registers that keep only some
  // bits (0x426 keeps the low byte, 0x700 the top 13 bits), and words that read back whole. 0x430
  // and 0xF00 keep nothing.
  const Case cases[] = {
      {0x400, 0xFFFF, 0},      {0x402, 0x01FF, 0},      {0x404, 0x0000, 0x0900}, {0x412, 0xFFFF, 0},
      {0x418, 0xFFFF, 0},      {0x41A, 0xFFFF, 0},      {0x41C, 0xFFFF, 0},      {0x41E, 0xFFFF, 0x07FF},
      {0x420, 0xFFFF, 0x0020}, {0x424, 0xFFFF, 0x00FF}, {0x426, 0x1234, 0x0034}, {0x428, 0xFF80, 0x0080},
      {0x42A, 0xFFFF, 0x07FF}, {0x42C, 0xFFFF, 0x0020}, {0x600, 0xBEEF, 0xBEEF}, {0x67E, 0x1234, 0x1234},
      {0x700, 0xFFFF, 0xFFF8}, {0x77E, 0x1238, 0x1238}, {0x780, 0x1234, 0x1234}, {0x7BE, 0x4321, 0x4321},
      {0x800, 0xABCD, 0xABCD}, {0xBFE, 0x1234, 0x1234}, {0xEC0, 0x8001, 0x8001}, {0xEDE, 0x7FFF, 0x7FFF},
      {0xEE0, 0x8000, 0x8000}, {0xEE2, 0x0101, 0x0101}, {0x430, 0xFFFF, 0},      {0xF00, 0xFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    // A new chip for each row, so that no earlier write can show up in a later read.
    ChipRig rig;
    rig.Reg(c.address, c.written);
    EXPECT_EQ(rig.Get(c.address), c.read);
  }
}

TEST(ChipRegs, ByteAccessesUseTheirLane) {
  ChipRig rig;
  rig.Reg(0x600, 0x1234);
  // The even address is the high byte, as on the 68000.
  EXPECT_EQ(rig.chip->Read(0x600, false), 0x12);
  EXPECT_EQ(rig.chip->Read(0x601, false), 0x34);
  rig.Byte(0x601, 0xAB);
  EXPECT_EQ(rig.Get(0x600), 0x12AB);
  rig.Byte(0x600, 0xCD);
  EXPECT_EQ(rig.Get(0x600), 0xCDAB);
  // Only the low 12 bits of the address count.
  EXPECT_EQ(rig.chip->Read(0x100600, true), 0xCDAB);

  // KYONEX sits in the high byte of slot word 0.
  rig.Byte(0x021, 0x10);
  // 0x021 is the low byte of slot 1's word 0, where 0x10 is bit 4, PCM8B. The same value at 0x020
  // is bit 12, KYONEX.
  EXPECT_EQ(rig.chip->keyOnPending, 0);
  EXPECT_EQ(rig.chip->slots[1].PCM8B, 1);
  rig.Byte(0x020, 0x10);
  EXPECT_EQ(rig.chip->keyOnPending, 1);

  // Common registers by lane.
  rig.Byte(0x401, 0x07);
  EXPECT_EQ(rig.chip->MVOL, 7u);
  EXPECT_EQ(rig.chip->DAC18B, 0);
  rig.Byte(0x400, 0x03);
  // 0x03 in the high byte is bits 8 and 9 of the word; MVOL in the low byte must survive the
  // write.
  EXPECT_EQ(rig.chip->DAC18B, 1);
  EXPECT_EQ(rig.chip->MEM4MB, 1);
  EXPECT_EQ(rig.chip->MVOL, 7u);
}

TEST(ChipRegs, DspRegistersSplitAcrossTheirWords) {
  ChipRig rig;
  auto& d = rig.chip->dsp;
  rig.Reg(0x800, 0x1111);
  rig.Reg(0x802, 0x2222);
  rig.Reg(0x804, 0x3333);
  rig.Reg(0x806, 0x4444);
  // The lowest address holds the top 16 bits of the step, the order LoadProgram relies on.
  EXPECT_EQ(d.MPRO[0], 0x1111222233334444u);
  rig.Reg(0x700, 0xFFFF);
  // A coefficient is the top 13 bits of its word: 0xFFFF >> 3 = 0x1FFF.
  EXPECT_EQ(d.COEF[0], 0x1FFF);

  // TEMP and MEMS: bits 0-7 at address bit 1 clear, bits 8-23 (sign-extended) at bit 1 set.
  for (uint32_t base : {0xC10u, 0xE10u}) {
    SCOPED_TRACE(base);
    rig.Reg(base + 2, 0x8001);
    rig.Reg(base, 0xFFAB);
    // Entries are 4 bytes apart, so offset 0x10 into either area is entry 4.
    const int32_t value = base < 0xE00 ? d.TEMP[4] : d.MEMS[4];
    EXPECT_EQ(value, static_cast<int32_t>(0xFF8001ABu));
    EXPECT_EQ(rig.Get(base + 2), 0x8001);
    EXPECT_EQ(rig.Get(base), 0x00AB);
  }

  // MIXS: the bank the DSP reads (16-31 while 0-15 are being filled), no sign extension.
  rig.Reg(0xE86, 0xFFFF);
  rig.Reg(0xE84, 0x0009);
  // 0xE84 is entry 1, and the bank adds 16. The value is 20 bits wide, 16 in the upper word and 4
  // in the lower: 0xFFFF << 4 | 9 = 0xFFFF9.
  EXPECT_EQ(d.MIXS[17], 0xFFFF9);
  EXPECT_EQ(d.MIXS[1], 0);
  EXPECT_EQ(rig.Get(0xE86), 0xFFFF);
  EXPECT_EQ(rig.Get(0xE84), 0x0009);
  d.MIXS[17] = -16; // a sum made by the slots reads in two parts
  EXPECT_EQ(rig.Get(0xE86), 0xFFFF);
  EXPECT_EQ(rig.Get(0xE84), 0x0000);

  // RBP in the low lane, RBL across both.
  rig.Reg(0x402, 0x01FF);
  EXPECT_EQ(d.RBP, 0x7F);
  EXPECT_EQ(d.RBL, 3);
  // RBP counts in units of 4096 words. The mask is (0x2000 << RBL) - 1, so RBL 3 gives 0xFFFF and
  // RBL 1 gives 0x3FFF.
  EXPECT_EQ(d.rbpBase, 0x7Fu * 4096);
  EXPECT_EQ(d.rblMask, 0xFFFFu);
  // Clears only bit 8, the upper bit of RBL; bit 7 stays from the low lane, so RBL goes from 3 to
  // 1.
  rig.Byte(0x402, 0x00);
  EXPECT_EQ(d.RBL, 1);
  EXPECT_EQ(d.rblMask, 0x3FFFu);
}

TEST(ChipRegs, MonitorShowsTheChosenSlot) {
  ChipRig rig;
  Slot& s = rig.chip->slots[3];
  s.egOut = 0x3E0;
  s.egState = 2;
  s.position = 0x15000;
  rig.Reg(0x408, 3 << 11);
  // 0x3E0 >> 5 = 31 is the envelope, 2 the state, and the 5 is bits 12-15 of the position 0x15000,
  // whose bit 16 is dropped. The slot number does not read back.
  EXPECT_EQ(rig.Get(0x408), 31 | 2 << 5 | 5 << 7);
}

struct LevelCase {
  const char* name;
  uint16_t enabled;
  uint16_t pending;
  uint8_t lv0, lv1, lv2;
  uint8_t level;
};

TEST(ChipInterrupts, The68000LevelIsTheHighestOfTheEnabledPendingBits) {
  // An interrupt's level takes bit 0 from lv0, bit 1 from lv1 and bit 2 from lv2, each at the
  // interrupt's own bit position; bits above 7 share position 7. In the case of two, the DMA
  // (0x10) is set in lv0 and lv1 for level 3, timer A (0x40) only in lv1 for level 2, so 3 wins.
  const LevelCase cases[] = {
      {"timer A at level 5", kIrqTimerA, kIrqTimerA, 0x40, 0x00, 0x40, 5},
      {"not enabled", kIrqTimerB, kIrqTimerA, 0x40, 0x00, 0x40, 0},
      {"the sample bit takes bit 7's level", kIrqSample, kIrqSample, 0x00, 0x80, 0x80, 6},
      {"timer C too", kIrqTimerC, kIrqTimerC, 0x80, 0x00, 0x00, 1},
      {"the higher of two", 0x7FF, kIrqDma | kIrqTimerA, 0x10, 0x50, 0x00, 3},
      {"level 7", kIrqDma, kIrqDma, 0x10, 0x10, 0x10, 7},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChipRig rig;
    std::vector<int> delivered;
    rig.chip->levelSink = [&](uint8_t level) { delivered.push_back(level); };
    rig.Reg(0x424, c.lv0);
    rig.Reg(0x426, c.lv1);
    rig.Reg(0x428, c.lv2);
    // Raised while nothing is enabled, so it delivers no level. The four deliveries are the four
    // register writes, and only the last one can carry a level.
    rig.chip->Raise(c.pending);
    rig.Reg(0x41E, c.enabled);
    EXPECT_EQ(rig.chip->m68kLevel, c.level);
    EXPECT_EQ(delivered, (std::vector<int>{0, 0, 0, c.level})) << "delivered on every write, changed or not";
  }
}

TEST(ChipInterrupts, PendingBitsAcceptOnlyBit5AndClearByLane) {
  ChipRig rig;
  rig.chip->Raise(kIrqSample | kIrqTimerA | kIrqDma);
  rig.Reg(0x420, 0x0000);
  EXPECT_EQ(rig.chip->SCIPD, kIrqSample | kIrqTimerA | kIrqDma) << "a CPU cannot clear through SCIPD";
  rig.Reg(0x420, 0x0020);
  EXPECT_EQ(rig.chip->SCIPD, kIrqSample | kIrqTimerA | kIrqDma | 0x20);
  rig.Byte(0x423, 0xFF); // SCIRE, low lane
  EXPECT_EQ(rig.chip->SCIPD, kIrqSample);
  rig.Byte(0x422, 0x04); // SCIRE, high lane: bit 10
  EXPECT_EQ(rig.chip->SCIPD, 0);

  // Neither the 0x20 written to SCIPD nor the clears through SCIRE reached this side; the two sets
  // of pending bits change separately.
  EXPECT_EQ(rig.chip->MCIPD, kIrqSample | kIrqTimerA | kIrqDma) << "raised on both sides";
  rig.Byte(0x42E, 0x04);
  EXPECT_EQ(rig.chip->MCIPD, kIrqTimerA | kIrqDma);
  rig.Reg(0x42E, kIrqDma);
  EXPECT_EQ(rig.chip->MCIPD, kIrqTimerA);
}

TEST(ChipInterrupts, TheMainCpuLineIsSignalledOnRisingEnabledBitsAndEveryRegisterWrite) {
  ChipRig rig;
  std::vector<int> line;
  rig.chip->mainCpuLine = [&](bool raised) { line.push_back(raised); };
  rig.Reg(0x42A, kIrqTimerA);
  EXPECT_EQ(line, (std::vector<int>{0}));
  rig.chip->Raise(kIrqTimerB);
  EXPECT_EQ(line, (std::vector<int>{0})) << "not enabled";
  rig.chip->Raise(kIrqTimerA);
  EXPECT_EQ(line, (std::vector<int>{0, 1}));
  rig.chip->Raise(kIrqTimerA);
  EXPECT_EQ(line, (std::vector<int>{0, 1})) << "already pending";
  rig.Reg(0x42E, kIrqTimerA);
  EXPECT_EQ(line, (std::vector<int>{0, 1, 0})) << "timer B is still pending but not enabled";
  EXPECT_EQ(rig.chip->MCIPD, kIrqTimerB);
  line.clear();
  rig.Reg(0x42E, kIrqTimerB);
  EXPECT_EQ(line, (std::vector<int>{0}));
  rig.Reg(0x42A, 0x20);
  // Sets bit 5 pending from the register side, and with bit 5 enabled just before, the line goes
  // up.
  rig.Reg(0x42C, 0x20);
  EXPECT_EQ(line, (std::vector<int>{0, 0, 1}));
}

TEST(ChipTimers, APresetFiresAt256MinusPresetTicksThenEvery256) {
  struct Case {
    uint32_t timer; // 0 A, 1 B, 2 C
    uint8_t preset;
    uint8_t control; // 2^control samples per tick
    std::vector<int> fires; // the SampleEnd calls that raise the bit
  };
  // The first fire comes after (256 - preset) << control samples, later ones every 256 << control.
  // Timer B with 255 and control 2 fires at 1 x 4 = 4, then at 4 + 1024 = 1028.
  const std::vector<Case> cases = {
      {0, 255, 0, {1, 257}}, {0, 0, 0, {256, 512}}, {0, 0xF0, 0, {16, 272}},
      {1, 255, 2, {4, 1028}}, {2, 0xFE, 1, {4, 516}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "timer " << c.timer << " preset " << int(c.preset) << " control "
                                    << int(c.control));
    ChipRig rig;
    // Works because the bits of timers A, B and C are adjacent and in that order.
    const uint16_t bit = static_cast<uint16_t>(kIrqTimerA << c.timer);
    rig.Reg(0x418 + 2 * c.timer, static_cast<uint16_t>(c.control << 8 | c.preset));
    std::vector<int> fires;
    // The bound lies past the latest expected fire, 1028, so a timer that fails to fire gives a
    // short list and not an endless loop.
    for (int n = 1; n <= 1100 && fires.size() < c.fires.size(); ++n) {
      rig.chip->SampleEnd();
      if (rig.chip->SCIPD & bit) {
        fires.push_back(n);
        // Without the clear the bit would stay pending and every later sample would count as a
        // fire.
        rig.Reg(0x422, bit);
      }
    }
    EXPECT_EQ(fires, c.fires);
    EXPECT_TRUE(rig.chip->SCIPD & kIrqSample);
  }
}

// DMEA, DRGA and the length with the start bits, as the 68000 writes them.
void StartDma(ChipRig& rig, uint32_t dmea, uint16_t drga, uint16_t dtlg, uint16_t flags) {
  rig.Reg(0x412, static_cast<uint16_t>(dmea));
  // Bits 16-19 of the RAM address share this word with DRGA: 0x12000 and 0x600 give 0x2000 in
  // 0x412 and 0x1600 here.
  rig.Reg(0x414, static_cast<uint16_t>((dmea >> 16) << 12 | drga));
  // Has to come last: DEXE in this word runs the whole transfer before the write returns, with
  // whatever addresses are set by then.
  rig.Reg(0x416, static_cast<uint16_t>(flags | dtlg));
}

constexpr uint16_t kDexe = 0x1000, kDdir = 0x2000, kDgate = 0x4000;

TEST(ChipDma, MovesWordsBetweenSoundRamAndRegisters) {
  ChipRig rig;
  std::vector<int> line;
  rig.chip->mainCpuLine = [&](bool raised) { line.push_back(raised); };
  rig.Reg(0x42A, kIrqDma);
  // Drops the signal that the write to 0x42A gave, so that only the DMA's own signals are left.
  line.clear();
  rig.Put16(0x12000, 0x1111);
  rig.Put16(0x12002, 0x2222);
  rig.Put16(0x12004, 0x3333);
  StartDma(rig, 0x12000, 0x600, 6, kDexe);
  EXPECT_EQ(rig.chip->stack[0], 0x1111);
  EXPECT_EQ(rig.chip->stack[1], 0x2222);
  EXPECT_EQ(rig.chip->stack[2], 0x3333);
  EXPECT_EQ(rig.chip->stack[3], 0);
  EXPECT_EQ(rig.chip->DEXE, 0);
  EXPECT_EQ(rig.chip->DMEA, 0x12006u);
  EXPECT_EQ(rig.chip->DRGA, 0x606);
  EXPECT_EQ(rig.chip->DTLG, 0);
  EXPECT_TRUE(rig.chip->SCIPD & kIrqDma);
  EXPECT_EQ(line, (std::vector<int>{1, 1})) << "the rising bit, then the line once more";
  EXPECT_EQ(rig.Get(0x416), 0);

  // Back the other way, and with the gate both ways write zeros.
  StartDma(rig, 0x3000, 0x600, 4, kDexe | kDdir);
  EXPECT_EQ(rig.Get16(0x3000), 0x1111);
  EXPECT_EQ(rig.Get16(0x3002), 0x2222);
  // The length counts bytes, so 4 is two words and the third stays as it was.
  EXPECT_EQ(rig.Get16(0x3004), 0);
  StartDma(rig, 0x3000, 0x600, 2, kDexe | kDdir | kDgate);
  EXPECT_EQ(rig.Get16(0x3000), 0);
  StartDma(rig, 0x12000, 0x602, 2, kDexe | kDgate);
  EXPECT_EQ(rig.chip->stack[1], 0);
}

TEST(ChipDma, ALengthOfZeroMoves32768Words) {
  ChipRig rig;
  // Guard words on either side of the 64 KiB from 0x10000 to 0x1FFFF that the transfer fills.
  rig.Put16(0x20000, 0xAAAA);
  rig.Put16(0x0FFFE, 0xAAAA);
  StartDma(rig, 0x10000, 0x404, 0, kDexe | kDdir);
  EXPECT_EQ(rig.chip->DEXE, 0);
  EXPECT_EQ(rig.chip->DMEA, 0x20000u);
  EXPECT_EQ(rig.Get16(0x10000), 0x0900) << "register 0x404";
  EXPECT_EQ(rig.Get16(0x1F000), 0x0900) << "the register addresses wrap every 4 KiB";
  EXPECT_EQ(rig.Get16(0x20000), 0xAAAA);
  EXPECT_EQ(rig.Get16(0x0FFFE), 0xAAAA);
}

TEST(ChipDma, ATransferIntoItsOwnStartRegisterChangesTheLengthButStartsNothing) {
  ChipRig rig;
  // The first word lands on 0x416: a length of 6 from there and DEXE 0,
  // which does not stop the DMA. The next two set the presets of timers A and B.
  rig.Put16(0x2000, 0x0006);
  rig.Put16(0x2002, 0x00AA);
  rig.Put16(0x2004, 0x00BB);
  // A sentinel: a fourth word would put 0xCC into timer C's preset. The new length of 6 includes
  // the word that set it, so just two more follow.
  rig.Put16(0x2006, 0x00CC);
  StartDma(rig, 0x2000, 0x416, 2, kDexe);
  EXPECT_EQ(rig.chip->DEXE, 0);
  EXPECT_EQ(rig.chip->timers[0].preset, 0xAA);
  EXPECT_EQ(rig.chip->timers[1].preset, 0xBB);
  EXPECT_EQ(rig.chip->timers[2].preset, 0x00);
  EXPECT_EQ(rig.chip->DMEA, 0x2006u);
  EXPECT_TRUE(rig.chip->SCIPD & kIrqDma);
}

TEST(ChipDma, ADmaThatKeepsRewritingItsLengthStopsAtTheLongestRun) {
  ChipRig rig;
  // Each 4 KiB of RAM passes the register map once: the words that land on
  // DMEA and DRGA keep them as they are, and a zero lands on 0x416 and sets
  // the length back to 0, so the DMA would never end.
  for (uint32_t page = 0; page < 0x80000; page += 0x1000) {
    // RAM offset 0xFFC meets register 0x412 because 0x416 + 0xFFC wraps to 0x412. Each word holds
    // the address the DMA has just reached: at page 0x12000 they are 0x2FFC and 0x1414.
    rig.Put16(page + 0xFFC, static_cast<uint16_t>(page + 0xFFC));
    rig.Put16(page + 0xFFE, static_cast<uint16_t>((page >> 16) << 12 | 0x414));
  }
  StartDma(rig, 0, 0x416, 2, kDexe);
  // The run is cut off, not completed, so DEXE stays set and no DMA interrupt is raised.
  EXPECT_EQ(rig.chip->DEXE, 1) << "still running";
  EXPECT_FALSE(rig.chip->SCIPD & kIrqDma);
}

} // namespace
