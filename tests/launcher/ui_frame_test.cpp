// The widget kit through the real back ends: an SDL window with the
// SDL_Renderer back end draws every widget in Inter (through FreeType) in
// both palettes, and the picture holds them.

// The kit's header first: it asks Dear ImGui for its vector operators.
#include "launcher/ui.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imgui_impl_sdl3.h"
#include "imgui_impl_sdlrenderer3.h"
#include "support/imgui_session.h"
#include "misc/freetype/imgui_freetype.h"

namespace {

using Session = testing_support::ImGuiSession;

constexpr int kWidth = 480;
constexpr int kHeight = 560;

void Widgets() {
  const ui::Palette& p = ui::palette();
  ui::text("Skyrend", ui::semibold, 17, p.text);
  ui::text("A wrapped line of help text under the heading.", ui::regular, 12.5f, p.text_secondary, ui::px(200));
  ui::gap(6);
  ui::button("Play", ui::primary, 110, true, 36);
  ui::button("Choose…", ui::secondary, 110, true, 36);
  ui::button("Quiet", ui::quiet, 110, true, 36);
  ui::button("Off", ui::secondary, 110, false, 36);
  ui::toggle("##on", true);
  ui::toggle("##off", false);
  ui::nav_item("Game", true, 180, true);
  ui::nav_item("Features", false, 180, false);
  ui::list_item("disc.cue", true, 200);
  ImRect chip;
  ui::key_chip("##chip", "Return", true, 120, chip);
  int index = 1;
  ui::dropdown("##dropdown", {"Off", "On"}, index, 160);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ui::chevron(at + ImVec2(10, 10), ui::px(8), p.text_secondary, false);
  ui::check_mark(at + ImVec2(30, 10), ui::px(10), p.success);
  ui::cross_mark(at + ImVec2(50, 10), ui::px(10), p.error);
}

// Pixels of the rendered picture that differ from the background colour.
int DrawnPixels(SDL_Renderer* renderer, ImU32 bg, std::vector<Uint8>& picture) {
  const ImVec4 c = ImGui::ColorConvertU32ToFloat4(bg);
  SDL_SetRenderDrawColorFloat(renderer, c.x, c.y, c.z, 1);
  SDL_RenderClear(renderer);
  ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);
  SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
  if (!shot)
    return -1;
  SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
  SDL_DestroySurface(shot);
  if (!rgba)
    return -1;
  int drawn = 0;
  picture.clear();
  for (int y = 0; y < rgba->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    picture.insert(picture.end(), row, row + rgba->w * 4);
    for (int x = 0; x < rgba->w; ++x) {
      const Uint8* px = row + x * 4;
      const ImU32 packed = IM_COL32(px[0], px[1], px[2], 255);
      if (packed != (bg | IM_COL32_A_MASK))
        ++drawn;
    }
  }
  SDL_DestroySurface(rgba);
  return drawn;
}

TEST(WidgetFrame, EveryWidgetDrawsInBothPalettes) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display; run the suite through scripts/test";
  Session s;
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  s.window = SDL_CreateWindow("widgets", kWidth, kHeight, SDL_WINDOW_HIDDEN);
  ASSERT_NE(s.window, nullptr) << SDL_GetError();
  s.renderer = SDL_CreateRenderer(s.window, "software");
  ASSERT_NE(s.renderer, nullptr) << SDL_GetError();

  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ui::set_dark(true);
  ui::apply_style(1.0f);
  ui::load_fonts();
  EXPECT_EQ(ImGui::GetIO().Fonts->FontLoader, ImGuiFreeType::GetFontLoader());
  s.platform = ImGui_ImplSDL3_InitForSDLRenderer(s.window, s.renderer);
  ASSERT_TRUE(s.platform);
  s.backend = ImGui_ImplSDLRenderer3_Init(s.renderer);
  ASSERT_TRUE(s.backend);

  std::vector<Uint8> pictures[2];
  for (int theme = 0; theme < 2; ++theme) {
    const bool dark = theme == 0;
    ui::set_dark(dark);
    ui::apply_style(1.0f);
    // A few frames: the first lays the window out, fonts bake on use.
    for (int frame = 0; frame < 3; ++frame) {
      ImGui_ImplSDLRenderer3_NewFrame();
      ImGui_ImplSDL3_NewFrame();
      ImGui::NewFrame();
      ui::begin_frame(1.0f / 60);
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
      ImGui::Begin("root", nullptr, ImGuiWindowFlags_NoDecoration);
      Widgets();
      ImGui::End();
      ImGui::Render();
      ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), s.renderer);
    }
    const int drawn = DrawnPixels(s.renderer, ui::palette().bg, pictures[theme]);
    ASSERT_GE(drawn, 0) << SDL_GetError();
    // Texts, pills, toggles, rows and marks cover thousands of pixels.
    EXPECT_GT(drawn, 5000) << (dark ? "dark" : "light");
    // Inter's own glyphs come from Inter; kana, CJK ideographs and Hangul,
    // which it lacks, from the fallback font merged behind it.
    for (ui::Font which : {ui::regular, ui::semibold}) {
      ImFontBaked* baked = ui::font(which)->GetFontBaked(14);
      ASSERT_NE(baked, nullptr);
      for (ImWchar c : {ImWchar('A'), ImWchar(0x2026)}) {
        const ImFontGlyph* glyph = baked->FindGlyphNoFallback(c);
        ASSERT_NE(glyph, nullptr) << c;
        EXPECT_EQ(glyph->SourceIdx, 0u) << c;
      }
#ifdef SKYREND_FALLBACK_FONT
      // ス, 天, 한
      for (ImWchar c : {ImWchar(0x30B9), ImWchar(0x5929), ImWchar(0xD55C)}) {
        const ImFontGlyph* glyph = baked->FindGlyphNoFallback(c);
        ASSERT_NE(glyph, nullptr) << c;
        EXPECT_EQ(glyph->SourceIdx, 1u) << c;
        EXPECT_GT(glyph->AdvanceX, 0) << c;
      }
#endif
    }
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

} // namespace
