// NBG0-NBG3 lines drawn from small hand-built VRAM and colour RAM fixtures:
// pattern name forms, cell and bitmap modes, character sizes, colour
// formats, scrolling and zoom, line scroll, interlace, late names and
// delayed characters, priorities and what the access rules leave unread.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "video_rig.h"

using namespace vantor::video;

namespace {

using namespace vantor::video::vdp2reg;

constexpr uint32_t kCharBase = 0x40000; // character 0x2000, where the supplement bits 8 put character 0
constexpr uint32_t kNbgNames[4] = {0x0000, 0x2000, 0x4000, 0x6000};

// One drawn line: colours and priorities of its dots.
struct Dots {
  std::vector<uint32_t> color;
  std::vector<uint8_t> priority;
  bool operator==(const Dots&) const = default;
};

class NbgLines : public ::testing::Test {
protected:
  video_testing::VideoRig rig;
  Renderer& r = rig.r();

  void SetUp() override {
    rig.Reg(kTvmd, 0x8000);
    r.LatchDisplayMode();
    // Names of NBG0-NBG3 read in A0 at T0-T3, their characters in B0 at
    // T0-T7: every layer in time with two character slots.
    rig.Reg(kCycA0L, 0x0123);
    rig.Reg(kCycA0U, 0xFFFF);
    rig.Reg(kCycB0L, 0x4567);
    rig.Reg(kCycB0U, 0x4567);
    for (uint32_t k = 0; k < 4; ++k) {
      rig.Reg(kPncn0 + 2 * k, 0x8008); // one-word names, character bits 14-10 = 8
      const uint16_t map = static_cast<uint16_t>(0x0101 * k);
      rig.Reg(kMpabn0 + 4 * k, map);
      rig.Reg(kMpabn0 + 4 * k + 2, map);
    }
    rig.Reg(kPrina, 0x0403);
    rig.Reg(kPrinb, 0x0605);
    rig.Reg(kBgon, 0x000F);
    for (uint32_t i = 0; i < 2048; ++i)
      rig.Cram16(i, static_cast<uint16_t>(i));
  }

  // Colour of colour RAM entry `code` as the fixture fills it.
  static uint32_t Code(uint32_t code) { return WidenRgb555(code); }

  void Name(uint32_t layer, uint32_t cellX, uint32_t cellY, uint16_t value) {
    rig.Poke16(kNbgNames[layer] + 2 * (cellY * 64 + cellX), value);
  }
  // One row of eight 16-colour dots of character 0x2000 + n, high nibble first.
  void Row16(uint32_t n, uint32_t row, uint32_t nibbles) { rig.Poke32(kCharBase + 32 * n + 4 * row, nibbles); }

  Dots Draw(uint32_t layer, uint32_t line = 0, int yOffset = 0) {
    r.LayersBeginFrame();
    for (uint32_t l = 0; l <= line; ++l) {
      r.LayersPrepareLine(l);
      r.NormalLine(layer, yOffset);
      r.LayersFinishLine();
    }
    return Line(layer);
  }
  Dots Line(uint32_t layer) {
    const uint32_t dots = r.width + 2 * r.LineMargin();
    const LayerLine& out = r.layerLines[2 + layer];
    return {{out.color, out.color + dots}, {out.priority, out.priority + dots}};
  }
};

TEST_F(NbgLines, SixteenColourCellsFromOneWordNames) {
  Name(0, 0, 0, 0x1005); // palette 1, character 5
  Name(0, 1, 0, 0x2006);
  Row16(5, 0, 0x01234567);
  Row16(6, 0, 0x89ABCDEF);
  Row16(5, 3, 0x11111111);
  const Dots line = Draw(0);
  EXPECT_EQ(line.priority[0], 0) << "code 0 is transparent";
  for (uint32_t i = 1; i < 8; ++i) {
    EXPECT_EQ(line.color[i], Code(0x10 + i)) << i;
    EXPECT_EQ(line.priority[i], 3) << i;
  }
  for (uint32_t i = 8; i < 16; ++i)
    EXPECT_EQ(line.color[i], Code(0x20 + i)) << i;
  EXPECT_EQ(Draw(0, 3).color[4], Code(0x11)) << "line 3 reads the cell's fourth row";

  rig.Reg(kBgon, 0x010F); // transparency off for NBG0
  EXPECT_EQ(Draw(0).priority[0], 3);
  EXPECT_EQ(Draw(0).color[0], Code(0x10));
}

TEST_F(NbgLines, OneWordNameForms) {
  struct Case {
    const char* what;
    uint16_t pncn;
    uint16_t chctla; // bit 0: 2x2 cells; bits 6-4: colours
    uint16_t value;
    uint16_t character;
    uint8_t palette, flipH, flipV, special;
  };
  const Case cases[] = {
      {"16 colours, 1x1, with both flips", 0x8000, 0x0000, 0x1C05, 5, 1, 1, 1, 0},
      {"supplement bits 14-10", 0x801F, 0x0000, 0x0005, 0x7C05, 0, 0, 0, 0},
      {"supplement palette bits 6-4", 0x80E0, 0x0000, 0xF000, 0, 0x7F, 0, 0, 0},
      {"the special bit comes from the register", 0x8200, 0x0000, 0x0000, 0, 0, 0, 0, 1},
      {"256 colours: palette from bits 14-12", 0x8000, 0x0010, 0xF3FF, 0x3FF, 0x70, 0, 0, 0},
      {"2x2 cells: number times four plus supplement bits 1-0", 0x801F, 0x0001, 0x0001, 0x7007, 0, 0, 0, 0},
      {"12-bit numbers without flips", 0xC01F, 0x0000, 0x1FFF, 0x7FFF, 1, 0, 0, 0},
      {"12-bit numbers, 2x2 cells", 0xC01F, 0x0001, 0x0C01, 0x7007, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Reg(kPncn0, c.pncn);
    rig.Reg(kChctla, c.chctla);
    const PatternName name = DecodeName(r.vdp2.layers[1], c.value, true);
    EXPECT_EQ(name.character, c.character);
    EXPECT_EQ(name.palette, c.palette);
    EXPECT_EQ(name.flipH, c.flipH);
    EXPECT_EQ(name.flipV, c.flipV);
    EXPECT_EQ(name.special, c.special);
  }
  rig.Reg(kPncn0, 0x0000);
  const PatternName two = DecodeName(r.vdp2.layers[1], 0xE07F2345, true);
  EXPECT_EQ(two.character, 0x2345);
  EXPECT_EQ(two.palette, 0x7F);
  EXPECT_EQ(two.special + 2 * two.flipH + 4 * two.flipV, 7);
}

TEST_F(NbgLines, FlipsMirrorTheCell) {
  Name(0, 0, 0, 0x1C05); // both flips: line 0 shows row 7 right to left
  Row16(5, 7, 0x12345678);
  const Dots line = Draw(0);
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(line.color[i], Code(0x18 - i)) << i;
}

TEST_F(NbgLines, TwoWordNamesDrawLikeTheSameOneWordNames) {
  for (uint32_t cx = 0; cx < 40; ++cx)
    Name(0, cx, 0, static_cast<uint16_t>((cx & 3) << 10 | (cx % 7) << 12 | (cx & 15)));
  for (uint32_t n = 0; n < 16; ++n)
    for (uint32_t row = 0; row < 8; ++row)
      Row16(n, row, 0x01234567 + 0x11111111 * (row + n));
  const Dots one = Draw(0, 2);
  rig.Reg(kPncn0, 0x0000);
  for (uint32_t cx = 0; cx < 40; ++cx) {
    const uint32_t value = (cx & 1) << 30 | (cx & 2) << 30 | (cx % 7) << 16 | (0x2000 + (cx & 15));
    rig.Poke32(4 * cx, value); // two-word names; map 0 stays at address 0
  }
  EXPECT_EQ(Draw(0, 2), one);
}

TEST_F(NbgLines, TwoByTwoCharactersDrawLikeFourCells) {
  // A 2x2 character n covers characters 4n..4n+3: top left, top right,
  // bottom left, bottom right.
  for (uint32_t n = 0; n < 8; ++n)
    for (uint32_t row = 0; row < 8; ++row)
      Row16(n, row, 0x12345678 + 0x01010101 * (n + row));
  // 1x1 layout: cells (0,0) (1,0) (0,1) (1,1) = 4, 5, 6, 7, then the same
  // character flipped horizontally: its halves swap and each mirrors.
  Name(0, 0, 0, 0x0004);
  Name(0, 1, 0, 0x0005);
  Name(0, 0, 1, 0x0006);
  Name(0, 1, 1, 0x0007);
  Name(0, 2, 0, 0x0405);
  Name(0, 3, 0, 0x0404);
  Name(0, 2, 1, 0x0407);
  Name(0, 3, 1, 0x0406);
  const Dots top = Draw(0, 2), bottom = Draw(0, 10);

  rig.Reg(kChctla, 0x0001);
  // 2x2 one-word names: 2 KiB pages of 32x32 characters; supplement bits 8
  // put character numbers at 0x2000 again.
  rig.Poke16(0, 0x0001);
  rig.Poke16(2, 0x0401);
  const Dots top2 = Draw(0, 2), bottom2 = Draw(0, 10);
  for (uint32_t i = 0; i < 32; ++i) {
    EXPECT_EQ(top2.color[i], top.color[i]) << i;
    EXPECT_EQ(bottom2.color[i], bottom.color[i]) << i;
  }
}

TEST_F(NbgLines, ColourFormatsOfCellsAndBitmaps) {
  struct Case {
    const char* what;
    uint16_t chctla;
    uint16_t ramctl;
    uint16_t name; // NBG0's name at cell 0 (cell mode)
    uint32_t data; // the first dot's data at the start of its character or bitmap
    uint32_t color;
    uint8_t priority;
  };
  const Case cases[] = {
      {"256 colours: palette bits 6-4 above the byte", 0x0010, 0x0000, 0x3005, 0x42000000, Code(0x342), 3},
      {"256 colours: data 0 is transparent", 0x0010, 0x0000, 0x3005, 0x00420000, 0, 0},
      {"2,048 colours: eleven bits of the word", 0x0020, 0x1000, 0x7005, 0xF5230000, Code(0x523), 3},
      {"32,768 colours", 0x0030, 0x0000, 0x0005, 0x801F0000, 0x800000F8, 3},
      {"32,768 colours without bit 15 are transparent", 0x0030, 0x0000, 0x0005, 0x7FFF0000, 0, 0},
      {"16M colours", 0x0040, 0x0000, 0x0005, 0x80FF0011, 0x80FF0011, 3},
      {"16M colours without bit 31 are transparent", 0x0040, 0x0000, 0x0005, 0x7FFFFFFF, 0, 0},
      {"32-bit colour RAM", 0x0000, 0x2000, 0x1005, 0x50000000, 0, 3},
      {"bitmap, 16 colours: the palette register above the nibble", 0x0002, 0x0000, 0, 0x5A000000, Code(0x305), 3},
      {"bitmap, 256 colours", 0x0012, 0x0000, 0, 0x5A000000, Code(0x35A), 3},
      {"bitmap, 2,048 colours", 0x0022, 0x1000, 0, 0x8F5A0000, Code(0x75A), 3},
      {"bitmap, 32,768 colours", 0x0032, 0x0000, 0, 0x83E00000, 0x8000F800, 3},
      {"bitmap, 16M colours", 0x0042, 0x0000, 0, 0x80123456, 0x80123456, 3},
  };
  rig.Reg(kCycB0L, 0x4444); // enough character slots for every format
  rig.Reg(kCycB0U, 0x4444);
  rig.Reg(kMpofn, 0x0002); // bitmaps start at 0x40000
  rig.Reg(kBmpna, 0x0003); // bitmap palette 3
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Reg(kChctla, c.chctla);
    rig.Reg(kRamctl, c.ramctl);
    Name(0, 0, 0, c.name);
    const uint32_t at = c.chctla & 2 ? kCharBase : kCharBase + 32 * 5;
    rig.Poke32(at, c.data);
    uint32_t color = c.color;
    if (c.ramctl == 0x2000) { // mode 2: colour 0x15 is one 32-bit entry
      rig.Cram16(0x15, 0x80AB);
      rig.Cram16(1024 + 0x15, 0xCDEF);
      color = 0x80ABCDEF;
    }
    const Dots line = Draw(0);
    EXPECT_EQ(line.priority[0], c.priority);
    EXPECT_EQ(line.color[0], c.priority ? color : 0u);
  }
  // The bitmap's second dot is the low nibble; its rows are 512 dots apart.
  rig.Reg(kChctla, 0x0002);
  rig.Poke32(kCharBase, 0x5A000000);
  rig.Poke32(kCharBase + 256 * 3, 0x07000000);
  EXPECT_EQ(Draw(0).color[1], Code(0x30A));
  EXPECT_EQ(Draw(0, 3).color[1], Code(0x307));
}

TEST_F(NbgLines, BitmapWrapsInsideItsSize) {
  rig.Reg(kChctla, 0x0012); // 256-colour bitmap, 512 x 256
  rig.Reg(kMpofn, 0x0002);
  for (uint32_t x = 0; x < 512; ++x)
    rig.vram[kCharBase + x] = static_cast<uint8_t>(x | 1);
  rig.vram[kCharBase + 512 * 255 + 7] = 0x77;
  rig.Reg(kScxin0, 510);
  rig.Reg(kScyin0, 255 + 256); // Y wraps at 256
  const Dots line = Draw(0);
  EXPECT_EQ(line.priority[0], 0) << "row 255 holds zeros but dot 7";
  rig.Reg(kScyin0, 0);
  const Dots top = Draw(0);
  EXPECT_EQ(top.color[0], Code(0xFF));
  EXPECT_EQ(top.color[2], Code(1)) << "x 512 wraps to 0";
  rig.Reg(kScxin0, 0);
  rig.Reg(kScyin0, 255);
  EXPECT_EQ(Draw(0).color[7], Code(0x77));
}

TEST_F(NbgLines, ScrollAndZoomMoveTheSourceDots) {
  for (uint32_t cx = 0; cx < 64; ++cx)
    Name(0, cx, 0, static_cast<uint16_t>(0x1000 | (cx & 7)));
  for (uint32_t n = 0; n < 8; ++n)
    Row16(n, 0, 0x12345678 + 0x11111111 * (n & 1));
  const Dots base = Draw(0);
  const uint32_t w = r.width;

  rig.Reg(kScxin0, 3);
  const Dots scrolled = Draw(0);
  for (uint32_t i = 0; i + 3 < w; ++i)
    ASSERT_EQ(scrolled.color[i], base.color[i + 3]) << i;

  rig.Reg(kScxin0, 0);
  rig.Reg(kZmxdn0, 0x8000); // 0.5: each source dot twice
  const Dots doubled = Draw(0);
  for (uint32_t i = 0; i < w; ++i)
    ASSERT_EQ(doubled.color[i], base.color[i / 2]) << i;

  rig.Reg(kZmxin0, 2);
  rig.Reg(kZmxdn0, 0);
  const Dots halved = Draw(0);
  for (uint32_t i = 0; 2 * i < w; ++i)
    ASSERT_EQ(halved.color[i], base.color[2 * i]) << i;

  rig.Reg(kZmxin0, 0);
  rig.Reg(kScxin0, 2);
  rig.Reg(kScxdn0, 0x8000); // 2.5 with zoom 1: the fraction never reaches the next dot
  EXPECT_EQ(Draw(0).color[0], base.color[2]);
}

TEST_F(NbgLines, PlanesAndNbgTwoScroll) {
  // NBG2 scrolls by whole dots; plane B (x 512-1023) has its own map.
  rig.Reg(0x48, 0x0502); // NBG2: plane A map 2, plane B map 5
  rig.Poke16(0x4000 + 2 * 63, 0x1001); // x 511: plane A's last cell
  rig.Poke16(0xA000, 0x2002);
  Row16(1, 0, 0x11111111);
  Row16(2, 0, 0x22222222);
  rig.Reg(kScxn2, 508);
  const Dots line = Draw(2);
  EXPECT_EQ(line.color[3], Code(0x11));
  EXPECT_EQ(line.color[4], Code(0x22));
  EXPECT_EQ(line.priority[4], 5);
}

TEST_F(NbgLines, UnreadableVramShowsCodeZeroOrNothing) {
  Name(0, 0, 0, 0x1005);
  Row16(5, 0, 0x55555555);
  rig.Reg(kCycB0L, 0xFFFF); // no character slot for NBG0 at all
  rig.Reg(kCycB0U, 0xFFFF);
  EXPECT_EQ(Draw(0).priority[0], 0) << "transparent layer";
  rig.Reg(kBgon, 0x010F);
  rig.Reg(kCraofa, 0x0001); // colour RAM offset 0x100
  const Dots opaque = Draw(0);
  EXPECT_EQ(opaque.priority[0], 3);
  EXPECT_EQ(opaque.color[0], Code(0x100));

  // Character slots in bank B, but the characters placed in bank A.
  rig.Reg(kCycB0L, 0x4444);
  rig.Reg(kPncn0, 0x8000);
  const Dots misplaced = Draw(0);
  EXPECT_EQ(misplaced.color[0], Code(0x100));
}

TEST_F(NbgLines, LateNamesShowThePreviousCellsName) {
  // NBG2 with its names and characters in bank A; character n's dots are
  // all 1 + n, so each dot tells which name drew it.
  rig.Reg(kCycB0L, 0xFFFF);
  rig.Reg(kCycB0U, 0xFFFF);
  rig.Reg(0x34, 0x8000); // NBG2: supplement bits 0, characters 0x300 on at address 0x6000
  for (uint32_t cx = 0; cx < 64; ++cx)
    Name(2, cx, 0, static_cast<uint16_t>(0x300 + cx));
  for (uint32_t n = 0; n < 64; ++n)
    for (uint32_t row = 0; row < 8; ++row)
      rig.Poke32(32 * (0x300 + n) + 4 * row, 0x11111111 * (1 + n % 15));

  rig.Reg(kCycA0L, 0x26FF); // in time: name T0, character T1
  ASSERT_EQ(r.vdp2.layers[3].nameLate[0], 0);
  const Dots onTime = Draw(2, 1);
  rig.Reg(kCycA0L, 0xFFFF);
  rig.Reg(kCycA0U, 0x26FF); // name T4, character T5: a cell late
  ASSERT_EQ(r.vdp2.layers[3].nameLate[0], 1);
  const Dots late = Draw(2, 1);
  for (uint32_t i = 8; i < r.width; ++i)
    ASSERT_EQ(late.color[i], onTime.color[i - 8]) << i;
  // Line 1's first cell takes the name fetched last on line 0 (cell 39).
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(late.color[i], onTime.color[8 * 39 + i]) << i;
}

TEST_F(NbgLines, LateNamesOfTwoByTwoCharactersArriveByTheRightHalf) {
  rig.Reg(kTvmd, 0x8002);
  r.SetResolution(640, 224, false);
  rig.Reg(kCycB0L, 0xFFFF);
  rig.Reg(kCycB0U, 0xFFFF);
  rig.Reg(kChctlb, 0x0001); // NBG2: 2x2 characters
  rig.Reg(0x34, 0x8000);
  // 2x2 one-word names: map 2 is at 2 << 11, 32 names a row; name n is
  // character 4n, at 0x8000 + 128 x cell for n = 0x100 + cell.
  for (uint32_t cx = 0; cx < 32; ++cx)
    rig.Poke16(0x1000 + 2 * cx, static_cast<uint16_t>(0x100 + cx));
  for (uint32_t n = 0; n < 4 * 32; ++n)
    for (uint32_t row = 0; row < 8; ++row)
      rig.Poke32(32 * (0x400 + n) + 4 * row, 0x11111111 * (1 + n % 15));
  rig.Reg(kCycA0L, 0x26FF);
  ASSERT_EQ(r.vdp2.layers[3].nameLate[0], 0);
  const Dots onTime = Draw(2, 1);
  rig.Reg(kCycA0L, 0x6F2F); // high resolution: the name after the character
  ASSERT_EQ(r.vdp2.layers[3].nameLate[0], 1);
  const Dots late = Draw(2, 1);
  // The left half of each character still shows the previous one's name.
  for (uint32_t i = 16; i < 640; ++i) {
    const bool left = (i & 15) < 8;
    ASSERT_EQ(late.color[i], left ? onTime.color[i - 16] : onTime.color[i]) << i;
  }
}

TEST_F(NbgLines, DelayedCharactersShiftThePictureLeft) {
  // NBG2: names in A0 at T0, characters in B0 at T3: eight dots late.
  for (uint32_t cx = 0; cx < 64; ++cx)
    Name(2, cx, 0, static_cast<uint16_t>(cx));
  for (uint32_t n = 0; n < 64; ++n)
    Row16(n, 0, 0x12345678 + 0x11111111 * (n % 8));
  rig.Reg(kCycA0L, 0x2FFF);
  rig.Reg(kCycB0L, 0xF6FF);
  rig.Reg(kCycB0U, 0xFFFF);
  ASSERT_EQ(r.vdp2.layers[3].charDelay[2], 0u);
  rig.Reg(kScxn2, 8);
  const Dots scrolled = Draw(2);
  rig.Reg(kScxn2, 0);
  rig.Reg(kCycB0L, 0xFFF6);
  ASSERT_EQ(r.vdp2.layers[3].charDelay[2], 8u);
  EXPECT_EQ(Draw(2), scrolled);
}

TEST_F(NbgLines, SpecialPriorityModes) {
  rig.Reg(kPrina, 0x0002);
  Name(0, 0, 0, 0x0005);
  Row16(5, 0, 0x45666666);
  struct Case {
    const char* what;
    uint16_t sfprmd, pncn, sfcode;
    uint8_t dot0, dot1, dot2;
  };
  const Case cases[] = {
      {"mode 0: the layer's priority", 0x0000, 0x8208, 0x0000, 2, 2, 2},
      {"mode 1: bit 0 from the name's special bit", 0x0001, 0x8208, 0x0000, 3, 3, 3},
      {"mode 1 without the special bit", 0x0001, 0x8008, 0x0000, 2, 2, 2},
      {"mode 2: only the special colour codes", 0x0002, 0x8208, 0x0004, 3, 3, 2},
      {"mode 2 needs the special bit too", 0x0002, 0x8008, 0x0004, 2, 2, 2},
      {"mode 3: unchanged", 0x0003, 0x8208, 0xFFFF, 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.Reg(kSfprmd, c.sfprmd);
    rig.Reg(kPncn0, c.pncn);
    rig.Reg(kSfcode, c.sfcode);
    const Dots line = Draw(0);
    EXPECT_EQ(line.priority[0], c.dot0);
    EXPECT_EQ(line.priority[1], c.dot1);
    EXPECT_EQ(line.priority[2], c.dot2);
  }
}

TEST_F(NbgLines, WindowMaskHidesDots) {
  Name(0, 0, 0, 0x0005);
  Row16(5, 0, 0x11111111);
  r.LayersBeginFrame();
  r.LayersPrepareLine(0);
  std::fill(r.windowMasks[1] + 3, r.windowMasks[1] + 6, 1);
  r.NormalLine(0, 0);
  const Dots line = Line(0);
  EXPECT_EQ(line.priority[2], 3);
  EXPECT_EQ(line.priority[3] + line.priority[4] + line.priority[5], 0);
  EXPECT_EQ(line.color[4], 0u);
  EXPECT_EQ(line.priority[6], 3);
}

TEST_F(NbgLines, LineScrollTableEveryFourLines) {
  rig.Reg(kScrctl, 0x0022); // NBG0 line scroll X, a table entry every 4 lines
  rig.Reg(kLsta0u, 0x0001);
  rig.Reg(kLsta0l, 0x0000);
  for (uint32_t n = 0; n < 4; ++n)
    rig.Poke32(0x20000 + 4 * n, (16 * (n + 1)) << 16); // X = 16 (n + 1) dots
  r.LayersBeginFrame();
  const uint32_t expected[10] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3};
  for (uint32_t line = 0; line < 10; ++line) {
    r.LayersPrepareLine(line);
    EXPECT_EQ(r.nbgLines[0].lineScrollX, (16 * expected[line]) << 8) << line;
    r.LayersFinishLine();
  }
  r.LayersBeginFrame();
  EXPECT_EQ(r.nbgLines[0].lineScrollAddress, 0x20000u) << "each frame starts the table again";

  // The drawn line moves like a scroll of the same size.
  for (uint32_t cx = 0; cx < 64; ++cx)
    Name(0, cx, 0, static_cast<uint16_t>(0x1000 | (cx & 7)));
  for (uint32_t n = 0; n < 8; ++n)
    Row16(n, 0, 0x12345678 + 0x11111111 * n);
  const Dots tabled = Draw(0);
  rig.Reg(kScrctl, 0x0000);
  rig.Reg(kScxin0, 16);
  EXPECT_EQ(Draw(0), tabled);
}

TEST_F(NbgLines, LineScrollTableEntriesForXYAndZoom) {
  rig.Reg(kScrctl, 0x000E << 8); // NBG1: X, Y and zoom every line
  rig.Reg(0xA4, 0x0001);
  rig.Reg(0xA6, 0x0000);
  const uint32_t entries[6] = {0x00120000, 0x00340000, 0x00008000, 0x00560000, 0x00780000, 0x00020000};
  for (uint32_t n = 0; n < 6; ++n)
    rig.Poke32(0x20000 + 4 * n, entries[n]);
  r.LayersBeginFrame();
  r.LayersPrepareLine(0);
  EXPECT_EQ(r.nbgLines[1].lineScrollX, 0x1200u);
  EXPECT_EQ(r.nbgLines[1].verticalPosition, 0x3400u);
  EXPECT_EQ(r.nbgLines[1].lineZoomX, 0x80u);
  r.LayersFinishLine();
  r.LayersPrepareLine(1);
  EXPECT_EQ(r.nbgLines[1].lineScrollX, 0x5600u);
  EXPECT_EQ(r.nbgLines[1].verticalPosition, 0x7800u) << "the table's Y replaces the accumulated one";
  EXPECT_EQ(r.nbgLines[1].lineZoomX, 0x200u);
  EXPECT_EQ(r.nbgLines[0].lineZoomX, 0x100u) << "NBG0 keeps its own zoom";
}

TEST_F(NbgLines, DoubleDensityInterlaceFieldsInterleaveRows) {
  rig.Reg(kTvmd, 0x80C0);
  rig.Reg(kScrctl, 0x0002);
  rig.Reg(kLsta0u, 0x0001);
  for (uint32_t n = 0; n < 8; ++n)
    rig.Poke32(0x20000 + 4 * n, n << 16);
  struct Step {
    uint32_t field, line, scrollX, vertical;
  };
  // Field 0 shows the even rows, field 1 the odd ones; the table holds one
  // entry per row.
  const Step steps[] = {{0, 0, 0, 0}, {0, 1, 2, 0x200}, {0, 2, 4, 0x400}, {1, 0, 1, 0x100}, {1, 1, 3, 0x300}};
  uint32_t field = 2;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.field * 10 + s.line);
    if (s.field != field) {
      field = s.field;
      r.SetField(field != 0);
      r.LayersBeginFrame();
    }
    r.LayersPrepareLine(s.line);
    EXPECT_EQ(r.nbgLines[0].lineScrollX, s.scrollX << 8);
    EXPECT_EQ(r.nbgLines[0].verticalPosition, s.vertical);
    r.LayersFinishLine();
  }

  // Field 1 draws the map one row lower.
  rig.Reg(kScrctl, 0);
  Name(0, 0, 0, 0x0005);
  Row16(5, 0, 0x11111111);
  Row16(5, 1, 0x22222222);
  Row16(5, 3, 0x33333333);
  r.SetField(true);
  EXPECT_EQ(Draw(0).color[0], Code(0x02));
  EXPECT_EQ(Draw(0, 1).color[0], Code(0x03));
  r.SetField(false);
  EXPECT_EQ(Draw(0).color[0], Code(0x01));
}

TEST_F(NbgLines, BackColourAndDisplayOff) {
  rig.Reg(kBktau, 0x8001); // one colour per line at 0x20000
  rig.Reg(kBktal, 0x0000);
  rig.Poke16(0x20000 + 2 * 5, 0x801F);
  r.LayersPrepareLine(5);
  EXPECT_EQ(r.backColor, 0x800000F8u);
  rig.Reg(kBktau, 0x0001); // one colour for the whole frame
  rig.Poke16(0x20000, 0x03E0);
  r.LayersPrepareLine(5);
  EXPECT_EQ(r.backColor, 0x0000F800u);

  rig.Reg(kTvmd, 0x0000);
  r.LatchDisplayMode();
  rig.Poke16(0x20000, 0x7C00);
  r.LayersPrepareLine(6);
  EXPECT_EQ(r.backColor, 0x0000F800u) << "nothing is prepared while the display is off";
}

TEST_F(NbgLines, MissingFeaturesAreCountedPerLine) {
  rig.Reg(kMzctl, 0x0005);  // mosaic on NBG0 and NBG2
  rig.Reg(kScrctl, 0x0100); // vertical cell scroll on NBG1
  for (uint32_t layer = 0; layer < 4; ++layer) {
    Draw(layer);
    Draw(layer);
  }
  EXPECT_EQ(r.missingFeatures[2], 2u);
  EXPECT_EQ(r.missingFeatures[3], 2u);
  EXPECT_EQ(r.missingFeatures[4], 2u);
  EXPECT_EQ(r.missingFeatures[5], 0u);
}

TEST_F(NbgLines, WidescreenMarginsExtendTheLine) {
  for (uint32_t cx = 0; cx < 64; ++cx)
    Name(0, cx, 0, static_cast<uint16_t>(0x1000 | (cx & 7)));
  for (uint32_t n = 0; n < 8; ++n)
    Row16(n, 0, 0x12345678 + 0x11111111 * n);
  const Dots plain = Draw(0);
  r.gpu = 1;
  r.wideMargin = 8;
  rig.Reg(kScxin0, 8);
  const Dots wide = Draw(0);
  ASSERT_EQ(wide.color.size(), 336u);
  for (uint32_t i = 0; i < 320; ++i)
    ASSERT_EQ(wide.color[i], plain.color[i]) << i;
  r.wideMargin = 10000; // never past the line buffers
  EXPECT_EQ(r.LineMargin(), kMaxWideMargin);
  Draw(0);
  rig.Reg(kTvmd, 0x8003);
  r.SetResolution(704, 224, false);
  EXPECT_EQ(r.LineMargin(), 2 * kMaxWideMargin);
  EXPECT_EQ(704 + 2 * r.LineMargin(), kLineDots);
  Draw(0);
}

} // namespace
