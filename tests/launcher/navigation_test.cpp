// Keyboard and gamepad navigation over whole App frames: pages switched by
// the shoulder buttons, the focus carried between the sidebar and the page,
// and nothing moving while a capture or a popup holds the launcher.

#include "app_session.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using launcher_test::AppSession;
using Keys = std::vector<ImGuiKey>;

TEST(Navigation, ShoulderButtonsSwitchPagesWithoutWrapping) {
  struct Case {
    std::vector<Keys> presses;
    int page;
  };
  const Case cases[] = {
      {{}, 0},
      {{{ImGuiKey_GamepadR1}}, 1},
      {{{ImGuiKey_GamepadR1}, {ImGuiKey_GamepadR1}}, 2},
      {{{ImGuiKey_GamepadR1}, {ImGuiKey_GamepadR1}, {ImGuiKey_GamepadR1}}, 2},
      {{{ImGuiKey_GamepadL1}}, 0},
      {{{ImGuiKey_GamepadR1}, {ImGuiKey_GamepadR1}, {ImGuiKey_GamepadL1}}, 1},
      // Both at once do nothing.
      {{{ImGuiKey_GamepadR1, ImGuiKey_GamepadL1}}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    AppSession s;
    s.Frames(2);
    for (const Keys& keys : cases[i].presses)
      s.Press(keys);
    EXPECT_EQ(s.app->page, cases[i].page) << "case " << i;
  }
}

TEST(Navigation, NothingMovesWhileTheLauncherIsHeld) {
  struct Case {
    const char* what;
    void (*hold)(App&);
  };
  const Case cases[] = {
      {"capture", [](App& app) { app.capture_action = 0; }},
      {"release wait", [](App& app) { app.release_wait = true; }},
  };
  for (const Case& c : cases) {
    AppSession s;
    s.Frames(2);
    c.hold(*s.app);
    // A button stays held so the release wait can't end.
    ImGui::GetIO().AddKeyEvent(ImGuiKey_GamepadFaceDown, true);
    s.Press(ImGuiKey_GamepadR1);
    s.Press(ImGuiKey_Escape);
    EXPECT_EQ(s.app->page, 0) << c.what;
    EXPECT_FALSE(s.app->focus_sidebar) << c.what;
  }
}

TEST(Navigation, ReleaseWaitEndsWhenEveryButtonIsUp) {
  AppSession s;
  s.Frames(2);
  s.app->release_wait = true;
  ImGui::GetIO().AddKeyEvent(ImGuiKey_GamepadFaceDown, true);
  s.Frames(2);
  EXPECT_TRUE(s.app->release_wait);
  ImGui::GetIO().AddKeyEvent(ImGuiKey_GamepadFaceDown, false);
  s.Frames(2);
  EXPECT_FALSE(s.app->release_wait);
  EXPECT_TRUE(ui::focus_shown());
}

TEST(Navigation, SidebarEntriesFollowTheFocusAndRightEntersThePage) {
  AppSession s;
  s.Frames(2);
  // Escape gives the focus to the current page's entry.
  s.Press(ImGuiKey_Escape);
  EXPECT_TRUE(s.app->sidebar_focused);
  const ImGuiID game_entry = s.Focused();
  EXPECT_NE(game_entry, 0u);

  // Down moves the focus to the next entry, and the page goes with it.
  s.Press(ImGuiKey_GamepadDpadDown);
  EXPECT_EQ(s.app->page, 1);
  EXPECT_TRUE(s.app->sidebar_focused);
  s.Press(ImGuiKey_DownArrow);
  EXPECT_EQ(s.app->page, 2);
  s.Press(ImGuiKey_UpArrow);
  EXPECT_EQ(s.app->page, 1);

  // Right: the page's first item takes the focus, the page stays.
  s.Press(ImGuiKey_RightArrow);
  EXPECT_EQ(s.app->page, 1);
  EXPECT_FALSE(s.app->sidebar_focused);
  const ImGuiID in_page = s.Focused();
  EXPECT_NE(in_page, 0u);
  ASSERT_NE(GImGui->NavWindow, nullptr);
  EXPECT_NE(GImGui->NavWindow->Name, std::string("##root"));

  // Left from the page's leftmost item: back to the sidebar entry.
  s.Press(ImGuiKey_GamepadDpadLeft);
  s.Frames(2);
  EXPECT_TRUE(s.app->sidebar_focused);
  EXPECT_EQ(s.app->page, 1);
}

TEST(Navigation, AGamepadAtStartShowsTheFocusAtTheFirstItem) {
  AppSession s;
  s.app->reveal_focus = true;
  s.Frames(2);
  // Dear ImGui focuses the first item once navigation starts.
  s.Press(ImGuiKey_GamepadDpadDown);
  EXPECT_FALSE(s.app->reveal_focus);
  EXPECT_TRUE(ui::focus_shown());
  EXPECT_FALSE(s.app->first_focus_open);
}

TEST(Navigation, TheFirstDirectionOnlyTakesTheFocus) {
  // The focus doesn't show on a fresh launcher: the first press of any
  // direction shows it on the first item, the current page's entry, without
  // also moving it on.
  for (ImGuiKey key : {ImGuiKey_DownArrow, ImGuiKey_GamepadDpadDown, ImGuiKey_GamepadLStickDown, ImGuiKey_UpArrow,
                       ImGuiKey_RightArrow, ImGuiKey_GamepadDpadLeft}) {
    AppSession s;
    s.Frames(2);
    ASSERT_FALSE(ui::focus_shown());
    s.Press(key);
    s.Frames(1);
    EXPECT_EQ(s.app->page, 0) << ImGui::GetKeyName(key);
    EXPECT_TRUE(s.app->sidebar_focused) << ImGui::GetKeyName(key);
    EXPECT_TRUE(ui::focus_shown()) << ImGui::GetKeyName(key);
    // The next press moves.
    s.Press(ImGuiKey_DownArrow);
    EXPECT_EQ(s.app->page, 1) << ImGui::GetKeyName(key);
  }
}

TEST(Navigation, EveryPartOfAPageCanBeReached) {
  // At the smallest window with no disc yet: the last item that takes the
  // focus is Muted, and the disabled Play and its message lie below it.
  AppSession s;
  ImGui::GetIO().DisplaySize = ImVec2(800, 540);
  s.Frames(2);
  s.EnterPage();
  ImGuiWindow* page = GImGui->NavWindow;
  ASSERT_NE(page, nullptr);
  ASSERT_GT(page->ScrollMax.y, 0);
  for (int i = 0; i < 10; ++i)
    s.Press(ImGuiKey_DownArrow);
  EXPECT_EQ(page->Scroll.y, page->ScrollMax.y);
  const ImGuiID last = s.Focused();
  // Up comes back through the items and then to the page's top.
  for (int i = 0; i < 10; ++i)
    s.Press(ImGuiKey_GamepadDpadUp);
  EXPECT_EQ(page->Scroll.y, 0);
  EXPECT_NE(s.Focused(), last);
  EXPECT_FALSE(s.app->sidebar_focused);

  // The mouse wheel scrolls the page too.
  ImGui::GetIO().AddMousePosEvent(500, 300);
  ImGui::GetIO().AddMouseWheelEvent(0, -3);
  s.Frames(2);
  EXPECT_GT(page->Scroll.y, 0);
}

TEST(Navigation, TheGameEndingReloadsTheSharedSettings) {
  AppSession s;
  s.Frames(1);
  // The in-game menu changed the file while the game ran.
  recomp::Ini outside(s.File("settings.ini"));
  outside.load();
  outside.set("features", "preset", "pure");
  outside.save();
  s.app->was_running = true;
  s.Frames(1);
  EXPECT_EQ(s.app->settings.get("features", "preset"), "pure");
  EXPECT_FALSE(s.app->was_running);
}

} // namespace
