// What VDP1 commands write: texel colour modes with their end codes and
// transparent texels, flips, stretched and shrunk sprites, Gouraud shading,
// the colour calculations against the pixel already there, 8-bit
// framebuffers, and the erase of the displayed framebuffer with its budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "raster_rig.h"

using namespace raster_testing;

namespace {

// Draws one VDP1 command at a time with the software renderer and compares the framebuffer's
// pixels with values worked out by hand. A case pokes its texture at 0x1000 or its colour table at
// 0x2000, clear of the command entries that start at VRAM address 0, then draws and reads back.
// The erase test draws nothing and works through registers and a framebuffer swap instead. Each
// case builds its own rig with zeroed framebuffers, so a 0 in an expected row means that the dot
// was not written.
constexpr uint32_t kTexture = 0x1000; // CMDSRCA 0x200
// CMDPMOD bits. While they are clear, end codes stop the line and transparent texels are skipped.
constexpr uint16_t kEndCodesOff = 0x80, kTransparentOn = 0x40;

// The corners stay at 0, which puts a normal sprite at (0, 0); scaled ones (ctrl 1) need xc and yc
// set by the caller. The high byte of `size` is the width in units of 8 texels, the low byte the
// height: 0x0102 is 8 x 2.
Cmd SpriteAt(uint16_t ctrl, uint16_t pmod, uint16_t colr, uint16_t size) {
  Cmd c;
  c.ctrl = ctrl;
  c.pmod = pmod;
  c.colr = colr;
  c.srca = kTexture / 8;
  c.size = size;
  return c;
}

std::vector<uint16_t> Row(RasterRig& rig, int y, int count) {
  std::vector<uint16_t> out;
  for (int x = 0; x < count; ++x)
    out.push_back(rig.Pixel(x, y));
  return out;
}

// The bank modes replace the low bits of CMDCOLR with the texel: for 64 colours 0x1234 loses its
// low 6 bits to give 0x1200, and texel 0x41, cut to 6 bits, gives 0x1201. The end code is matched
// on the whole byte, so 0x3F is drawn while 0xFF ends the line. In the 16-colour modes the high
// nibble is the left texel.
TEST(RasterColors, TexelModesEndCodesAndTransparency) {
  struct Case {
    const char* name;
    uint16_t ctrl;
    uint16_t pmod;
    uint16_t colr;
    std::vector<uint8_t> texels; // bytes at the texture address
    std::vector<uint16_t> row;   // the 8 dots of a normal 8 x 1 sprite at (0, 0)
  } const cases[] = {
      {"16-colour bank; texel 0 is transparent", 0, 0 << 3, 0x0120, {0x12, 0x34, 0x56, 0x70},
       {0x0121, 0x0122, 0x0123, 0x0124, 0x0125, 0x0126, 0x0127, 0}},
      {"an end code ends the rest of the line", 0, 0 << 3, 0x0120, {0x1F, 0x22, 0x22, 0x22},
       {0x0121, 0, 0, 0, 0, 0, 0, 0}},
      {"end codes are colours with ECD set", 0, 0 << 3 | kEndCodesOff, 0x0120, {0x1F, 0x22, 0x22, 0x22},
       {0x0121, 0x012F, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122, 0x0122}},
      {"texel 0 drawn with SPD set", 0, 0 << 3 | kTransparentOn, 0x0120, {0x10, 0x00, 0x00, 0x01},
       {0x0121, 0x0120, 0x0120, 0x0120, 0x0120, 0x0120, 0x0120, 0x0121}},
      {"16-colour lookup table", 0, 1 << 3, 0x2000 / 8, {0x12, 0x00, 0x00, 0x00},
       {0x8421, 0x8842, 0, 0, 0, 0, 0, 0}},
      {"64 colours", 0, 2 << 3, 0x1234, {0x01, 0x3F, 0x41, 0xFF, 0x01, 0x01, 0x01, 0x01},
       {0x1201, 0x123F, 0x1201, 0, 0, 0, 0, 0}},
      {"128 colours", 0, 3 << 3, 0x1234, {0x01, 0x7F, 0x81, 0xFF, 0x01, 0x01, 0x01, 0x01},
       {0x1201, 0x127F, 0x1201, 0, 0, 0, 0, 0}},
      {"256 colours", 0, 4 << 3, 0x1234, {0x01, 0xFE, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00},
       {0x1201, 0x12FE, 0x1280, 0, 0, 0, 0, 0}},
      {"RGB: bit 15 clear is transparent, 0x7FFF ends the line", 0, 5 << 3, 0,
       {0x80, 0x1F, 0x00, 0x1F, 0xFF, 0xFF, 0x7F, 0xFF, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01},
       {0x801F, 0, 0xFFFF, 0, 0, 0, 0, 0}},
      {"RGB end codes and clear bit 15 drawn with ECD and SPD", 0, 5 << 3 | kEndCodesOff | kTransparentOn, 0,
       {0x80, 0x1F, 0x7F, 0xFF, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01},
       {0x801F, 0x7FFF, 0x0001, 0x0001, 0x0001, 0x0001, 0x0001, 0x0001}},
      {"horizontal flip", 0x10, 0 << 3, 0x0120, {0x12, 0x34, 0x56, 0x78},
       {0x0128, 0x0127, 0x0126, 0x0125, 0x0124, 0x0123, 0x0122, 0x0121}},
      {"horizontal flip meets the end code from the right", 0x10, 0 << 3, 0x0120, {0x12, 0x34, 0x56, 0xF8},
       {0x0128, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    for (size_t i = 0; i < c.texels.size(); ++i)
      rig.vram[kTexture + i] = c.texels[i];
    // CMDCOLR holds the table's address divided by 8, and each entry takes two bytes, so texel 1
    // reads 0x2002 and texel 2 reads 0x2004.
    rig.Poke16(0x2000 + 2, 0x8421); // lookup table entries 1 and 2
    rig.Poke16(0x2000 + 4, 0x8842);
    rig.Draw(SpriteAt(c.ctrl, c.pmod, c.colr, 0x0101));
    EXPECT_EQ(Row(rig, 0, 8), c.row);
    EXPECT_EQ(rig.Pixel(8, 0), 0) << "nothing past the sprite";
  }
}

TEST(RasterColors, SpriteRowsAndColumnsFollowTheDrawnSize) {
  struct Case {
    const char* name;
    Cmd sprite;
    uint16_t fbcr;
    std::vector<std::vector<uint16_t>> rows; // from (0, 0)
  };
  std::vector<Case> cases;
  { // Two rows of a 16-colour texture: 1s above 2s.
    Cmd c = SpriteAt(0x20, 0, 0, 0x0102);
    cases.push_back({"vertical flip swaps the rows", c, 0,
                     {std::vector<uint16_t>(8, 2), std::vector<uint16_t>(8, 1)}});
    // The opposite corner is included: (7, 3) makes 8 dots by 4 lines.
    Cmd stretched = SpriteAt(1, 0, 0, 0x0102);
    stretched.xc = 7, stretched.yc = 3;
    cases.push_back({"two rows over four lines", stretched, 0,
                     {std::vector<uint16_t>(8, 1), std::vector<uint16_t>(8, 1), std::vector<uint16_t>(8, 2),
                      std::vector<uint16_t>(8, 2)}});
  }
  { // One row of 256-colour texels 1..16.
    Cmd wide = SpriteAt(1, 4 << 3, 0, 0x0201);
    // 16 texels on 8 dots: seven steps have to cover 15 texels, so six steps of 2 and one of 3,
    // from 7 to 10 in the middle, land on both end texels.
    wide.xc = 7;
    cases.push_back({"16 texels over 8 dots keep the first and last", wide, 0,
                     {{1, 3, 5, 7, 10, 12, 14, 16}}});
    Cmd shrink = wide;
    shrink.pmod |= 0x1000;
    // Even and odd refer to positions counted from 0. The texel values start at 1, so the even
    // positions hold 1, 3, 5 and so on.
    cases.push_back({"high-speed shrink reads even texels with EOS 0", shrink, 0x00, {{1, 3, 5, 7, 9, 11, 13, 15}}});
    cases.push_back({"high-speed shrink reads odd texels with EOS 1", shrink, 0x10, {{2, 4, 6, 8, 10, 12, 14, 16}}});
    Cmd doubled = SpriteAt(1, 4 << 3, 0, 0x0101);
    doubled.xc = 15;
    cases.push_back({"8 texels over 16 dots", doubled, 0, {{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    // The colour mode in the command picks the texture: two 4-byte rows of nibbles for mode 0,
    // otherwise 16 bytes counting up from 1.
    const bool sixteenColours = (c.sprite.pmod >> 3 & 7) == 0;
    if (sixteenColours) {
      rig.PokeBytes(kTexture, {0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22});
    } else {
      for (uint8_t i = 0; i < 16; ++i)
        rig.vram[kTexture + i] = static_cast<uint8_t>(i + 1);
    }
    // FBCR carries the even/odd choice (0x10), so it is written before the draw that uses it.
    rig.r().WriteVdp1Reg(0x02, c.fbcr);
    rig.Draw(c.sprite);
    for (size_t y = 0; y < c.rows.size(); ++y)
      EXPECT_EQ(Row(rig, static_cast<int>(y), static_cast<int>(c.rows[y].size())), c.rows[y]) << "row " << y;
    EXPECT_EQ(rig.Pixel(0, static_cast<int>(c.rows.size())), 0) << "nothing below the sprite";
  }
}

// Gouraud adds the table value less 16 to each 5-bit channel and clamps to 0-31: 31 + 31 - 16
// stops at 31, and 0 + 0 - 16 at 0. Red is in the low bits, so one step is 0x0001 in red, 0x0020
// in green and 0x0400 in blue. The steep ramp goes 16, 20, 24, 28: the last dot need not reach the
// end value.
TEST(RasterColors, GouraudAlongALine) {
  struct Case {
    const char* name;
    uint16_t color;
    uint16_t g0, g1;
    std::vector<uint16_t> dots; // (0, 0) to (3, 0)
  } const cases[] = {
      {"16 in every channel leaves the colour", 0x4210, 0x4210, 0x4210, {0x4210, 0x4210, 0x4210, 0x4210}},
      {"red rises by one a dot", 0x0010, 0x0010, 0x0013, {0x0010, 0x0011, 0x0012, 0x0013}},
      {"blue rises by one a dot", 0x4210, 0x4210, 0x4E10, {0x4210, 0x4610, 0x4A10, 0x4E10}},
      {"green falls by one a dot", 0x0200, 0x0200, 0x01A0, {0x0200, 0x01E0, 0x01C0, 0x01A0}},
      {"a rise as long as the line takes one whole share and carries", 0x4210, 0x4210, 0x5210,
       {0x4210, 0x4610, 0x4E10, 0x5210}},
      {"a steep ramp moves by whole shares", 0x0010, 0x0010, 0x001F, {0x0010, 0x0014, 0x0018, 0x001C}},
      {"channels clamp at 31", 0x7FFF, 0x7FFF, 0x7FFF, {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}},
      {"channels clamp at 0 and bit 15 stays", 0x8000, 0x0000, 0x0000, {0x8000, 0x8000, 0x8000, 0x8000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    // The line shades from the first table entry at corner A to the second at corner B.
    rig.Poke16(0x2000, c.g0);
    rig.Poke16(0x2002, c.g1);
    Cmd line;
    line.ctrl = 6;
    // Bit 2 turns Gouraud shading on; with the two bits below it clear, the result replaces the
    // pixel.
    line.pmod = 0x4;
    line.colr = c.color;
    line.xb = 3;
    line.grda = 0x2000 / 8;
    rig.Draw(line);
    EXPECT_EQ(Row(rig, 0, 4), c.dots);
  }
}

// Halving works on each channel and drops the remainder: 0x8C63 has 3 in each, which becomes 1, so
// 0x8421. Averaging 0x801F with 0x0001 gives red (31 + 1) / 2 = 16 and keeps the framebuffer's bit
// 15, so 0x8010.
TEST(RasterColors, ColourCalculationAgainstTheFramebuffer) {
  struct Case {
    const char* name;
    uint16_t pmod;
    uint16_t before;
    uint16_t color;
    uint16_t after;
  } const cases[] = {
      {"replace", 0, 0x1234, 0x0001, 0x0001},
      {"shadow halves a drawn pixel", 1, 0x8C63, 0x7FFF, 0x8421},
      {"shadow leaves a pixel without bit 15", 1, 0x0C63, 0x7FFF, 0x0C63},
      {"half-luminance of white", 2, 0x1234, 0x7FFF, 0x3DEF},
      {"half-luminance keeps bit 15", 2, 0, 0x8C63, 0x8421},
      {"half-transparency averages with a drawn pixel", 3, 0x801F, 0x0001, 0x8010},
      {"half-transparency averages every channel", 3, 0x83E0, 0x7C00, 0xBDE0},
      {"half-transparency over a pixel without bit 15 writes the colour", 3, 0x001F, 0x0001, 0x0001},
      {"MSB on sets only bit 15", 0x8000, 0x1234, 0x7FFF, 0x9234},
      {"MSB on ignores the colour calculation", 0x8003, 0x1234, 0x7FFF, 0x9234},
      {"Gouraud before half-luminance", 0x0006, 0, 0x0010, 0x0009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    // All four corners get the same value, so the shade at the dot doesn't depend on the corner.
    // It matters just to the last case, where red 16 + 2 = 18 is halved to 9.
    for (uint16_t i = 0; i < 4; ++i)
      rig.Poke16(0x2000 + 2 * i, 0x0012); // red +2
    // The old pixel has to be there before the draw, as shadow and half-transparency read it.
    rig.SetPixel(1, 1, c.before);
    Cmd dot;
    dot.ctrl = 4;
    dot.pmod = c.pmod;
    dot.colr = c.color;
    dot.grda = 0x2000 / 8;
    // A polygon with all corners on one point covers a single dot, which must be written once:
    // shadow applied twice would turn 0x8C63 into 0x8000.
    dot.xa = dot.xb = dot.xc = dot.xd = 1;
    dot.ya = dot.yb = dot.yc = dot.yd = 1;
    rig.Draw(dot);
    EXPECT_EQ(rig.Pixel(1, 1), c.after);
  }
}

TEST(RasterColors, EightBitFramebufferTakesTheLowByte) {
  RasterRig rig;
  rig.r().WriteVdp1Reg(0x00, 1); // 8-bit pixels, 1,024 wide
  Cmd dot;
  dot.ctrl = 6;
  dot.colr = 0x1234;
  dot.xa = dot.xb = 3;
  dot.ya = dot.yb = 1;
  rig.Draw(dot);
  // Bytes are read directly because the rig's Pixel assumes 16-bit pixels. Row 1 starts at byte
  // 1024, and the pointer stays good for the second draw since no swap comes between.
  uint8_t* fb = rig.Drawn();
  EXPECT_EQ(fb[1024 + 3], 0x34);
  EXPECT_EQ(fb[1024 + 2], 0x00);
  // The dot is still at x = 3, but bit 15 of the big-endian word at bytes 2 and 3 lies in byte 2,
  // so the neighbour changes and the 0x34 stays.
  dot.pmod = 0x8000;
  rig.Draw(dot);
  EXPECT_EQ(fb[1024 + 2], 0x80) << "MSB on sets bit 7 of the byte at the even address";
  EXPECT_EQ(fb[1024 + 3], 0x34);
}

// The registers hold X in units of 8 dots from bit 9 up and Y in the low bits, with the right edge
// exclusive and the bottom row included: 0x0202 and 0x0403 give X 8 to 15 and rows 2 to 3. Double
// density doubles both Y values, so the rows are 4 to 6, not 4 to 7. The display height is itself
// still erased: height 2 gives rows 0 to 2.
TEST(RasterColors, EraseOfTheDisplayedFramebuffer) {
  struct Case {
    const char* name;
    uint16_t ewlr, ewrr, tvmd;
    uint32_t height; // display lines
    uint64_t budget;
    std::set<Dot> dots;
  } const cases[] = {
      {"budget 0 erases the whole area", 0x0202, 0x0403, 0, 224, 0, Box(8, 2, 15, 3)},
      {"budget 9 erases ten pixels", 0x0202, 0x0403, 0, 224, 9, [] {
         // Budget 9 allows one pixel more than its number: eight in row 2, then two in row 3.
         std::set<Dot> d = Box(8, 2, 15, 2);
         d.insert({8, 3});
         d.insert({9, 3});
         return d;
       }()},
      {"a right edge past the limit stops at 400", 0x0000, 0xFE00, 0, 224, 0, Box(0, 0, 399, 0)},
      {"352-dot modes stop at 428", 0x0000, 0xFE00, 0x0001, 224, 0, Box(0, 0, 427, 0)},
      {"double-density interlace doubles the rows", 0x0202, 0x0403, 0x00C0, 224, 0, Box(8, 4, 15, 6)},
      {"the bottom stops at the display height", 0x0000, 0x0464, 0x00C0, 2, 0, Box(0, 0, 15, 2)},
      {"left at right erases nothing", 0x0400, 0x0405, 0, 224, 0, {}},
      {"top below bottom erases nothing", 0x0005, 0x0402, 0, 224, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    // The erase colour is non-zero, so erased pixels stand out from the zeroed framebuffer.
    rig.r().WriteVdp1Reg(0x06, 0x8001);
    rig.r().WriteVdp1Reg(0x08, c.ewlr);
    rig.r().WriteVdp1Reg(0x0A, c.ewrr);
    // Mode and height go in before the swap and the erase, since they set the right-hand limit,
    // the row doubling and the last row.
    rig.r().WriteVdp2Reg(0x00, c.tvmd);
    rig.r().SetResolution(320, c.height, false);
    rig.r().SwapFramebuffer(); // latches the erase fields; framebuffer 0 is now shown
    ASSERT_EQ(rig.r().displayedFramebuffer, 0u);
    rig.r().EraseFramebuffer(c.budget);
    std::set<Dot> erased;
    const uint8_t* fb = rig.Framebuffer(0);
    // Scans the whole framebuffer, 512 pixels to a row, so a pixel erased outside the expected
    // area is caught as well as a missing one.
    for (uint32_t i = 0; i < kFramebufferBytes / 2; ++i) {
      const uint16_t v = static_cast<uint16_t>(fb[2 * i] << 8 | fb[2 * i + 1]);
      if (v) {
        EXPECT_EQ(v, 0x8001);
        erased.insert({static_cast<int>(i % 512), static_cast<int>(i / 512)});
      }
    }
    EXPECT_EQ(erased, c.dots);
    EXPECT_TRUE(std::all_of(rig.Framebuffer(1), rig.Framebuffer(1) + kFramebufferBytes,
                            [](uint8_t b) { return b == 0; }))
        << "the framebuffer being drawn is left alone";
    // Catches writes just before or after either framebuffer, which the pixel scan can't see.
    EXPECT_TRUE(rig.GuardsIntact());
  }
}

} // namespace
