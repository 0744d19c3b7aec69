#pragma once
// An SDL window and renderer with Dear ImGui's SDL3 and SDL_Renderer back
// ends, torn down in reverse order whatever part of the set-up succeeded.

#include <SDL3/SDL.h>

#include "imgui.h"
#include "imgui_impl_sdl3.h"
#include "imgui_impl_sdlrenderer3.h"

namespace testing_support {

struct ImGuiSession {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool platform = false;
  bool backend = false;
  ImGuiSession() = default;
  ImGuiSession(const ImGuiSession&) = delete;
  ImGuiSession& operator=(const ImGuiSession&) = delete;
  ~ImGuiSession() {
    if (backend) ImGui_ImplSDLRenderer3_Shutdown();
    if (platform) ImGui_ImplSDL3_Shutdown();
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

} // namespace testing_support
