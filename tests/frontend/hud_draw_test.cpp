// The HUD drawn into pictures, checked pixel by pixel: the note's box and
// glyphs at the console's size and scaled up, text cut at the edges and
// unknown characters, lines by their anchor, circles and rings with their
// blending, the diagram's panel and dots; nothing written outside the
// picture (guard words on both sides).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/hud.h"
#include "hud_fixture.h"
#include "runtime/game.h"

namespace {

using hud_test::GlyphPixels;
using hud_test::kWhite;

constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kGuard = 0x5A5A5A5Au;
constexpr size_t kGuardWords = 64;
// The text and diagram panel (20, 22, 30) at 215/255 over kGrey.
constexpr uint32_t kPanelOverGrey = 0xFF2D2624u;

// A picture with guard words before and after it.
struct Picture {
  int width;
  int height;
  std::vector<uint32_t> words;

  Picture(int w, int h, uint32_t fill = kGrey)
      : width(w), height(h), words(kGuardWords + size_t(w) * size_t(h) + kGuardWords, kGuard) {
    std::fill(Pixels(), Pixels() + size_t(w) * size_t(h), fill);
  }
  uint32_t* Pixels() { return words.data() + kGuardWords; }
  uint32_t At(int x, int y) const { return words[kGuardWords + size_t(y) * size_t(width) + size_t(x)]; }
  void Draw() { port::DrawHud(Pixels(), width, height); }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuardWords; ++i)
      if (words[i] != kGuard || words[words.size() - 1 - i] != kGuard)
        return false;
    return true;
  }
  // Pixels that differ from the fill, as (x, y).
  std::set<std::pair<int, int>> Changed(uint32_t fill = kGrey) const {
    std::set<std::pair<int, int>> changed;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) != fill)
          changed.insert({x, y});
    return changed;
  }
};

using HudDraw = hud_test::HudCleared;

// A box placed at (x, y) by its anchor, and where its top-left pixel lands.
struct Placed {
  float x, y;
  int32_t anchor;
  int left, top;
};
using hud_test::Diagram;

TEST_F(HudDraw, TheNoteAtTheConsolesSizeIsABoxWithUnitGlyphs) {
  // 320 x 224: scale 1, the box 6 x 2 + 6 wide centred on column 160, from
  // row int(0.02 x 224) = 4 and 14 rows high; the pen 3 pixels in.
  Picture p(320, 224);
  port::SetHudNote("AB");
  p.Draw();
  ASSERT_TRUE(p.GuardsIntact());
  const std::set<std::pair<int, int>> white = GlyphPixels("AB", 154, 7);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const bool inBox = x >= 151 && x < 169 && y >= 4 && y < 18;
      const uint32_t expected = !inBox ? kGrey : white.count({x, y}) ? kWhite : kPanelOverGrey;
      ASSERT_EQ(p.At(x, y), expected) << "at " << x << "," << y;
    }
  }
}

TEST_F(HudDraw, TheNoteScalesWithThePictureHeight) {
  // 448 rows: 448 / 240 = 1.8667 per unit, so glyph rows are one or two
  // pixels. "H" fills glyph rows 0-6 and "p" rows 2-7.
  Picture p(704, 448);
  port::SetHudNote("Hp");
  p.Draw();
  ASSERT_TRUE(p.GuardsIntact());
  std::set<int> whiteRows, boxRows;
  for (const auto& [x, y] : p.Changed()) {
    boxRows.insert(y);
    if (p.At(x, y) == kWhite)
      whiteRows.insert(y);
  }
  ASSERT_FALSE(boxRows.empty());
  EXPECT_EQ(*boxRows.begin(), 8);  // int(0.02 x 448)
  EXPECT_EQ(*boxRows.rbegin(), 34); // int(8.96 + 14 x 1.8667) - 1
  ASSERT_FALSE(whiteRows.empty());
  EXPECT_EQ(*whiteRows.begin(), 14); // int(8.96 + 3 x 1.8667)
  EXPECT_EQ(*whiteRows.rbegin(), 28);
  EXPECT_EQ(whiteRows.size(), 15u) << "eight glyph rows of 2, 2, 2, 2, 1, 2, 2, 2 pixels";
}

TEST_F(HudDraw, ANoteWiderThanThePictureStartsAtColumnZeroAndIsCut) {
  Picture p(64, 224);
  port::SetHudNote("ABCDEFGHIJKLMNOPQRST");
  p.Draw();
  ASSERT_TRUE(p.GuardsIntact());
  // The box fills the whole width; nothing spills into the rows below it.
  for (int x = 0; x < 64; ++x)
    EXPECT_NE(p.At(x, 4), kGrey) << x;
  for (int y = 18; y < 224; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(p.At(x, y), kGrey) << x << "," << y;
  // "K" starts at column 3 + 10 x 6 = 63, the last one: its first column
  // (all seven body rows) is drawn, the rest is cut.
  for (int y = 7; y < 14; ++y)
    EXPECT_EQ(p.At(63, y), kWhite) << y;
  const std::set<std::pair<int, int>> white = GlyphPixels("ABCDEFGHIJK", 3, 7);
  for (int y = 4; y < 18; ++y)
    for (int x = 0; x < 64; ++x)
      EXPECT_EQ(p.At(x, y) == kWhite, white.count({x, y}) == 1) << x << "," << y;
}

TEST_F(HudDraw, CharactersOutsideThePrintableRangeDrawAsQuestionMarks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\t", "?"}, {"a\xC3\xA9z", "a??z"}, {std::string("\x7F\x1F", 2), "??"}};
  for (const auto& [odd, plain] : cases) {
    SCOPED_TRACE(plain);
    Picture a(320, 224), b(320, 224);
    port::SetHudNote(odd);
    a.Draw();
    port::SetHudNote(plain);
    b.Draw();
    EXPECT_EQ(a.words, b.words);
    EXPECT_FALSE(a.Changed().empty());
  }
}

TEST_F(HudDraw, LinesAreBoxedByTheirAnchorAndKeptInsideThePicture) {
  // 320 x 240, scale 1: "AB" is 18 x 14.
  const Placed cases[] = {
      {0.5f, 0.5f, -1, 160, 120}, {0.5f, 0.5f, 0, 151, 120},  {0.5f, 0.5f, 1, 142, 120},
      {1.0f, 1.0f, -1, 302, 226}, {0.0f, 0.0f, 1, 0, 0},      {-0.5f, -0.5f, -1, 0, 0},
  };
  for (const Placed& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " anchor " << c.anchor);
    vantor::SetHud({{c.x, c.y, c.anchor, "AB"}});
    Picture p(320, 240);
    p.Draw();
    ASSERT_TRUE(p.GuardsIntact());
    const std::set<std::pair<int, int>> changed = p.Changed();
    ASSERT_EQ(changed.size(), 18u * 14u);
    EXPECT_EQ(*changed.begin(), std::make_pair(c.left, c.top));
    EXPECT_EQ(*changed.rbegin(), std::make_pair(c.left + 17, c.top + 13));
  }
}

TEST_F(HudDraw, EmptyTextDrawsNoBox) {
  vantor::SetHud({{0.5f, 0.5f, 0, ""}});
  Picture p(320, 240);
  p.Draw();
  EXPECT_TRUE(p.Changed().empty());
}

TEST_F(HudDraw, LaterBoxesCoverEarlierOnesAndTheNoteComesLast) {
  // A line with the note's place: the note's panel is laid over the line's
  // glyphs, so no white is left.
  vantor::SetHud({{0.5f, 0.02f, 0, "H"}});
  port::SetHudNote(" ");
  Picture p(320, 240);
  p.Draw();
  bool anyWhite = false;
  for (const auto& [x, y] : p.Changed())
    anyWhite |= p.At(x, y) == kWhite;
  EXPECT_FALSE(anyWhite);
  // White under the panel: (255 x 40 + source x 215) / 255 per channel.
  const std::set<std::pair<int, int>> glyph = GlyphPixels("H", 160 - 6 + 3, 7);
  EXPECT_EQ(p.At(glyph.begin()->first, glyph.begin()->second), 0xFF413A38u);
}

TEST_F(HudDraw, CirclesAndRingsBlendByTheirKind) {
  // 320 x 240: R = 10 around (160, 120); a ring's band is 1 pixel.
  struct Case {
    const char* what;
    uint8_t filled;
    uint32_t centre; // pixel (159, 119), 0.71 from the middle
    uint32_t band;   // pixel (169, 119), 9.51 from the middle
  };
  // The colour (200, 100, 50) at 120/255 over grey.
  constexpr uint32_t kMixed = 0xFF5B72A1u;
  constexpr uint32_t kRing = 0xFF3264C8u;
  const Case cases[] = {{"filled", 1, kMixed, kMixed}, {"ring", 0, kGrey, kRing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vantor::SetHudCircles({{0.5f, 0.5f, 10.0f / 240.0f, 200, 100, 50, c.filled}});
    Picture p(320, 240);
    p.Draw();
    EXPECT_EQ(p.At(159, 119), c.centre);
    EXPECT_EQ(p.At(169, 119), c.band);
    EXPECT_EQ(p.At(170, 119), kGrey) << "10.5 from the middle";
    EXPECT_EQ(p.At(150, 119), c.band) << "mirrored";
  }
}

TEST_F(HudDraw, ARingOverAnOpaquePictureReplacesItsPixelsExactly) {
  vantor::SetHudCircles({{0.25f, 0.25f, 0.1f, 9, 99, 199, 0}});
  Picture p(320, 240, 0xFF123456u);
  p.Draw();
  const std::set<std::pair<int, int>> changed = p.Changed(0xFF123456u);
  ASSERT_FALSE(changed.empty());
  for (const auto& [x, y] : changed)
    ASSERT_EQ(p.At(x, y), 0xFFC76309u) << x << "," << y;
}

TEST_F(HudDraw, ATinyCircleStillCoversItsMiddle) {
  // Radius 0 counts as 1.5 pixels: the four pixels around (160, 120).
  vantor::SetHudCircles({{0.5f, 0.5f, 0.0f, 255, 255, 255, 0}});
  Picture p(320, 240);
  p.Draw();
  EXPECT_EQ(p.Changed(), (std::set<std::pair<int, int>>{{159, 119}, {160, 119}, {159, 120}, {160, 120}}));
}

TEST_F(HudDraw, CirclesAtTheCornersAreCutWithoutWritingOutside) {
  vantor::SetHudCircles({{0.0f, 0.0f, 0.1f, 1, 2, 3, 1}, {1.0f, 1.0f, 0.1f, 1, 2, 3, 1}, {1.0f, 0.0f, 0.1f, 1, 2, 3, 0}});
  Picture p(320, 240);
  p.Draw();
  EXPECT_TRUE(p.GuardsIntact());
  EXPECT_NE(p.At(0, 0), kGrey);
  EXPECT_NE(p.At(319, 239), kGrey);
  EXPECT_NE(p.At(319, 23), kGrey) << "the ring's band around the top-right corner";
  EXPECT_EQ(p.At(319, 0), kGrey) << "the ring's inside";
}

TEST_F(HudDraw, TheDiagramPanelSitsByItsAnchorInsideThePicture) {
  // 320 x 240: width 0.5 and height 0.25 of 240 rows make a 120 x 60 panel.
  const Placed cases[] = {
      {0.5f, 0.5f, -1, 160, 120}, {0.5f, 0.5f, 0, 100, 120}, {0.5f, 0.5f, 1, 40, 120},
      {1.0f, 0.9f, -1, 200, 180}, {0.0f, -1.0f, 1, 0, 0},
  };
  for (const Placed& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " anchor " << c.anchor);
    vantor::SetHudDiagram(Diagram(c.x, c.y, c.anchor, 0.5f, 0.25f));
    Picture p(320, 240);
    p.Draw();
    const std::set<std::pair<int, int>> changed = p.Changed();
    ASSERT_EQ(changed.size(), 120u * 60u);
    EXPECT_EQ(*changed.begin(), std::make_pair(c.left, c.top));
    EXPECT_EQ(*changed.rbegin(), std::make_pair(c.left + 119, c.top + 59));
    EXPECT_EQ(p.At(c.left, c.top), kPanelOverGrey);
  }
}

TEST_F(HudDraw, ADiagramLargerThanThePictureIsNotDrawn) {
  const std::pair<float, float> sizes[] = {{1.34f, 0.5f}, {0.5f, 1.01f}, {0.0f, 0.5f}, {0.5f, 0.0f}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    vantor::SetHudDiagram(Diagram(0.0f, 0.0f, -1, width, height, 1.0f, {{0.5f, 0.5f, 0.1f, 255, 0, 0, 1}}));
    Picture p(320, 240);
    p.Draw();
    EXPECT_TRUE(p.Changed().empty());
  }
}

TEST_F(HudDraw, DotsAreSetOpaqueAndCutAtThePanelsEdge) {
  // Panel at columns 100-219, rows 120-179; data 10 x 10 across it. A dot
  // at data (0, 0) sits on the panel's bottom-left corner, radius 1 of data
  // = 12 pixels.
  vantor::SetHudDiagram(Diagram(0.5f, 0.5f, 0, 0.5f, 0.25f, 10.0f, {{0.0f, 0.0f, 1.0f, 10, 200, 30, 1}}));
  Picture p(320, 240, 0x00000000u); // the transparent layer of the GPU path
  p.Draw();
  constexpr uint32_t kDot = 0xFF1EC80Au;
  constexpr uint32_t kPanelOverClear = 0xD71E1614u; // the panel colour at alpha 215
  EXPECT_EQ(p.At(100, 179), kDot);
  EXPECT_EQ(p.At(111, 179), kDot);
  EXPECT_EQ(p.At(112, 179), kPanelOverClear) << "12.5 from the corner";
  EXPECT_EQ(p.At(100, 168), kDot);
  EXPECT_EQ(p.At(150, 150), kPanelOverClear);
  EXPECT_EQ(p.At(99, 179), 0u) << "left of the panel";
  EXPECT_EQ(p.At(100, 180), 0u) << "below the panel";
}

TEST_F(HudDraw, ElementsAreDrawnCirclesFirstThenTheDiagram) {
  // A filled circle under the diagram's panel: the panel blends over it.
  vantor::SetHudCircles({{0.5f, 0.5f, 0.05f, 255, 0, 0, 1}});
  vantor::SetHudDiagram(Diagram(0.5f, 0.25f, 0, 0.5f, 0.5f));
  Picture p(320, 240);
  p.Draw();
  // The circle's mix first, (187, 67, 67), then the panel over it.
  EXPECT_EQ(p.At(160, 120), 0xFF231D2Eu);
}

TEST_F(HudDraw, WhatShowsAndTheSerialThatRedrawsIt) {
  EXPECT_FALSE(port::HudShows());
  const uint64_t start = port::HudShownSerial();

  port::SetHudNote("PAUSED");
  EXPECT_TRUE(port::HudShows());
  const uint64_t noted = port::HudShownSerial();
  EXPECT_NE(noted, start);
  port::SetHudNote("PAUSED");
  EXPECT_EQ(port::HudShownSerial(), noted) << "the same note changes nothing";
  port::SetHudNote("");
  EXPECT_FALSE(port::HudShows());
  const uint64_t cleared = port::HudShownSerial();
  EXPECT_NE(cleared, noted);

  vantor::SetHud({{0.1f, 0.1f, 0, "x"}});
  EXPECT_TRUE(port::HudShows());
  EXPECT_NE(port::HudShownSerial(), cleared) << "the module's lines count too";
  vantor::SetHud({});
  vantor::SetHudCircles({{0.1f, 0.1f, 0.1f, 1, 1, 1, 0}});
  EXPECT_TRUE(port::HudShows());
  vantor::SetHudCircles({});
  vantor::SetHudDiagram(Diagram(0.0f, 0.0f, 0, 0.1f, 0.1f));
  EXPECT_TRUE(port::HudShows());
  vantor::SetHudDiagram(Diagram(0.0f, 0.0f, 0, 0.0f, 0.1f));
  EXPECT_FALSE(port::HudShows()) << "a diagram without width shows nothing";
}

TEST_F(HudDraw, ADiagramWithoutRangeDrawsItsPanelAndNoCrash) {
  vantor::SetHudDiagram(
      Diagram(0.5f, 0.5f, 0, 0.5f, 0.25f, 0.0f, {{0.0f, 0.0f, 1.0f, 255, 0, 0, 1}, {1.0f, 1.0f, 1.0f, 255, 0, 0, 1}}));
  Picture p(320, 240);
  p.Draw();
  EXPECT_TRUE(p.GuardsIntact());
  EXPECT_EQ(p.Changed().size(), 120u * 60u);
}

} // namespace
