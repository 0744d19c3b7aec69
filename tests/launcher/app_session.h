#pragma once
// The launcher's App over a player folder of its own, drawn by Dear ImGui
// without a window: whole frames with keys, gamepad keys and the mouse fed
// in as the frame loop would. Given a renderer (a software one over a
// surface will do), the frames are drawn through the SDL_Renderer back end
// and can be read back as pixels.

// The kit's header first: it asks Dear ImGui for its vector operators.
#include "launcher/ui.h"

#include <SDL3/SDL_render.h>

#include <functional>
#include <memory>
#include <vector>

#include "environment.h"
#include "imgui_impl_sdlrenderer3.h"
#include "launcher/app.h"
#include "tools/temp_folder.h"

namespace launcher_test {

class AppSession {
public:
  // before_app runs once the player folder is set, before the App reads it.
  explicit AppSession(const std::function<void(const std::string& folder)>& before_app = {},
                      SDL_Renderer* renderer = nullptr)
      : renderer_(renderer) {
    env.Set("SKYREND_HOME", folder.path.c_str());
    if (before_app)
      before_app(folder.path);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(980, 660);
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    io.ConfigNavEscapeClearFocusItem = false;
    ui::set_dark(true);
    ui::apply_style(1.0f);
    ui::load_fonts();
    // The back end bakes glyphs as they are drawn; without one the atlas is
    // built once up front.
    if (renderer_ != nullptr)
      backend_ = ImGui_ImplSDLRenderer3_Init(renderer_);
    else
      io.Fonts->Build();
    app = std::make_unique<App>(nullptr);
    app->interactive = true;
  }
  ~AppSession() {
    app.reset();
    if (backend_)
      ImGui_ImplSDLRenderer3_Shutdown();
    ImGui::DestroyContext();
  }
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  void Frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    if (backend_)
      ImGui_ImplSDLRenderer3_NewFrame();
    ui::begin_frame(io.DeltaTime);
    ImGui::NewFrame();
    app->frame();
    ImGui::Render();
    if (backend_) {
      const ImVec4 bg = ImGui::ColorConvertU32ToFloat4(ui::palette().bg);
      SDL_SetRenderDrawColorFloat(renderer_, bg.x, bg.y, bg.z, 1);
      SDL_RenderClear(renderer_);
      ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer_);
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  // Down for one frame, up for the next, then one more frame for the
  // focus to settle.
  void Press(ImGuiKey key) { Press(std::vector<ImGuiKey>{key}); }
  // All keys together.
  void Press(const std::vector<ImGuiKey>& keys) {
    for (ImGuiKey key : keys)
      ImGui::GetIO().AddKeyEvent(key, true);
    Frame();
    for (ImGuiKey key : keys)
      ImGui::GetIO().AddKeyEvent(key, false);
    Frame();
    Frame();
  }
  void Click(float x, float y) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(x, y);
    Frame();
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    Frame();
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    Frame();
  }
  ImGuiID Focused() const { return GImGui->NavId; }
  // Puts the focus on the first item of the current page, as Right from
  // the sidebar does.
  void EnterPage() {
    app->enter_page = true;
    app->sidebar_focused = true;
    ui::show_focus();
    Frames(3);
  }
  std::string File(const char* name) const { return folder.File(name); }

  test_disc::TempFolder folder;
  ScopedEnvironment env;
  std::unique_ptr<App> app;

private:
  SDL_Renderer* renderer_ = nullptr;
  bool backend_ = false;
};

} // namespace launcher_test
