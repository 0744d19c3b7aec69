// VDP1 and VDP2 registers as the program writes and reads them through the
// bus: what reads back, what is kept for the timing and the frame change,
// and what reaches the renderer.

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine_fixture.h"

using namespace vantor::machine;

namespace {

constexpr uint32_t kVdp1Regs = 0x5D00000, kVdp2Regs = 0x5F80000;
constexpr uint32_t kModr = 0x16;

using VdpRegisters = MachineTest;

TEST_F(VdpRegisters, Vdp2ReadBack) {
  struct Case {
    uint32_t reg;
    uint16_t value;
    uint16_t read; // what a read gives afterwards
  } const cases[] = {
      {0x00, 0x8001, 0x8001}, // TVMD
      {0x02, 0x0203, 0x0203}, // EXTEN
      {0x06, 0x8000, 0x8000}, // VRSIZE
      {0x0E, 0x1300, 0x1300}, // RAMCTL
      {0x08, 0x1234, 0x0000}, // HCNT is not counted
      {0x20, 0x0003, 0x0000}, // BGON and the other write-only registers
      {0x1FE, 0x5555, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "register " << std::hex << c.reg);
    m().BusWrite16(kVdp2Regs + c.reg, c.value);
    EXPECT_EQ(m().BusRead16(kVdp2Regs + c.reg), c.read);
    EXPECT_EQ(m().vdp.vdp2Registers[c.reg / 2], c.value);
    EXPECT_EQ(m().renderer->registers[c.reg / 2], c.value) << "the renderer sees every write";
  }
  // A byte write replaces its half of the stored word.
  m().BusWrite8(kVdp2Regs + 0x0F, 0x21);
  EXPECT_EQ(m().BusRead16(kVdp2Regs + 0x0E), 0x1321);
}

TEST_F(VdpRegisters, Vdp1WritesAreKeptForTheTimingAndShowInModr) {
  struct Case {
    const char* name;
    uint32_t reg;
    uint16_t value;
    uint16_t modr;
    void (*check)(const VdpState&);
  } const cases[] = {
      {"TVMR with VBE", 0x00, 0x000B, 0x100B,
       [](const VdpState& v) {
         EXPECT_EQ(v.tvmr, 0x000B);
         EXPECT_TRUE(v.vblankErase);
       }},
      {"TVMR without VBE", 0x00, 0x0007, 0x1007, [](const VdpState& v) { EXPECT_FALSE(v.vblankErase); }},
      {"FBCR manual swap", 0x02, 0x0003, 0x1010,
       [](const VdpState& v) {
         EXPECT_TRUE(v.fbcrWritten);
         EXPECT_TRUE(v.manualChange);
         EXPECT_TRUE(v.changeSwap);
       }},
      {"FBCR manual erase", 0x02, 0x0002, 0x1010,
       [](const VdpState& v) {
         EXPECT_TRUE(v.manualChange);
         EXPECT_FALSE(v.changeSwap);
       }},
      {"FBCR all mode bits", 0x02, 0x001F, 0x10F0, [](const VdpState&) {}},
      {"FBCR automatic", 0x02, 0x0000, 0x1000,
       [](const VdpState& v) {
         EXPECT_TRUE(v.fbcrWritten);
         EXPECT_FALSE(v.manualChange);
       }},
      {"PTMR keeps two bits", 0x04, 0xFFFE, 0x1000,
       [](const VdpState& v) {
         EXPECT_EQ(v.ptmr, 2);
         EXPECT_EQ(v.drawEnd, 0u) << "2 draws at the frame change, not now";
       }},
      {"EWDR", 0x06, 0x8000, 0x1000, [](const VdpState& v) { EXPECT_EQ(v.ewdr, 0x8000); }},
      {"EWLR", 0x08, 0x0102, 0x1000, [](const VdpState& v) { EXPECT_EQ(v.ewlr, 0x0102); }},
      {"EWRR", 0x0A, 0x50DF, 0x1000, [](const VdpState& v) { EXPECT_EQ(v.ewrr, 0x50DF); }},
      {"ENDR and beyond", 0x0C, 0xFFFF, 0x1000, [](const VdpState&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    m().BusWrite16(kVdp1Regs + c.reg, c.value);
    c.check(m().vdp);
    EXPECT_EQ(m().BusRead16(kVdp1Regs + kModr), c.modr);
    EXPECT_EQ(m().BusRead16(kVdp1Regs + c.reg), 0) << "write-only";
  }
}

} // namespace
