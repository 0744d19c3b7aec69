// The chip's save-state section: a chip saved and loaded goes on exactly as
// one never saved; bad sections fail or stay inside the chip.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "chip_rig.h"
#include "machine/state.h"

using namespace chip_test;

namespace {

// Slots with every source, loop mode, both LFOs and modulation, a DSP
// program using the delay memory, and the timers running.
void Busy(ChipRig& rig) {
  uint32_t seed = 12345;
  for (uint32_t a = 0x1000; a < 0x9000; a += 2) {
    seed = seed * 1103515245 + 12345;
    rig.Put16(a, static_cast<uint16_t>(seed >> 16));
  }
  rig.Reg(0x400, 15);
  // Slot 0: 16-bit, forward loop, envelope and both LFOs, into the DSP.
  rig.SlotReg(0, 1, 0x1000);
  rig.SlotReg(0, 2, 10);
  rig.SlotReg(0, 3, 3000);
  rig.SlotReg(0, 4, static_cast<uint16_t>(28 | 5 << 6 | 3 << 11));
  rig.SlotReg(0, 5, static_cast<uint16_t>(20 | 10 << 5 | 15 << 10));
  rig.SlotReg(0, 6, 8);
  rig.SlotReg(0, 8, 0x0123);
  rig.SlotReg(0, 9, static_cast<uint16_t>(20 << 10 | 2 << 8 | 4 << 5 | 0 << 3 | 3));
  rig.SlotReg(0, 10, static_cast<uint16_t>(1 << 3 | 5));
  rig.SlotReg(0, 11, static_cast<uint16_t>(7 << 13 | 3 << 8 | 5 << 5 | 2));
  rig.SlotReg(0, 0, 1 << 5 | 0x0800);
  // Slot 1: noise.
  rig.SlotReg(1, 6, 40);
  rig.SlotReg(1, 11, static_cast<uint16_t>(5 << 13 | 0x13 << 8 | 4 << 5 | 0x11));
  rig.SlotReg(1, 0, 1 << 7 | 0x0800);
  // Slot 2: 8-bit, alternating loop, modulated by the two slots before it.
  rig.SlotReg(2, 1, 0x5000);
  rig.SlotReg(2, 2, 100);
  rig.SlotReg(2, 3, 900);
  rig.SlotReg(2, 7, static_cast<uint16_t>(10 << 12 | 31 << 6 | 30));
  rig.SlotReg(2, 8, static_cast<uint16_t>(1 << 11 | 0x200));
  rig.SlotReg(2, 11, static_cast<uint16_t>(6 << 13 | 0x18 << 8));
  rig.SlotReg(2, 0, 3 << 5 | 1 << 4 | 0x1800);

  // DSP: half of send 1 into a ring buffer, read back as float and as
  // integer words, out through EFREG 0 and 1, which slots 0 and 1 send.
  rig.LoadProgram({
      {.XSEL = 1, .YSEL = 1, .IRA = 33, .ZERO = 1},
      {.IRA = 63, .MWT = 1, .EWT = 1, .EWA = 0},
      {.IRA = 63, .MRD = 1, .ZERO = 1, .MASA = 1},
      {.IRA = 63, .ZERO = 1},
      {.IRA = 63, .IWT = 1, .IWA = 0, .MRD = 1, .ZERO = 1, .NOFL = 1, .MASA = 2},
      {.XSEL = 1, .YSEL = 1, .IRA = 0, .EWT = 1, .EWA = 1, .BSEL = 1, .COEF = 1},
      {.TWT = 1, .TWA = 3, .ADRL = 1, .FRCL = 1, .SHIFT = 3},
  });
  rig.Reg(0x700, 0x0800 << 3);
  rig.Reg(0x702, 0x0C00 << 3);
  rig.Reg(0x780, 0x0010);
  rig.Reg(0x782, 0x0200);
  rig.Reg(0x784, 0x0300);
  rig.Reg(0x402, 0x0008);

  rig.Reg(0x418, 0x01F0);
  rig.Reg(0x41A, 0x0380);
  rig.Reg(0x41E, 0x07FF);
  rig.Reg(0x424, 0xC0);
}

std::vector<unsigned char> Save(Chip& chip) {
  std::vector<unsigned char> bytes;
  vantor::Archive archive;
  archive.buffer = &bytes;
  archive.writing = true;
  chip.Serialize(archive);
  return bytes;
}

bool Load(Chip& chip, std::vector<unsigned char>& bytes) {
  vantor::Archive archive;
  archive.buffer = &bytes;
  archive.writing = false;
  chip.Serialize(archive);
  return archive.ok;
}

TEST(ChipState, ALoadedChipGoesOnExactlyAsTheOneNeverSaved) {
  ChipRig first;
  Busy(first);
  first.Samples(300);
  std::vector<unsigned char> state = Save(*first.chip);
  EXPECT_EQ(state.size(), 42253u);
  const std::vector<uint8_t> ram = first.ram;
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
  state.resize(4 + 32 * 144 + 100); // the slots and part of the DSP
  ChipRig second;
  second.chip->noise = 77;
  EXPECT_FALSE(Load(*second.chip, state));
  EXPECT_EQ(second.chip->slots[0].SA, first.chip->slots[0].SA);
  EXPECT_EQ(second.chip->noise, 77u);
  second.Samples(10);
}

TEST(ChipState, ACorruptSectionCannotReachOutsideTheChip) {
  ChipRig rig;
  std::vector<unsigned char> state = Save(*rig.chip);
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
  rig.Samples(50);
  EXPECT_EQ(rig.Get(0x408) >> 11, 0) << "the monitor reads a slot of the chip";
}

} // namespace
