// Dear ImGui with the SDL3 platform and SDL_Renderer back ends draws one
// frame in Inter, loaded through the FreeType loader.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "display.h"
#include "imgui.h"
#include "imgui_impl_sdl3.h"
#include "imgui_impl_sdlrenderer3.h"
#include "support/imgui_session.h"
#include "misc/freetype/imgui_freetype.h"

namespace {

using testing_support::ImGuiSession;

constexpr int kWidth = 320;
constexpr int kHeight = 120;
constexpr float kFontSize = 24.0f;

TEST(ImGuiSmoke, DrawsOneFrameInInter) {
  if (!smoke::HaveDisplay()) GTEST_SKIP() << "no display; run the suite through scripts/test";
  ImGuiSession session;
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  session.window = SDL_CreateWindow("smoke", kWidth, kHeight, 0);
  ASSERT_NE(session.window, nullptr) << SDL_GetError();
  session.renderer = SDL_CreateRenderer(session.window, "software");
  ASSERT_NE(session.renderer, nullptr) << SDL_GetError();

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  ImFont* font = io.Fonts->AddFontFromFileTTF(SKYREND_INTER_REGULAR, kFontSize);
  ASSERT_NE(font, nullptr) << "could not load " << SKYREND_INTER_REGULAR;
  EXPECT_EQ(io.Fonts->FontLoader, ImGuiFreeType::GetFontLoader());
  session.platform = ImGui_ImplSDL3_InitForSDLRenderer(session.window, session.renderer);
  ASSERT_TRUE(session.platform);
  session.backend = ImGui_ImplSDLRenderer3_Init(session.renderer);
  ASSERT_TRUE(session.backend);

  ImGui_ImplSDLRenderer3_NewFrame();
  ImGui_ImplSDL3_NewFrame();
  ImGui::NewFrame();
  // No window background: the text is all that differs from the clear colour.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
  ImGui::Begin("smoke", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
  ImGui::PushFont(font, kFontSize);
  ImGui::TextUnformatted("Skyrend");
  ImGui::PopFont();
  ImGui::End();
  ImGui::Render();
  ASSERT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);

  ASSERT_TRUE(SDL_SetRenderDrawColor(session.renderer, 0, 0, 0, 255));
  ASSERT_TRUE(SDL_RenderClear(session.renderer));
  ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), session.renderer);

  // The glyphs came from the Inter file, not from a fallback.
  ImFontBaked* baked = font->GetFontBaked(kFontSize);
  ASSERT_NE(baked, nullptr);
  EXPECT_NE(baked->FindGlyphNoFallback('S'), nullptr);

  SDL_Surface* shot = SDL_RenderReadPixels(session.renderer, nullptr);
  ASSERT_NE(shot, nullptr) << SDL_GetError();
  SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
  SDL_DestroySurface(shot);
  ASSERT_NE(rgba, nullptr) << SDL_GetError();
  int lit = 0;
  for (int y = 0; y < rgba->h; ++y) {
    auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      if (row[x * 4] > 128 && row[x * 4 + 1] > 128 && row[x * 4 + 2] > 128) ++lit;
  }
  SDL_DestroySurface(rgba);
  // "Skyrend" at 24 px covers a few hundred bright pixels; an empty frame none.
  EXPECT_GT(lit, 100);
}

} // namespace
