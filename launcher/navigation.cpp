// Moving the focus between the sidebar and the page, switching pages with
// the shoulder buttons, and the sidebar itself. Dear ImGui's navigation
// stays inside one window; these rules carry the focus across.

#include "launcher/app.h"
#include "launcher/ui.h"

namespace {

constexpr float kSidebarEntryWidth = 180;
constexpr float kEntryTop = 100;
constexpr float kEntryStep = 38;

bool AnyGamepadKeyDown() {
  for (int key = ImGuiKey_GamepadStart; key <= ImGuiKey_GamepadRStickDown; ++key)
    if (ImGui::IsKeyDown(static_cast<ImGuiKey>(key)))
      return true;
  return false;
}

// Keyboard arrow, D-pad or left stick, repeating while held.
bool Pressed(ImGuiKey arrow, ImGuiKey dpad, ImGuiKey stick) {
  return ImGui::IsKeyPressed(arrow, true) || ImGui::IsKeyPressed(dpad, true) || ImGui::IsKeyPressed(stick, true);
}

} // namespace

void App::navigation() {
  const ImGuiID focused = GImGui->NavId;

  if (AnyGamepadKeyDown()) {
    // Held buttons and sticks keep repeating while the loop would sleep.
    ui::request_frames(2);
  } else if (capture_action < 0 && release_wait) {
    release_wait = false;
    ui::show_focus();
  }

  if (reveal_focus && focused != 0) {
    ui::show_focus();
    reveal_focus = false;
    first_focus_id = first_focus_open ? focused : 0;
    first_focus_open = false;
  }

  // What the previous frame asked for.
  page_entered = enter_page && sidebar_focused;
  const bool return_to_sidebar = back_nav_id != 0 && back_nav_id == focused && !sidebar_focused;
  // Up or Down inside a page didn't move the focus: nothing further that
  // way takes it, so the page scrolls on and what lies beyond the last
  // focusable item (a disabled Play, a card's help) comes into view.
  page_scroll = edge_nav_id != 0 && edge_nav_id == focused && !sidebar_focused ? edge_step : 0;
  back_nav_id = 0;
  enter_page = false;
  edge_nav_id = 0;

  if (capture_action >= 0 || release_wait || busy() || popup_open) {
    page_entered = false;
    page_scroll = 0;
    return;
  }

  const bool left = Pressed(ImGuiKey_LeftArrow, ImGuiKey_GamepadDpadLeft, ImGuiKey_GamepadLStickLeft);
  const bool right = Pressed(ImGuiKey_RightArrow, ImGuiKey_GamepadDpadRight, ImGuiKey_GamepadLStickRight);
  const bool up = Pressed(ImGuiKey_UpArrow, ImGuiKey_GamepadDpadUp, ImGuiKey_GamepadLStickUp);
  const bool down = Pressed(ImGuiKey_DownArrow, ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadLStickDown);
  // While the focus doesn't show (a fresh launcher, or after the mouse was
  // used) the first direction only shows where it is: Dear ImGui would show
  // it and move it on in one go.
  const bool shown = ui::focus_shown();
  if (!shown && (left || right || up || down)) {
    ImGui::NavMoveRequestCancel();
    ui::show_focus();
  }
  if (sidebar_focused && shown && right) {
    enter_page = true;
    ui::request_frames(3);
  }
  if (return_to_sidebar)
    focus_sidebar = true;
  // If Left doesn't move the focus within the page by the next frame, the
  // focus stands at the page's left edge and goes back to the sidebar.
  if (shown && left) {
    back_nav_id = focused;
    ui::request_frames(3);
  }
  if (shown && !sidebar_focused && up != down) {
    edge_nav_id = focused;
    edge_step = down ? 1 : -1;
    ui::request_frames(3);
  }

  const bool next = ImGui::IsKeyPressed(ImGuiKey_GamepadR1, false);
  const bool previous = ImGui::IsKeyPressed(ImGuiKey_GamepadL1, false);
  if (next != previous) {
    page = std::clamp(page + (next ? 1 : -1), 0, page_count() - 1);
    focus_sidebar = true;
  }
  if (ImGui::IsKeyPressed(ImGuiKey_Escape, false) || ImGui::IsKeyPressed(ImGuiKey_GamepadFaceRight, false))
    focus_sidebar = true;
}

void App::sidebar(float height) {
  const ui::Palette& p = ui::palette();
  const ImVec2 origin = ImGui::GetMainViewport()->Pos;
  auto at = [&](float x, float y) { ImGui::SetCursorScreenPos(ImVec2(origin.x + x, origin.y + y)); };
  const ImGuiID focused = GImGui->NavId;

  at(ui::px(24), ui::px(28));
  ui::text("Skyrend", ui::semibold, 17, p.text);
  at(ui::px(24), ui::px(50));
  ui::text(about->subtitle, ui::regular, 12.5f, p.text_secondary);

  // The indicator glides towards the current page.
  const float a = ui::animate(ImHashStr("nav-indicator"), static_cast<float>(page), 18);
  const ImVec2 indicator(origin.x + ui::px(20), origin.y + ui::px(kEntryTop) + a * ui::px(kEntryStep));
  ImGui::GetWindowDrawList()->AddRectFilled(
      indicator, indicator + ImVec2(ui::px(kSidebarEntryWidth), ui::px(36)), p.control_hover, ui::px(10));

  const char* labels[] = {"Game", about->features_title, "Controllers"};
  bool any_focused = false;
  for (int i = 0; i < 3; ++i) {
    ImGui::PushID(i);
    at(ui::px(20), ui::px(kEntryTop) + i * ui::px(kEntryStep));
    const bool selected = i == page;
    // While the focus is inside the page only the current page's entry
    // takes part in navigation.
    if (ui::nav_item(labels[i], selected, kSidebarEntryWidth, sidebar_focused || selected))
      page = i;
    const ImGuiID id = ImGui::GetItemID();
    if (id == focused && focused != 0) {
      any_focused = true;
      // The focus has just moved here from another entry: follow it.
      if (sidebar_focused && sidebar_nav_id != focused && ui::focus_shown())
        page = i;
    }
    if (focus_sidebar && i == page) {
      ui::focus_item();
      focus_sidebar = false;
    }
    ImGui::PopID();
  }
  sidebar_focused = any_focused;
  sidebar_nav_id = focused;

  at(ui::px(24), height - ui::px(36));
  ui::text("Plays from your own disc image.", ui::regular, 11.5f, p.text_faint, ui::px(180));
}
