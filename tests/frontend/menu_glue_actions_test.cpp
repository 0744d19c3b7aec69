// The menu's actions carried out by the front end: a slot saved and loaded
// through the menu brings the game back to the moment it was saved, failures
// keep the menu open with their message, the reset point, quit, the game's
// features written to the settings file, and the picture the menu freezes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend_running.h"
#include "menu_glue_fixture.h"
#include "runtime/game.h"

namespace {

using menu_test::RowOf;
using front_test::Running;
using port::Menu;

std::unique_ptr<Running> Start(const std::function<void(port::Port&)>& set = {}) {
  return std::make_unique<Running>(set, "movie_pads");
}

// Runs frames with pads that depend only on the frame's place in the run,
// and returns the state hash after each.
std::vector<uint64_t> RunOn(port::Port& port, int frames) {
  std::vector<uint64_t> hashes;
  for (int i = 0; i < frames; ++i) {
    port.pads[0].exchange(static_cast<uint16_t>(0x0400 << (i % 3)));
    port.RunFrame();
    hashes.push_back(port.StateHash());
  }
  return hashes;
}

// Opens the menu as the window does, walks to the row with pad presses and
// has the front end carry out what choosing it asks for.
void Choose(port::Port& port, uint32_t type, int nth = 0) {
  port.menu.Open(true);
  const int row = RowOf(port.menu.menu, type, nth);
  ASSERT_GE(row, 0);
  while (port.menu.menu.cursor != row)
    port.MenuAct(port.menu.Buttons(0x2000));
  port.MenuAct(port.menu.Buttons(0x0400));
}

void PickSlot(port::Port& port, int slot) {
  port.menu.Open(true);
  port.menu.menu.cursor = RowOf(port.menu.menu, recomp::kRowSlot);
  while (port.menu.menu.slot != slot)
    port.menu.Buttons(0x8000);
  port.menu.menu.open = false;
}

TEST(MenuGlueActions, ASlotSavedAndLoadedThroughTheMenuRunsOnFromItsSavePoint) {
  std::unique_ptr<Running> run = Start();
  port::Port& port = run->port;
  RunOn(port, 4);
  PickSlot(port, 4);
  Choose(port, recomp::kRowSaveState);
  EXPECT_FALSE(port.menu.menu.open) << port.menu.menu.message;
  EXPECT_TRUE(std::filesystem::exists(run->disc.folder.File("state4.bin")));
  const std::vector<uint64_t> fromSavePoint = RunOn(port, 6);

  RunOn(port, 3);
  Choose(port, recomp::kRowLoadState);
  EXPECT_FALSE(port.menu.menu.open) << port.menu.menu.message;
  EXPECT_EQ(RunOn(port, 6), fromSavePoint);
  EXPECT_EQ(port.menu.menu.slot, 4) << "the slot outlives the menu";
}

TEST(MenuGlueActions, FailedStateActionsKeepTheMenuOpenWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void(Running&)> prepare;
    uint32_t row;
    const char* message;
  };
  const Case cases[] = {
      {"an empty slot", [](Running&) {}, recomp::kRowLoadState, "There is no state in this slot."},
      {"a slot file that is no state",
       [](Running& r) { std::ofstream(r.disc.folder.File("state1.bin")) << "not a state"; }, recomp::kRowLoadState,
       "This state is from another version of the game program."},
      {"a slot that can't be written",
       [](Running& r) { std::filesystem::create_directory(r.disc.folder.File("state1.bin")); },
       recomp::kRowSaveState, "The state could not be written."},
      {"no reset point yet", [](Running&) {}, recomp::kRowCustom, "No reset point has been set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Running> run = Start();
    RunOn(run->port, 2);
    c.prepare(*run);
    const uint64_t before = run->port.StateHash();
    testing::internal::CaptureStderr();
    Choose(run->port, c.row, c.row == recomp::kRowCustom ? 1 : 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run->port.menu.menu.open);
    EXPECT_EQ(run->port.menu.menu.message, c.message);
    EXPECT_EQ(run->port.StateHash(), before) << "the game is as it was";
    // The next press of any button dismisses the message.
    run->port.menu.Buttons(0x0040);
    EXPECT_EQ(run->port.menu.menu.message, "");
  }
}

TEST(MenuGlueActions, TheResetPointIsSetAndReturnedToThroughTheMenu) {
  std::unique_ptr<Running> run = Start();
  port::Port& port = run->port;
  RunOn(port, 3);
  Choose(port, recomp::kRowCustom, 0); // "Set reset point"
  EXPECT_FALSE(port.menu.menu.open);
  EXPECT_FALSE(port.resetPoint.empty());
  const std::vector<uint64_t> fromResetPoint = RunOn(port, 5);

  RunOn(port, 2);
  Choose(port, recomp::kRowCustom, 1); // "Go to reset point"
  EXPECT_FALSE(port.menu.menu.open) << port.menu.menu.message;
  EXPECT_EQ(RunOn(port, 5), fromResetPoint);
}

TEST(MenuGlueActions, QuitSetsTheQuitFlagAndResumeOnlyCloses) {
  std::unique_ptr<Running> run = Start();
  Choose(run->port, recomp::kRowResume);
  EXPECT_FALSE(run->port.menu.menu.open);
  EXPECT_FALSE(run->port.quit);
  Choose(run->port, recomp::kRowQuit);
  EXPECT_FALSE(run->port.menu.menu.open);
  EXPECT_TRUE(run->port.quit);
}

TEST(MenuGlueActions, AFeatureSwitchedInTheMenuIsWrittenToTheSettingsFile) {
  vantor::Game& game = vantor::TheGame();
  game.features = {{"menu_wide", "Display", "Wide picture", "Shows more.", 0},
                   {"menu_filter", "Display", "Smooth picture", "Filters.", 0}};
  std::string settings;
  std::unique_ptr<Running> run = Start([&](port::Port& p) {
    settings = p.options.backup + ".settings.ini";
    p.options.settings = settings;
  });
  port::Port& port = run->port;
  ASSERT_FALSE(vantor::FeatureOn("menu_filter"));

  port.menu.Open(true);
  const int link = RowOf(port.menu.menu, recomp::kRowPageLink);
  ASSERT_GE(link, 0);
  while (port.menu.menu.cursor != link)
    port.menu.Buttons(0x2000);
  port.menu.Buttons(0x0800); // into the page
  ASSERT_EQ(port.menu.menu.page, "Display");
  port.menu.Buttons(0x2000); // the second feature
  EXPECT_EQ(port.menu.Buttons(0x0800), Menu::kNone);
  EXPECT_TRUE(vantor::FeatureOn("menu_filter"));
  EXPECT_TRUE(port.menu.menu.open) << "a switch is no action of the front end";

  const std::string text = front_test::ReadText(settings);
  EXPECT_NE(text.find("[features]"), std::string::npos) << text;
  EXPECT_NE(text.find("menu_filter=1"), std::string::npos) << text;
  EXPECT_NE(text.find("menu_wide=0"), std::string::npos) << text;

  // The choice survives a restart.
  vantor::LoadFeatures(settings, "");
  EXPECT_TRUE(vantor::FeatureOn("menu_filter"));
  EXPECT_FALSE(vantor::FeatureOn("menu_wide"));
  game.features.clear();
}

TEST(MenuGlueActions, TheMenusPictureIsACopyOfTheLastPicture) {
  Running run;
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;
  EXPECT_FALSE(run.port.MenuPicture(pixels, width, height)) << "no picture yet";

  run.Show(320, 224);
  ASSERT_TRUE(run.port.MenuPicture(pixels, width, height));
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 224u);
  EXPECT_EQ(pixels, run.port.picture);

  // A GPU renderer that can't read its output back gives no picture.
  run.port.gpu = std::make_unique<vantor::video::Gpu>();
  run.port.gpu->SetOutputSize(640, 448);
  EXPECT_FALSE(run.port.MenuPicture(pixels, width, height));
}

} // namespace
