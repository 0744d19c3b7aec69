// The menu script of the game program (--menu F:KEYS[:PNG]) run headless:
// the menu drawn over the picture of frame F as the front end draws it in
// process, actions chosen by the keys carried out, quitting ending the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend_fixture.h"
#include "frontend_running.h"
#include "support/png_chunks.h"

namespace {

using front_test::AppResult;
using front_test::PatternDisc;
using front_test::RunApp;

AppResult RunHeadless(PatternDisc& disc, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--disc", disc.paths.iso, "--backup", disc.folder.File("backup.bin"), "--headless"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunApp(disc.folder.path, args);
}

TEST(MenuGlueScript, TheMenuIsDrawnOverThePictureOfItsFrame) {
  PatternDisc disc;
  const std::string png = disc.folder.File("menu.png");
  const AppResult run = RunHeadless(disc, {"--frames", "4", "--menu", "2:dd:" + png});
  ASSERT_EQ(run.status, 0) << run.err;
  testing_support::PngPicture shot;
  ASSERT_TRUE(testing_support::ReadPngPicture(png, shot));

  // The same in process: the picture after two frames, the menu opened as
  // the window opens it, two presses down, drawn over it.
  front_test::Running same;
  same.port.RunFrame();
  same.port.RunFrame();
  std::vector<uint32_t> expected = same.port.picture;
  ASSERT_EQ(shot.width, same.port.pictureWidth);
  ASSERT_EQ(shot.height, same.port.pictureHeight);
  port::Menu menu;
  menu.Open(true);
  menu.Buttons(0x2000);
  menu.Buttons(0x2000);
  EXPECT_EQ(menu.menu.cursor, 2);
  menu.menu.Draw(expected.data(), static_cast<int32_t>(shot.width), static_cast<int32_t>(shot.height));
  for (uint32_t& p : expected)
    p &= 0x00FFFFFF;
  EXPECT_EQ(shot.pixels, expected);
}

TEST(MenuGlueScript, KeysThatChooseAnActionCarryItOutAndCloseTheMenu) {
  PatternDisc disc;
  const std::string png = disc.folder.File("never.png");
  // Start on the first row saves into slot 1 beside the backup image.
  const AppResult run = RunHeadless(disc, {"--frames", "3", "--menu", "1:s:" + png});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(disc.folder.File("state1.bin")));
  EXPECT_FALSE(std::filesystem::exists(png)) << "the menu was closed by the save";
}

TEST(MenuGlueScript, QuitEndsTheRunAfterItsFrame) {
  PatternDisc disc;
  const std::string log = disc.folder.File("hashes.txt");
  // Up twice from the first row: round to resume, then quit.
  const AppResult run = RunHeadless(disc, {"--frames", "50", "--menu", "2:uus", "--hash-log", log});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = front_test::ReadText(log);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

} // namespace
