// The Game and Features pages driven as a player would, by keyboard
// navigation over whole frames: every switch lands in its settings file.

#include "app_session.h"

#include <gtest/gtest.h>

#include "files.h"
#include "settings/ini.h"
#include "stand_in_features.h"

namespace {

using launcher_test::AppSession;

std::string Stored(const std::string& file, const char* section, const char* key) {
  recomp::Ini ini(file);
  ini.load();
  return ini.get(section, key);
}

// Focus on the page's first item, then down n rows, then activate.
void ActivateRow(AppSession& s, int downs) {
  s.EnterPage();
  for (int i = 0; i < downs; ++i)
    s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_Space);
}

TEST(GamePage, EachSwitchIsStoredAtOnce) {
  struct Case {
    int downs; // rows below "Choose…"
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {1, "video", "fullscreen", "1"},
      {2, "video", "high_resolution", "0"},
      {3, "video", "widescreen", "1"},
      {4, "audio", "muted", "1"},
  };
  for (const Case& c : cases) {
    AppSession s;
    s.Frames(2);
    ActivateRow(s, c.downs);
    EXPECT_EQ(Stored(s.File("launcher.ini"), c.section, c.key), c.value) << c.key;
  }
}

TEST(GamePage, WidescreenPullsHighResolutionAlongAndShowsOffWithoutIt) {
  AppSession s([](const std::string& folder) {
    launcher_test::Write(folder + "/launcher.ini", "[launcher]\npreset_chosen=1\n[video]\nhigh_resolution=0\nwidescreen=1\n");
  });
  s.Frames(2);
  // Widescreen shows off: switching it turns it on, with high resolution.
  ActivateRow(s, 3);
  EXPECT_EQ(Stored(s.File("launcher.ini"), "video", "widescreen"), "1");
  EXPECT_EQ(Stored(s.File("launcher.ini"), "video", "high_resolution"), "1");
  // Muting twice comes back to "0".
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_Space);
  s.Press(ImGuiKey_Space);
  EXPECT_EQ(Stored(s.File("launcher.ini"), "audio", "muted"), "0");
}

TEST(GamePage, PlayCantBeReachedWithoutTheGameProgram) {
  AppSession s;
  s.app->use_game_file(s.File("disc.mds"));
  launcher_test::Write(s.File("disc.mds"), "");
  s.Frames(2);
  // Below Muted there is only the disabled Play button.
  ActivateRow(s, 6);
  EXPECT_EQ(Stored(s.File("launcher.ini"), "audio", "muted"), "1");
  EXPECT_FALSE(s.app->busy());
  EXPECT_TRUE(s.app->launch_error.empty());
}

class FeaturesPage : public ::testing::Test {
protected:
  void SetUp() override {
    // No game program beside the tests: the list comes from the stand-in.
    s.app->features = launcher_test::StandInFeatures();
    s.app->features_error.clear();
    s.app->page = 1;
    s.Frames(2);
  }
  std::string Stored(const char* key) const { return ::Stored(s.File("settings.ini"), "features", key); }
  AppSession s;
};

TEST_F(FeaturesPage, ATogglePutsThePresetOnCustom) {
  // First start: preset enhanced, so "smooth" (an enhanced feature) is on.
  ASSERT_EQ(Stored("preset"), "enhanced");
  ActivateRow(s, 1);
  EXPECT_EQ(Stored("preset"), "custom");
  EXPECT_EQ(Stored("smooth"), "0");
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_Space);
  EXPECT_EQ(Stored("hud"), "1");
}

TEST_F(FeaturesPage, ThePresetDropdownChoosesAPreset) {
  s.EnterPage();
  s.Press(ImGuiKey_Space); // opens the list on the current preset, Enhanced
  EXPECT_TRUE(s.app->popup_open);
  s.Press(ImGuiKey_UpArrow);
  s.Press(ImGuiKey_Space);
  EXPECT_EQ(Stored("preset"), "pure");
  EXPECT_FALSE(s.app->popup_open);
}

TEST_F(FeaturesPage, AChoiceFeatureTakesTheChosenIndex) {
  ActivateRow(s, 3); // opens the speed list
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_Space);
  EXPECT_EQ(Stored("speed"), "2");
  EXPECT_EQ(Stored("preset"), "custom");
}

TEST_F(FeaturesPage, AnErrorHidesTheFeatures) {
  s.app->features_error = "The game program wasn't found next to the launcher.";
  // Only the preset dropdown is left: Down finds nothing to switch.
  ActivateRow(s, 2);
  s.Press(ImGuiKey_Escape);
  EXPECT_EQ(Stored("smooth"), "");
  EXPECT_EQ(Stored("hud"), "");
}

} // namespace
