// Frames of hand-built VRAM, colour RAM, framebuffer and registers composed
// into pictures: priorities between the sprite, NBG0, NBG1 and the back
// screen, transparency, the sprite pixel forms, shadow, colour offset, the
// sprite's window, the sprite window on layers, high-resolution sprite dots
// and interlaced rows.

#include <gtest/gtest.h>

#include "software_rig.h"

using namespace vantor::video;
using video_testing::Opaque555;
using video_testing::SoftwareRig;

namespace {

using namespace vantor::video::vdp2reg;

// Colours of the fixture, RGB555 with the MSB set (opaque dots).
constexpr uint16_t kNbg0Red = 0x8008;   // red 0x40
constexpr uint16_t kNbg1Green = 0x83E0; // green 0xF8
constexpr uint16_t kBackBlue = 0x7C00;  // blue 0xF8
constexpr uint16_t kSpriteColor = 0x0210; // colour RAM entry 5

// NBG0 and NBG1 as 32,768-colour bitmaps (NBG0 at 0, NBG1 at 0x20000), both
// read in bank A; the back screen at 0x7FFFE; colour RAM entry 5 for the
// sprite; the sprite framebuffer being shown is framebuffer 1.
class Compose : public ::testing::Test {
protected:
  SoftwareRig rig;
  Renderer& r = rig.r();

  void SetUp() override {
    rig.Reg(kCycA0L, 0x4545);
    rig.Reg(kCycA0U, 0x4545);
    rig.Reg(kChctla, 0x3232); // both bitmaps, 32,768 colours
    rig.Reg(kMpofn, 0x0010);  // NBG1's bitmap at 0x20000
    rig.Reg(kBgon, 0x0003);
    rig.Reg(kBktau, 0x0003);
    rig.Reg(kBktal, 0xFFFF);
    rig.Poke16(0x7FFFE, kBackBlue);
    rig.Cram16(5, kSpriteColor);
    rig.Cram16(0x7FE, 0x7FFF);
    Priorities(5, 5, 5);
    rig.DisplayOn();
  }

  // NBG0, NBG1 and the sprite's priority register 0 (and 1).
  void Priorities(uint16_t nbg0, uint16_t nbg1, uint16_t sprite) {
    rig.Reg(kPrina, static_cast<uint16_t>(nbg1 << 8 | nbg0));
    rig.Reg(kPrisa, static_cast<uint16_t>(sprite << 8 | sprite));
  }
  void Nbg0(uint32_t x, uint32_t y, uint16_t c) { rig.Poke16(2 * (y * 512 + x), c); }
  void Nbg1(uint32_t x, uint32_t y, uint16_t c) { rig.Poke16(0x20000 + 2 * (y * 512 + x), c); }
  void Sprite(uint32_t x, uint32_t y, uint16_t word) { rig.Fb16(1, y * 512 + x, word); }
  uint32_t Dot(uint32_t x, uint32_t y = 0) { return rig.Frame().At(x, y); }
};

TEST_F(Compose, PrioritiesDecideWhichLayerShows) {
  struct Case {
    const char* what;
    uint16_t nbg0Priority, nbg1Priority, spritePriority;
    bool nbg0, nbg1, sprite; // a dot there
    uint32_t expected;
  };
  const uint32_t red = Opaque555(kNbg0Red), green = Opaque555(kNbg1Green), blue = Opaque555(kBackBlue);
  const uint32_t sprite = Opaque555(kSpriteColor);
  const Case cases[] = {
      {"nothing anywhere: the back screen", 5, 5, 5, false, false, false, blue},
      {"sprite and NBG0 both at 5: the sprite", 5, 5, 5, true, false, true, sprite},
      {"NBG0 and NBG1 both at 5: NBG0", 5, 5, 5, true, true, false, red},
      {"NBG1 above NBG0", 5, 6, 5, true, true, false, green},
      {"NBG0 above the sprite", 6, 5, 5, true, false, true, red},
      {"the sprite above both", 3, 4, 7, true, true, true, sprite},
      {"priority 0 never shows", 0, 0, 0, true, true, true, blue},
      {"a transparent NBG0 dot shows NBG1", 6, 2, 0, false, true, false, green},
  };
  for (const Case& c : cases) {
    Priorities(c.nbg0Priority, c.nbg1Priority, c.spritePriority);
    Nbg0(7, 0, c.nbg0 ? kNbg0Red : 0);
    Nbg1(7, 0, c.nbg1 ? kNbg1Green : 0);
    Sprite(7, 0, c.sprite ? 5 : 0);
    EXPECT_EQ(Dot(7), c.expected) << c.what;
  }
}

TEST_F(Compose, SpritePixelForms) {
  struct Case {
    const char* what;
    uint16_t spctl;
    uint16_t word;
    uint32_t expected; // with NBG0 red at priority 3 under the sprite at 5
  };
  const uint32_t red = Opaque555(kNbg0Red);
  const Case cases[] = {
      {"type 0 palette pixel", 0x0000, 0x0005, Opaque555(kSpriteColor)},
      {"type 0 word 0: transparent", 0x0000, 0x0000, red},
      {"type 0 priority bits 15-14 choose register 1 (priority 1, below NBG0)", 0x0000, 0x4005, red},
      {"mixed: an RGB word", 0x0020, 0x801F, Opaque555(0x801F)},
      {"mixed type 5 with the sprite window: 0x8000 only marks the window", 0x0035, 0x8000, red},
      {"type 8 (8 bits): code in the low 7 bits", 0x0008, 0x0005, Opaque555(kSpriteColor)},
  };
  rig.Reg(kPrina, 3);
  Nbg0(2, 0, kNbg0Red);
  rig.Reg(kPrisa, 0x0105); // register 0: 5, register 1: 1
  for (const Case& c : cases) {
    rig.Reg(kSpctl, c.spctl);
    Sprite(2, 0, c.word);
    EXPECT_EQ(Dot(2), c.expected) << c.what;
  }
}

TEST_F(Compose, ShadowHalvesWhatLiesUnderIt) {
  struct Case {
    const char* what;
    uint16_t spctl, word, sdctl;
    bool nbg0;
    uint32_t expected;
  };
  const uint32_t red = Opaque555(kNbg0Red), blue = Opaque555(kBackBlue);
  const uint32_t halfRed = 0xFF000020u, halfBlue = 0xFF7C0000u;
  const Case cases[] = {
      {"type 2, 0x8000: darkens a shadowed NBG0", 0x0002, 0x8000, 0x0001, true, halfRed},
      {"type 2, 0x8000: NBG0 without its shadow flag stays", 0x0002, 0x8000, 0x0000, true, red},
      {"type 2, 0x8000 with the sprite window on: no shadow", 0x0012, 0x8000, 0x0001, true, red},
      {"type 3, code 0x7FE: the shadow pixel darkens NBG0", 0x0003, 0x07FE, 0x0001, true, halfRed},
      {"type 3, code 0x7FE: the back screen with its shadow flag", 0x0003, 0x07FE, 0x0020, false, halfBlue},
      {"type 3, code 0x7FE: the back screen without it", 0x0003, 0x07FE, 0x0000, false, blue},
      {"type 3, MSB set on a drawn pixel: the sprite itself halves", 0x0003, 0x8005, 0x0000, true,
       0xFF000000u | ((WidenRgb555(kSpriteColor) >> 1) & 0x7F7F7F7Fu)},
  };
  rig.Reg(kPrina, 3);
  for (const Case& c : cases) {
    rig.Reg(kSpctl, c.spctl);
    rig.Reg(kSdctl, c.sdctl);
    Nbg0(4, 0, c.nbg0 ? kNbg0Red : 0);
    Sprite(4, 0, c.word);
    EXPECT_EQ(Dot(4), c.expected) << c.what;
  }
}

TEST_F(Compose, ColourOffsetsAddAndClamp) {
  struct Case {
    const char* what;
    uint16_t clofen, clofsl, red, green, blue;
    bool nbg0;
    uint32_t expected;
  };
  const Case cases[] = {
      {"-256 on red 0x40 clamps at 0", 0x0001, 0, 0x100, 0, 0, true, 0xFF000000u},
      {"+255 on red 0x40 clamps at 0xFF", 0x0001, 0, 0x0FF, 0, 0, true, 0xFF0000FFu},
      {"+16 green, -8 red", 0x0001, 0, 0x1F8, 0x010, 0, true, 0xFF001038u},
      {"offset B selected for NBG0 (B is zero: unused)", 0x0001, 0x0001, 0x0FF, 0, 0, true, Opaque555(kNbg0Red)},
      {"not enabled for NBG0", 0x0002, 0, 0x0FF, 0, 0, true, Opaque555(kNbg0Red)},
      {"the back screen's offset", 0x0020, 0, 0x010, 0, 0x1F0, false, 0xFFE80010u},
  };
  for (const Case& c : cases) {
    rig.Reg(kClofen, c.clofen);
    rig.Reg(kClofsl, c.clofsl);
    rig.Reg(kCoar, c.red);
    rig.Reg(kCoag, c.green);
    rig.Reg(kCoab, c.blue);
    Nbg0(9, 0, c.nbg0 ? kNbg0Red : 0);
    EXPECT_EQ(Dot(9), c.expected) << c.what;
  }
  rig.Reg(kClofen, 0x0001);
  rig.Reg(kClofsl, 0x0001);
  rig.Reg(kCobr, 0x0FF);
  Nbg0(9, 0, kNbg0Red);
  EXPECT_EQ(Dot(9), 0xFF0000FFu) << "offset B once it is used";
}

TEST_F(Compose, TheSpriteWindowHidesSpritePixels) {
  // W0 over dots 0-10 (X in high-resolution dots), sprite layer inside W0.
  rig.Reg(kWpsx0, 0);
  rig.Reg(kWpex0, 21);
  rig.Reg(kWpsy0, 0);
  rig.Reg(kWpey0, 300);
  rig.Reg(kWctlc, 0x0200);
  for (uint32_t x : {3u, 20u}) {
    Nbg0(x, 0, kNbg0Red);
    Sprite(x, 0, 5);
  }
  const auto& picture = rig.Frame();
  EXPECT_EQ(picture.At(3, 0), Opaque555(kNbg0Red));
  EXPECT_EQ(picture.At(20, 0), Opaque555(kSpriteColor));
}

TEST_F(Compose, TheSpriteWindowCutsLayersWhereSpritesMarkIt) {
  // Type 5 with the sprite window; NBG0 by the sprite window, NBG1 under
  // it; sprites at priority 1, below both.
  Priorities(5, 4, 1);
  struct Case {
    const char* what;
    uint16_t spctl, word;
    bool marks;
  };
  const Case cases[] = {
      {"mixed: an RGB word of 0 only marks the window", 0x0035, 0x8000, true},
      {"mixed: an RGB pixel is drawn and marks nothing", 0x0035, 0x801F, false},
      {"mixed: a palette pixel", 0x0035, 0x0005, false},
      {"a palette pixel with its window bit", 0x0015, 0x8005, true},
      {"a palette pixel without it", 0x0015, 0x0005, false},
      {"no sprite", 0x0015, 0x0000, false},
  };
  const uint32_t red = Opaque555(kNbg0Red), green = Opaque555(kNbg1Green);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Reg(kSpctl, c.spctl);
    Nbg0(0, 0, kNbg0Red);
    Nbg1(0, 0, kNbg1Green);
    Sprite(0, 0, c.word);
    rig.Reg(0xD0, 0x0020); // WCTLA: NBG0 hidden where the sprite window is marked
    EXPECT_EQ(Dot(0), c.marks ? green : red);
    rig.Reg(0xD0, 0x0030); // its area the outside: hidden where nothing is marked
    EXPECT_EQ(Dot(0), c.marks ? red : green);
  }
}

TEST_F(Compose, HighResolutionSpritePixelsCoverTwoDots) {
  rig.DisplayOn(0x8002); // 640 dots
  r.SetResolution(640, 224, false);
  Sprite(3, 1, 5);
  const auto& picture = rig.Frame();
  EXPECT_EQ(picture.At(5, 1), Opaque555(kBackBlue));
  EXPECT_EQ(picture.At(6, 1), Opaque555(kSpriteColor));
  EXPECT_EQ(picture.At(7, 1), Opaque555(kSpriteColor));
  EXPECT_EQ(picture.At(8, 1), Opaque555(kBackBlue));
}

TEST_F(Compose, InterlacedFieldsFillAlternateRows) {
  rig.DisplayOn(0x80C0); // double-density interlace
  r.SetResolution(320, 448, false);
  for (uint32_t y = 0; y < 8; ++y)
    Nbg0(0, y, static_cast<uint16_t>(0x8000 | y));
  for (uint32_t field : {0u, 1u}) {
    r.SetField(field != 0);
    rig.Frame(224);
  }
  const auto& picture = rig.presented.back();
  for (uint32_t row = 0; row < 8; ++row)
    EXPECT_EQ(picture.At(0, row), Opaque555(0x8000 | row)) << "picture row " << row;
}

} // namespace
