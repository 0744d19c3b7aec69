// skyrend-launcher: the window with its single frame loop on the UI thread,
// the unattended press-script and screenshot runs, and the window-less
// --play path.

// The kit's header first: it asks Dear ImGui for its vector operators.
#include "launcher/ui.h"

#include <SDL3/SDL.h>

#include <memory>

#include "imgui_impl_sdl3.h"
#include "imgui_impl_sdlrenderer3.h"
#include "launcher/app.h"
#include "launcher/command_line.h"
#include "launcher/frame_script.h"
#include "launcher/play.h"
#include "launcher/screenshot.h"

namespace {

constexpr int kMinWidth = 800;
constexpr int kMinHeight = 540;
constexpr Sint32 kIdleWaitMs = 250;
constexpr Uint32 kMinimisedDelayMs = 50;

// Any theme but dark, an unknown one included, picks the light palette. The style holds copies of
// the colours, so ui::apply_style has to follow.
void PickPalette() { ui::set_dark(SDL_GetSystemTheme() == SDL_SYSTEM_THEME_DARK); }

// The error text is read before SDL_Quit, and a simple message box works even when SDL_Init has
// failed.
int Fail() {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Skyrend", SDL_GetError(), nullptr);
  SDL_Quit();
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  SDL_SetAppMetadata("Skyrend", "0.1", "net.skyrend.launcher");
  const launcher::CommandLine line = launcher::parse_command_line(argc, argv);

  if (line.play) {
    const int code = launcher::play_directly();
    SDL_Quit();
    return code;
  }

  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD))
    return Fail();
  // SDL reports 0 on failure. The scale turns logical sizes into window sizes: at 1.5 the minimum
  // of 800 x 540 becomes 1200 x 810.
  float scale = SDL_GetDisplayContentScale(SDL_GetPrimaryDisplay());
  if (scale <= 0)
    scale = 1;
  SDL_Window* window =
      SDL_CreateWindow("Skyrend", static_cast<int>(line.width * scale), static_cast<int>(line.height * scale),
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
  if (window == nullptr)
    return Fail();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    return Fail();
  }
  SDL_SetWindowMinimumSize(window, static_cast<int>(kMinWidth * scale), static_cast<int>(kMinHeight * scale));
  SDL_SetRenderVSync(renderer, 1);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  // Escape and the gamepad's cancel button go back to the sidebar instead.
  io.ConfigNavEscapeClearFocusItem = false;
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Neither Ctrl+Tab nor holding the gamepad's menu button switches windows.
  GImGui->ConfigNavWindowingWithGamepad = false;
  GImGui->ConfigNavWindowingKeyNext = 0;
  GImGui->ConfigNavWindowingKeyPrev = 0;

  ui::load_fonts();
  ImGui_ImplSDL3_InitForSDLRenderer(window, renderer);
  ImGui_ImplSDLRenderer3_Init(renderer);
  ImGui_ImplSDL3_SetGamepadMode(ImGui_ImplSDL3_GamepadMode_AutoAll);
  PickPalette();
  ui::apply_style(SDL_GetWindowDisplayScale(window));

  // Destroyed after SDL has shut down; a running game is left running.
  auto app = std::make_unique<App>(window);
  if (line.screenshot_prefix.empty()) {
    SDL_ShowWindow(window);
    app->set_interactive();
  }

  launcher::Presser presser{window, nullptr};
  if (launcher::script_needs_gamepad(line.press_script)) {
    // The window may be hidden or unfocused, and SDL drops gamepad events in the background
    // without this hint.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    presser.pad = launcher::attach_test_gamepad();
  }
  launcher::FrameScript script;
  script.screenshot_prefix = line.screenshot_prefix;
  script.script = line.press_script;
  script.press_mode = line.press_mode;
  auto press = [&presser](char c, bool down) { presser.set(c, down); };

  Uint64 previous = SDL_GetTicksNS();
  bool keep_running = true;
  while (keep_running) {
    auto handle = [&](const SDL_Event& event) {
      // The app sees events first, and one it consumes never reaches Dear ImGui. The checks below
      // still run for it, so closing works regardless.
      if (!app->consume(event))
        ImGui_ImplSDL3_ProcessEvent(&event);
      if (event.type == SDL_EVENT_QUIT || event.type == SDL_EVENT_WINDOW_CLOSE_REQUESTED)
        keep_running = false;
      if (event.type == SDL_EVENT_SYSTEM_THEME_CHANGED) {
        PickPalette();
        ui::apply_style(ui::scale());
      }
      ui::request_frames(3);
    };
    // A wait that times out falls through and draws a frame, so changes that send no event show
    // within about 250 ms. Screenshot runs skip the wait.
    SDL_Event event;
    // Idle: sleep until something happens, or four times a second.
    if (line.screenshot_prefix.empty() && !ui::animating() && !app->busy() &&
        SDL_WaitEventTimeout(&event, kIdleWaitMs))
      handle(event);
    while (SDL_PollEvent(&event))
      handle(event);

    // Nothing is presented while minimised, so vsync can't pace the loop and the delay does.
    // Skipping leaves previous unchanged; the long step that follows is capped in ui::begin_frame.
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) {
      SDL_Delay(kMinimisedDelayMs);
      continue;
    }

    // Decided before NewFrame, which reads these flags: with navigation off, key and button
    // presses don't also move the focus. The other flags stay as they are.
    const bool hold_navigation = app->capture_action >= 0 || app->release_wait || app->busy();
    const ImGuiConfigFlags nav = ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    io.ConfigFlags = hold_navigation ? (io.ConfigFlags & ~nav) : (io.ConfigFlags | nav);

    const Uint64 now = SDL_GetTicksNS();
    // Comes before the widgets run, since ui::animate uses the step set here. Both backends must
    // then pass their state to Dear ImGui before its own NewFrame.
    ui::begin_frame(static_cast<float>((now - previous) / 1e9));
    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();

    script.before_frame(*app, press);
    app->frame();
    ImGui::Render();

    // Draw data is in window coordinates; on a high-density display the framebuffer has more
    // pixels, and this scale maps one to the other.
    SDL_SetRenderScale(renderer, io.DisplayFramebufferScale.x, io.DisplayFramebufferScale.y);
    const ImVec4 bg = ImGui::ColorConvertU32ToFloat4(ui::palette().bg);
    SDL_SetRenderDrawColorFloat(renderer, bg.x, bg.y, bg.z, 1);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer);

    // Pixels have to be read before SDL_RenderPresent, after which the back buffer's content is
    // undefined.
    const std::string shot = script.after_frame(app->busy());
    if (!shot.empty()) {
      launcher::save_screenshot(renderer, shot); // a failed read writes nothing; the run goes on
      if (!script.after_shot(app->page_count()))
        keep_running = false;
    }
    SDL_RenderPresent(renderer);
    previous = now;
  }

  // The renderer backend frees its textures through the SDL renderer and keeps its state in the
  // Dear ImGui context, so both must still exist here.
  ImGui_ImplSDLRenderer3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  app.reset();
  return 0;
}
