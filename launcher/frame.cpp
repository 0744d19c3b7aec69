// One frame of the whole window: the sidebar and the current page.

#include "launcher/app.h"
#include "launcher/ui.h"

#include <SDL3/SDL_gamepad.h>

#include <algorithm>
#include <utility>

namespace {

constexpr float kSidebarWidth = 220;
constexpr float kPagePaddingX = 44;
constexpr float kPagePaddingY = 40;
constexpr float kContentWidth = 720;
constexpr float kStickScrollSpeed = 1100; // px per second at full deflection

} // namespace

// Results that arrived between frames are taken first, then the end of a game is noticed, then
// input is handled, and only then is anything drawn, so the page shows the outcome in the same
// frame.
void App::frame() {
  std::string picked;
  bool no_dialog = false;
  {
    // Swapping with empty values takes each result exactly once. The lock is released before the
    // results are acted on, since game_page takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(pending_mutex);
    picked.swap(pending_file);
    std::swap(no_dialog, dialog_failed);
  }
  if (!picked.empty())
    use_game_file(picked);
  if (no_dialog)
    open_browser();

  const bool running = busy();
  // True only on the first frame after the game ended, so the settings are read again once per
  // run.
  if (was_running && !running) {
    // The in-game menu may have changed features or bindings.
    settings.load();
    reveal_focus = interactive && SDL_HasGamepad();
  }
  was_running = running;

  navigation();

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // Position and size are set every frame, so the root window follows the viewport when it is
  // resized.
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::Begin("##root", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);

  const ui::Palette& p = ui::palette();
  const float sidebar_width = ui::px(kSidebarWidth);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The background goes into the draw list before the sidebar's contents, which therefore lie on
  // top of it.
  draw->AddRectFilled(viewport->Pos, viewport->Pos + ImVec2(sidebar_width, viewport->Size.y), p.sidebar);
  draw->AddRectFilled(viewport->Pos + ImVec2(sidebar_width - ui::px(1), 0),
                      viewport->Pos + ImVec2(sidebar_width, viewport->Size.y), p.separator);
  sidebar(viewport->Size.y);

  ImGui::SetCursorScreenPos(viewport->Pos + ImVec2(sidebar_width, 0));
  draw_page(viewport->Size.x - sidebar_width, viewport->Size.y);

  ImGui::End();
  // Asked at the end of the frame, so draw_page works with the answer of the frame before.
  popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

void App::draw_page(float width, float height) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ui::px(kPagePaddingX), ui::px(kPagePaddingY)));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ui::palette().bg);
  // The page window itself is no navigation target; its contents are.
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  // The page number is part of the ID, so each page has a child window of its own: page 1 is
  // window 101.
  ImGui::BeginChild(static_cast<ImGuiID>(100 + page), ImVec2(width, height),
                    ImGuiChildFlags_AlwaysUseWindowPadding);
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, false);

  // Down minus up gives one signed value: positive scrolls down, and opposite inputs cancel out.
  const float stick = ImGui::GetKeyData(ImGuiKey_GamepadRStickDown)->AnalogValue -
                      ImGui::GetKeyData(ImGuiKey_GamepadRStickUp)->AnalogValue;
  if (page_entered) {
    ImGui::SetScrollY(0);
    ui::focus_next_item();
    page_entered = false;
  }
  // page_scroll counts half window heights: 1 in a window 800 high moves the page 400 down.
  // Clearing it makes the request act once.
  if (page_scroll != 0) {
    const float scroll = ImGui::GetScrollY() + page_scroll * ImGui::GetWindowHeight() / 2;
    ImGui::SetScrollY(std::clamp(scroll, 0.0f, ImGui::GetScrollMaxY()));
    page_scroll = 0;
  }
  if (stick != 0 && !popup_open) {
    // Multiplying by the frame time keeps the speed independent of the frame rate: full deflection
    // at 60 frames per second moves about 18 px a frame at scale 1.
    const float scroll = ImGui::GetScrollY() + stick * ui::px(kStickScrollSpeed) * ImGui::GetIO().DeltaTime;
    ImGui::SetScrollY(std::clamp(scroll, 0.0f, ImGui::GetScrollMaxY()));
  }

  // At scale 1 a page 780 wide leaves 780 - 88 = 692 for content; from 808 on it stays at 720.
  const float content = std::min(ui::px(kContentWidth), width - 2 * ui::px(kPagePaddingX));
  switch (page) {
  case 0: game_page(content); break;
  case 1: features_page(content); break;
  default: controllers_page(content); break;
  }

  ui::gap(40);
  // The pops mirror the pushes: the inner flag was pushed inside the child window and has to go
  // before EndChild, the outer one after it.
  ImGui::PopItemFlag();
  ImGui::EndChild();
  ImGui::PopItemFlag();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
}
