#pragma once
// The HUD's inputs cleared around each case, and where the HUD's font
// puts white pixels for a text drawn at scale 1.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/hud.h"
#include "runtime/game.h"
#include "settings/menu_font.h"

namespace hud_test {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The note and the game module's HUD data are process-wide: every case
// starts and ends without them.
class HudCleared : public testing::Test {
protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    port::SetHudNote("");
    vantor::SetHud({});
    vantor::SetHudCircles({});
    vantor::SetHudDiagram({});
  }
};

// A diagram panel; range and dots as given.
inline vantor::HudDiagram Diagram(float x, float y, int32_t anchor, float width, float height, float range = 1.0f,
                                  std::vector<vantor::HudCircle> dots = {}) {
  vantor::HudDiagram d;
  d.x = x;
  d.y = y;
  d.anchor = anchor;
  d.width = width;
  d.height = height;
  d.rangeX = range;
  d.rangeY = range;
  d.dots = std::move(dots);
  return d;
}

// (x, y) of the white pixels of text with its pen at column pen and its
// top row at top.
inline std::set<std::pair<int, int>> GlyphPixels(const std::string& text, int pen, int top) {
  std::set<std::pair<int, int>> white;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = recomp::text::Glyph(static_cast<unsigned char>(text[i]));
    for (int k = 0; k < recomp::text::kGlyphColumns; ++k)
      for (int r = 0; r < recomp::text::kGlyphRows; ++r)
        if (glyph[k] >> r & 1)
          white.insert({pen + recomp::text::kGlyphAdvance * static_cast<int>(i) + k, top + r});
  }
  return white;
}

} // namespace hud_test
