// Colour RAM as picture colours in each colour RAM mode, including the
// 32-bit layout the machine's bus writes in modes 2 and 3.

#include <gtest/gtest.h>

#include <memory>

#include "machine/machine.h"
#include "video_rig.h"

using namespace vantor::video;

namespace {

TEST(ColorRam, SixteenBitModesWidenEachChannel) {
  video_testing::VideoRig rig;
  rig.Cram16(0, 0x801F);    // red, MSB set
  rig.Cram16(1, 0x03E0);    // green
  rig.Cram16(2, 0x7C00);    // blue
  rig.Cram16(3, 0x4211);    // 16, 16, 16 with a low bit in red
  rig.Cram16(1024, 0x7FFF); // only mode 1 sees the second half
  uint32_t colors[2048];
  rig.r().Colors(colors);
  EXPECT_EQ(colors[0], 0xFF0000F8u);
  EXPECT_EQ(colors[1], 0xFF00F800u);
  EXPECT_EQ(colors[2], 0xFFF80000u);
  EXPECT_EQ(colors[3], 0xFF808088u);
  for (uint32_t n = 0; n < 1024; ++n)
    ASSERT_EQ(colors[1024 + n], colors[n]) << n; // mode 0 shows the first 1,024 twice

  rig.Reg(0x0E, 0x1000); // mode 1: all 2,048 words
  rig.r().Colors(colors);
  EXPECT_EQ(colors[1024], 0xFFF8F8F8u);
  EXPECT_EQ(colors[0], 0xFF0000F8u);
}

TEST(ColorRam, ThirtyTwoBitColoursWrittenThroughTheBus) {
  auto machine = std::make_unique<vantor::machine::Machine>();
  machine->Reset(true);
  for (uint16_t mode : {0x2000, 0x3000}) {
    SCOPED_TRACE(mode);
    machine->BusWrite16(0x05F8000E, mode);
    machine->BusWrite32(0x05F00000 + 4 * 5, 0x80123456);   // colour 5: 0xMMBBGGRR
    machine->BusWrite32(0x05F00000 + 4 * 1023, 0x00ABCDEF); // the last colour
    uint32_t colors[2048];
    machine->renderer->Colors(colors);
    EXPECT_EQ(colors[5], 0xFF123456u);
    EXPECT_EQ(colors[1023], 0xFFABCDEFu);
    EXPECT_EQ(colors[1024 + 5], colors[5]);
    // A dot reads the same colour with its MSB kept.
    EXPECT_EQ(PaletteColor(machine->colorRam.data(), 2, 5), 0x80123456u);
    EXPECT_EQ(PaletteColor(machine->colorRam.data(), 3, 1024 + 1023), 0x00ABCDEFu);
  }
}

TEST(ColorRam, DotColoursWrapByMode) {
  video_testing::VideoRig rig;
  rig.Cram16(7, 0x8000 | 0x001F);
  rig.Cram16(1024 + 7, 0x03E0);
  const uint8_t* cram = rig.colorRam.data();
  EXPECT_EQ(PaletteColor(cram, 0, 7), 0x800000F8u);
  EXPECT_EQ(PaletteColor(cram, 0, 1024 + 7), 0x800000F8u);
  EXPECT_EQ(PaletteColor(cram, 1, 1024 + 7), 0x0000F800u);
  EXPECT_EQ(PaletteColor(cram, 1, 2048 + 7), 0x800000F8u);
}

} // namespace
