// Where VDP1 commands put their dots: polygons and their edge walk, lines
// and the gap-filling dots of quad lines, polylines, the corner rules of
// normal, scaled and distorted sprites, local coordinates, the system and
// user clip windows, mesh, double-density interlace, commands far outside
// the framebuffer that must never write past it, and the dots far outside
// the system window that are walked in one go.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "raster_rig.h"

using namespace raster_testing;

namespace {

enum : uint16_t {
  kNormal = 0, kScaled = 1, kDistorted = 2, kPolygon = 4, kPolyline = 5, kLine = 6, kUserClip = 8,
  kSystemClip = 9, kLocal = 10,
};
constexpr uint16_t kRgbMode = 5 << 3;
constexpr uint16_t kRed = 0x801F;
constexpr uint32_t kTexture = 0x1000; // CMDSRCA 0x200

Cmd Quad(uint16_t type, int x0, int y0, int x1, int y1, uint16_t pmod = 0) {
  Cmd c;
  c.ctrl = type;
  c.pmod = pmod;
  c.colr = kRed;
  c.xa = static_cast<int16_t>(x0), c.ya = static_cast<int16_t>(y0);
  c.xb = static_cast<int16_t>(x1), c.yb = static_cast<int16_t>(y0);
  c.xc = static_cast<int16_t>(x1), c.yc = static_cast<int16_t>(y1);
  c.xd = static_cast<int16_t>(x0), c.yd = static_cast<int16_t>(y1);
  return c;
}

Cmd Corners(uint16_t type, Dot a, Dot b, Dot c, Dot d) {
  Cmd cmd;
  cmd.ctrl = type;
  cmd.colr = kRed;
  cmd.xa = static_cast<int16_t>(a.first), cmd.ya = static_cast<int16_t>(a.second);
  cmd.xb = static_cast<int16_t>(b.first), cmd.yb = static_cast<int16_t>(b.second);
  cmd.xc = static_cast<int16_t>(c.first), cmd.yc = static_cast<int16_t>(c.second);
  cmd.xd = static_cast<int16_t>(d.first), cmd.yd = static_cast<int16_t>(d.second);
  return cmd;
}

Cmd Line(int x0, int y0, int x1, int y1) { return Corners(kLine, {x0, y0}, {x1, y1}, {0, 0}, {0, 0}); }

Cmd Clip(uint16_t type, int x1, int y1, int x2, int y2) {
  Cmd c;
  c.ctrl = type;
  c.xa = static_cast<int16_t>(x1), c.ya = static_cast<int16_t>(y1);
  c.xc = static_cast<int16_t>(x2), c.yc = static_cast<int16_t>(y2);
  return c;
}

// A sprite over an all-white RGB texture, so every dot it covers shows.
Cmd Sprite(uint16_t ctrl, uint16_t size) {
  Cmd c;
  c.ctrl = ctrl;
  c.pmod = kRgbMode;
  c.srca = kTexture / 8;
  c.size = size;
  return c;
}

std::set<Dot> Minus(std::set<Dot> a, const std::set<Dot>& b) {
  for (const Dot& d : b)
    a.erase(d);
  return a;
}

TEST(RasterShapes, CommandsCoverTheirDots) {
  Cmd scaledCentre = Sprite(kScaled | 2 << 8 | 1 << 10, 0x0101);
  scaledCentre.xa = 100, scaledCentre.xb = 31, scaledCentre.ya = 5, scaledCentre.yb = 0;
  Cmd scaledFar = Sprite(kScaled | 3 << 8 | 3 << 10, 0x0101);
  scaledFar.xa = 20, scaledFar.xb = 3, scaledFar.ya = 10, scaledFar.yb = 2;
  Cmd scaledTwoPoint = Sprite(kScaled, 0x0101);
  scaledTwoPoint.xc = 15, scaledTwoPoint.yc = 1;
  Cmd normal = Sprite(kNormal, 0x0110);
  normal.xa = 10, normal.ya = 20;
  Cmd unsized = Sprite(kNormal, 0);
  unsized.xa = 7, unsized.ya = 3;
  Cmd distorted = Corners(kDistorted, {0, 0}, {3, 0}, {3, 1}, {0, 1});
  distorted.pmod = kRgbMode, distorted.srca = kTexture / 8, distorted.size = 0x0102;

  struct Case {
    const char* name;
    std::vector<Cmd> commands;
    std::set<Dot> dots;
  } const cases[] = {
      {"a rectangle polygon", {Quad(kPolygon, 2, 1, 5, 3)}, Box(2, 1, 5, 3)},
      {"a polygon entirely at negative x", {Quad(kPolygon, -10, 0, -1, 5)}, {}},
      {"a polygon entirely above the framebuffer", {Quad(kPolygon, 0, -9, 4, -1)}, {}},
      {"a polygon right of the system window", {Clip(kSystemClip, 0, 0, 20, 20), Quad(kPolygon, 21, 0, 30, 5)}, {}},
      {"a polygon over the top-left corner", {Quad(kPolygon, -3, -3, 2, 2)}, Box(0, 0, 2, 2)},
      {"a gentle line", {Line(0, 0, 4, 2)}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"a steep line", {Line(0, 0, 1, 4)}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
      {"a line leftwards rounds the other way", {Line(4, 0, 0, 2)}, {{4, 0}, {3, 1}, {2, 1}, {1, 2}, {0, 2}}},
      {"a zero-length line", {Line(5, 5, 5, 5)}, {{5, 5}}},
      {"a diagonal quad line fills its gaps on y",
       {Corners(kPolygon, {0, 0}, {2, 2}, {2, 2}, {0, 0})},
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}},
      {"an anti-diagonal quad line fills its gaps on x",
       {Corners(kPolygon, {2, 0}, {0, 2}, {0, 2}, {2, 0})},
       {{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
      {"a polyline is the outline", {Quad(kPolyline, 1, 1, 4, 3)}, Minus(Box(1, 1, 4, 3), Box(2, 2, 3, 2))},
      {"a polyline type 7 too", {Quad(7, 1, 1, 4, 3)}, Minus(Box(1, 1, 4, 3), Box(2, 2, 3, 2))},
      {"a polyline all above the framebuffer", {Quad(kPolyline, 0, -5, 4, -1)}, {}},
      {"a normal sprite of 8 x 16", {normal}, Box(10, 20, 17, 35)},
      {"a normal sprite without size is one dot", {unsized}, {{7, 3}}},
      {"a scaled sprite between two points", {scaledTwoPoint}, Box(0, 0, 15, 1)},
      {"a scaled sprite around its centre and upper edge", {scaledCentre}, Box(85, 5, 116, 5)},
      {"a scaled sprite from its right and lower edges", {scaledFar}, Box(17, 8, 20, 10)},
      {"a distorted sprite", {distorted}, Box(0, 0, 3, 1)},
      {"local coordinates move what follows", {Clip(kLocal, 100, 50, 0, 0), Quad(kPolygon, -2, -2, 0, 0)},
       Box(98, 48, 100, 50)},
      {"local coordinates move scaled sprites' points",
       {Clip(kLocal, 30, 40, 0, 0), scaledFar},
       Box(47, 48, 50, 50)},
      {"the system window", {Clip(kSystemClip, 0, 0, 3, 2), Quad(kPolygon, 0, 0, 10, 10)}, Box(0, 0, 3, 2)},
      {"inside the user window", {Clip(kUserClip, 2, 2, 4, 3), Quad(kPolygon, 0, 0, 6, 6, 0x400)},
       Box(2, 2, 4, 3)},
      {"the user window set by type 11", {Clip(11, 2, 2, 4, 3), Quad(kPolygon, 0, 0, 6, 6, 0x400)},
       Box(2, 2, 4, 3)},
      {"outside the user window",
       {Clip(kSystemClip, 0, 0, 5, 5), Clip(kUserClip, 2, 2, 4, 3), Quad(kPolygon, 0, 0, 6, 6, 0x600)},
       Minus(Box(0, 0, 5, 5), Box(2, 2, 4, 3))},
      {"the user window unused without its mode bit", {Clip(kUserClip, 2, 2, 4, 3), Quad(kPolygon, 0, 0, 6, 6)},
       Box(0, 0, 6, 6)},
      {"a convex quad goes on past a line that draws nothing",
       {Clip(kUserClip, 0, 2, 511, 2), Quad(kPolygon, 0, 0, 4, 4, 0x600)},
       Minus(Box(0, 0, 4, 4), Box(0, 2, 4, 2))},
      {"a crossed quad ends at the first line that draws nothing",
       {Clip(kUserClip, 0, 2, 511, 2), [] {
          Cmd c = Corners(kPolygon, {0, 0}, {4, 0}, {0, 4}, {4, 4});
          c.pmod = 0x600;
          return c;
        }()},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}}},
      {"mesh", {Quad(kPolygon, 0, 0, 3, 1, 0x100)}, {{0, 0}, {2, 0}, {1, 1}, {3, 1}}},
      {"types 12 to 15 draw nothing", {Quad(12, 0, 0, 3, 3), Quad(15, 0, 0, 3, 3)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    for (uint32_t i = 0; i < 16 * 16; ++i)
      rig.Poke16(kTexture + 2 * i, 0xFFFF);
    for (const Cmd& cmd : c.commands)
      rig.Draw(cmd);
    EXPECT_EQ(rig.Written(), c.dots);
  }
}

TEST(RasterShapes, GouraudEdgesGiveEachLineItsColour) {
  // A one-dot-wide polygon: each of its four lines is the left point alone,
  // shaded by the left edge's colour as it steps from A's to D's.
  RasterRig rig;
  Cmd c = Corners(kPolygon, {0, 0}, {0, 0}, {0, 3}, {0, 3});
  c.colr = 0x0010;
  c.pmod = 0x4;
  c.grda = 0x2000 / 8;
  for (uint16_t i = 0; i < 4; ++i)
    rig.Poke16(0x2000 + 2 * i, i < 2 ? 0x0010 : 0x0013);
  rig.Draw(c);
  for (int y = 0; y < 4; ++y)
    EXPECT_EQ(rig.Pixel(0, y), 0x0010 + y) << "line " << y;
}

TEST(RasterShapes, DoubleDensityInterlaceDrawsOneFieldAtHalfTheRows) {
  struct Case {
    const char* name;
    uint16_t fbcr; // DIE bit 3, DIL bit 2
    uint16_t tvmd;
    std::set<Dot> dots;
  } const cases[] = {
      {"odd field: line 1 lands on row 0", 0x0C, 0x00C0, Box(0, 0, 1, 0)},
      {"even field: line 2 lands on row 1", 0x08, 0x00C0, Box(0, 1, 1, 1)},
      {"without double density on the display both fields are drawn", 0x08, 0x0000, Box(0, 0, 1, 1)},
      {"without DIE rows are lines", 0x00, 0x00C0, Box(0, 1, 1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    rig.r().WriteVdp1Reg(0x02, c.fbcr);
    rig.r().WriteVdp2Reg(0x00, c.tvmd);
    rig.Draw(Quad(kPolygon, 0, 1, 1, 2));
    EXPECT_EQ(rig.Written(), c.dots);
  }
}

TEST(RasterShapes, CommandsFarOutsideNeverWritePastTheFramebuffer) {
  Cmd hugeSprite = Sprite(kScaled, 0x3FFF);
  hugeSprite.srca = 0xFFFF;
  hugeSprite.pmod = kRgbMode | 0xC0; // end codes and transparent texels drawn
  hugeSprite.xc = 4095, hugeSprite.yc = 4095;
  Cmd lutSprite = hugeSprite;
  lutSprite.pmod = 1 << 3 | 0xC0;
  lutSprite.colr = 0xFFFF; // lookup table at the very end of VRAM
  Cmd gouraudLine = Line(-4096, -4096, 4095, 4095);
  gouraudLine.pmod = 0x4;
  gouraudLine.grda = 0xFFFF;
  struct Case {
    const char* name;
    uint16_t tvmr;
    std::vector<Cmd> commands;
  } const cases[] = {
      {"a polygon far past every edge", 0,
       {Clip(kSystemClip, 0, 0, -1, -1), Quad(kPolygon, -2000, -2000, 2000, 2000)}},
      {"the same into an 8-bit framebuffer", 1,
       {Clip(kSystemClip, 0, 0, -1, -1), Quad(kPolygon, -2000, -2000, 2000, 2000)}},
      {"a long diagonal line with its Gouraud table at the end of VRAM", 0,
       {Clip(kSystemClip, 0, 0, -1, -1), gouraudLine}},
      {"a large sprite reading past the end of VRAM", 0, {Clip(kSystemClip, 0, 0, -1, -1), hugeSprite}},
      {"a lookup table past the end of VRAM", 3, {Clip(kSystemClip, 0, 0, -1, -1), lutSprite}},
      {"local coordinates at their limit", 0,
       {Clip(kSystemClip, 0, 0, -1, -1), Clip(kLocal, 4095, 4095, 0, 0), Quad(kPolygon, 0, 0, 4095, 300)}},
      {"the system window at its limit, the user window beyond", 0,
       {Clip(kSystemClip, 0, 0, -1, -1), Clip(kUserClip, 0, 0, -1, -1), Quad(kPolygon, 0, 0, 1000, 600, 0x400)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    for (uint32_t i = 0; i < rig.vram.size(); ++i)
      rig.vram[i] = static_cast<uint8_t>(i * 7 + 1);
    rig.r().WriteVdp1Reg(0x00, c.tvmr);
    for (const Cmd& cmd : c.commands)
      rig.Draw(cmd);
    EXPECT_TRUE(rig.GuardsIntact());
    EXPECT_FALSE(rig.Written().empty()) << "the command drew nothing at all";
  }
}

// A command reaching far beyond the right and lower edges of a 320 x 224
// system window draws the dots it draws when the system window is as large
// as can be and the user window cuts the picture down to the same 320 x 224
// instead: then every dot is walked, while the first drawing skips the dots
// far outside in one go. Shapes, texel modes with end codes, shrinking,
// flips, Gouraud shading and mesh are drawn at random.
TEST(RasterShapes, DotsFarOutsideTheSystemWindowGiveTheSameDotsAsWalkedOnes) {
  std::mt19937 random(12);
  auto coordinate = [&](int far) { return static_cast<int16_t>(random() % 2 ? random() % 320 : random() % far); };
  const uint16_t types[] = {kPolygon, kDistorted, kScaled, kLine, kPolyline};
  const uint16_t colourModes[] = {0 << 3, 1 << 3, 4 << 3, kRgbMode};
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    Cmd c;
    c.ctrl = static_cast<uint16_t>(types[random() % 5] | (random() % 4) << 4);
    if ((c.ctrl & 0xF) == kScaled)
      c.ctrl |= static_cast<uint16_t>((random() % 4) << 8 | (random() % 4) << 10);
    const int far = random() % 2 ? 1200 : 4000;
    int16_t* xy[8] = {&c.xa, &c.ya, &c.xb, &c.yb, &c.xc, &c.yc, &c.xd, &c.yd};
    for (int i = 0; i < 8; ++i)
      *xy[i] = coordinate(i & 1 ? (far > 1200 ? 300 : far) : far);
    if (far > 1200) // long and thin: a few long lines
      c.yb = c.ya, c.yc = c.yd = static_cast<int16_t>(c.ya + random() % 4);
    // Lines that start far out and come in: from the right, or from below.
    switch (random() % 3) {
    case 1: c.xa = static_cast<int16_t>(330 + random() % far), c.xd = static_cast<int16_t>(330 + random() % far); break;
    case 2: c.ya = static_cast<int16_t>(230 + random() % far), c.yd = static_cast<int16_t>(230 + random() % far); break;
    default: break;
    }
    c.pmod = static_cast<uint16_t>(colourModes[random() % 4] | (random() % 2) << 2 | (random() % 2) << 6 |
                                   (random() % 2) << 7 | (random() % 4 == 0) << 8 | (random() % 2) << 12);
    c.colr = static_cast<uint16_t>(random() & 0x7FFF);
    c.srca = kTexture / 8;
    c.size = static_cast<uint16_t>((1 + random() % 8) << 8 | (1 + random() % 32));
    c.grda = 0x3000 / 8;
    std::vector<uint8_t> texels(0x2000);
    for (uint32_t i = 0; i < texels.size(); ++i)
      texels[i] = static_cast<uint8_t>(random() % 64 == 0 ? 0xFF : (i * 37 + round) & 0xEE); // a few end codes
    std::vector<uint16_t> pictures[2];
    for (int walked = 0; walked < 2; ++walked) {
      RasterRig rig;
      std::copy(texels.begin(), texels.end(), rig.vram.begin() + kTexture);
      const uint16_t gouraud[4] = {0x7C1F, 0x0010, 0x03FF, 0x4210};
      for (uint32_t i = 0; i < 4; ++i)
        rig.Poke16(0x3000 + 2 * i, gouraud[i]);
      Cmd command = c;
      if (walked) {
        rig.Draw(Clip(kSystemClip, 0, 0, -1, -1));
        rig.Draw(Clip(kUserClip, 0, 0, 319, 223));
        command.pmod |= 0x400;
      } else {
        rig.Draw(Clip(kSystemClip, 0, 0, 319, 223));
      }
      rig.Draw(command);
      for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 320; ++x)
          pictures[walked].push_back(rig.Pixel(x, y));
    }
    ASSERT_EQ(pictures[0], pictures[1]) << "type " << (c.ctrl & 0xF) << " mode " << std::hex << c.pmod;
  }
}

// Far left of and above the window: only the visible dots are drawn, with
// the colours and texels the walk over the dots before them gives.
TEST(RasterShapes, CommandsReachingFarLeftAndUpDrawTheirVisibleDots) {
  struct Case {
    const char* name;
    Cmd command;
    std::set<Dot> dots;
  };
  Cmd diagonal = Line(-3000, -3000, 50, 50);
  std::set<Dot> diagonalDots;
  for (int i = 0; i <= 50; ++i)
    diagonalDots.insert({i, i});
  const Case cases[] = {
      {"a polygon from x = -4000", Quad(kPolygon, -4000, 0, 100, 100), Box(0, 0, 100, 100)},
      {"a polygon from y = -4000", Quad(kPolygon, 0, -4000, 40, 20), Box(0, 0, 40, 20)},
      {"a diagonal line from (-3000, -3000)", diagonal, diagonalDots},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterRig rig;
    rig.Draw(Clip(kSystemClip, 0, 0, 319, 223));
    rig.Draw(c.command);
    EXPECT_EQ(rig.Written(), c.dots);
  }

  // A sprite 8 texels wide stretched over x = -2000 to 7: the texel columns
  // step over 2,008 dots, so the eight visible dots all show the last one.
  // An end code in an earlier column ends every line before it shows.
  for (uint16_t endCodes : {0x80, 0x00}) {
    SCOPED_TRACE(endCodes ? "end codes drawn" : "end codes end the line");
    RasterRig rig;
    rig.PokeBytes(kTexture, {0x12, 0xF4, 0x56, 0x78});
    Cmd sprite = Sprite(kScaled, 0x0101);
    sprite.pmod = endCodes;
    sprite.colr = 0x0100;
    sprite.xa = -2000, sprite.xc = 7, sprite.ya = 3, sprite.yc = 3;
    rig.Draw(Clip(kSystemClip, 0, 0, 319, 223));
    rig.Draw(sprite);
    if (endCodes) {
      EXPECT_EQ(rig.Written(), Box(0, 3, 7, 3));
      EXPECT_EQ(rig.Pixel(0, 3), 0x0108);
      EXPECT_EQ(rig.Pixel(7, 3), 0x0108);
    } else {
      EXPECT_EQ(rig.Written(), std::set<Dot>{});
    }
  }
}

} // namespace
