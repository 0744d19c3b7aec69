// skyrend-launcher as a program: the screenshot and press-script runs in a
// hidden window, and --play, which starts the stored game without one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "environment.h"
#include "files.h"
#include "launcher/game_process.h"
#include "tools/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kLauncher = LAUNCHER_PROGRAM;
const fs::path kStandIn = LAUNCHER_STAND_IN_GAME;

// Runs the program to its end; its exit code, or -1000 when it can't start
// or never ends.
int RunToEnd(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder) {
  GameProcess process;
  std::string error;
  if (!process.start(program, args, folder, error, folder / "run.log"))
    return -1000;
  for (int i = 0; i < 50000 && process.running(); ++i)
    usleep(1000);
  return process.running() ? -1000 : process.exit_code();
}

// Width and height from a PNG file's header; 0 x 0 when it isn't one.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& file) {
  const std::string bytes = launcher_test::Read(file);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  auto big32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
      v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  return {big32(16), big32(20)};
}

class WindowRun : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display; run the suite through scripts/test";
    env.Set("SKYREND_HOME", (fs::path(folder.path) / "player").c_str());
  }
  fs::path File(const char* name) const { return fs::path(folder.path) / name; }

  test_disc::TempFolder folder;
  launcher_test::ScopedEnvironment env;
};

TEST_F(WindowRun, ScreenshotsOfEveryPageThenItEnds) {
  const std::string prefix = (File("out") / "shot").string();
  fs::create_directories(File("out"));
  ASSERT_EQ(RunToEnd(kLauncher, {"--size", "1024x700", "--screenshot", prefix}, folder.path), 0)
      << launcher_test::Read(File("run.log"));
  // The test display has a content scale of 1.
  std::vector<std::string> pictures;
  for (const char* name : {"shot0.png", "shot1.png", "shot2.png"}) {
    EXPECT_EQ(PngSize(File("out") / name), (std::pair<uint32_t, uint32_t>{1024, 700})) << name;
    pictures.push_back(launcher_test::Read(File("out") / name));
  }
  EXPECT_FALSE(fs::exists(File("out") / "shot3.png"));
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  // The first start stored its choices.
  EXPECT_TRUE(fs::exists(File("player") / "launcher.ini"));
}

TEST_F(WindowRun, APressScriptEndsInOnePicture) {
  const std::string prefix = File("pressed").string();
  // Shoulder buttons of the virtual gamepad, then a page by its digit.
  ASSERT_EQ(RunToEnd(kLauncher, {"--press", "]]0d", "--screenshot", prefix}, folder.path), 0)
      << launcher_test::Read(File("run.log"));
  EXPECT_EQ(PngSize(File("pressed.png")), (std::pair<uint32_t, uint32_t>{980, 660}));
  EXPECT_FALSE(fs::exists(File("pressed0.png")));
}

TEST_F(WindowRun, WithoutASystemDialogTheBrowserShowsJapaneseNames) {
  // A desktop with neither a portal nor zenity; Choose… pressed from the
  // keyboard falls back to the built-in browser, which lists the home
  // folder: one disc image named in Japanese.
  env.Set("SDL_FILE_DIALOG_DRIVER", "unavailable");
  env.Set("HOME", File("home").c_str());
  fs::create_directories(File("home"));
  // The same characters in two orders: drawn as glyphs, the pictures
  // differ; drawn as the font's missing-glyph mark, or not drawn at all
  // because the browser never opened, they are the same.
  const char* const names[] = {"スカイレンド 天空.cue", "ドンレイカス 空天.cue"};
  std::string pictures[2];
  for (int i = 0; i < 2; ++i) {
    if (i > 0)
      fs::rename(File("home") / names[i - 1], File("home") / names[i]);
    else
      launcher_test::Write(File("home") / names[i], "");
    const std::string prefix = File("browser").string() + std::to_string(i);
    // Down shows the focus, Right enters the page at Choose…, Return presses it.
    ASSERT_EQ(RunToEnd(kLauncher, {"--press", "dre", "--screenshot", prefix}, folder.path), 0)
        << launcher_test::Read(File("run.log"));
    pictures[i] = launcher_test::Read(prefix + ".png");
    ASSERT_FALSE(pictures[i].empty());
  }
  EXPECT_TRUE(pictures[0] != pictures[1]); // (not EXPECT_NE: no PNG bytes in the log)
}

// --play: a copy of the launcher with the stand-in as its game program.
class PlayRun : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(Bin());
    fs::copy_file(kLauncher, Bin() / "skyrend-launcher");
    fs::copy_file(kStandIn, Bin() / "skyrend_app");
    env.Set("SKYREND_HOME", Player().c_str());
    // No display: a message box fails at once instead of waiting for a click.
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    fs::create_directories(Player());
  }
  fs::path Bin() const { return fs::path(folder.path) / "bin"; }
  fs::path Player() const { return fs::path(folder.path) / "player home"; }
  int Play() { return RunToEnd(Bin() / "skyrend-launcher", {"--size", "1x1", "--play"}, folder.path); }

  test_disc::TempFolder folder;
  launcher_test::ScopedEnvironment env;
};

TEST_F(PlayRun, EndsWithTheGamesStatus) {
  launcher_test::Write(Player() / "disc.mds", "");
  launcher_test::Write(Player() / "launcher.ini", "[game]\ndisc=" + (Player() / "disc.mds").string() + "\n");
  struct Case {
    const char* exit_with;
    int status;
  };
  const Case cases[] = {{"0", 0}, {"5", 5}, {"signal", 255}};
  for (const Case& c : cases) {
    env.Set("STAND_IN_EXIT", c.exit_with);
    EXPECT_EQ(Play(), c.status) << c.exit_with;
  }
  // Started in the player folder with its log and folders, the same
  // command line as the Play button's.
  const std::string log = launcher_test::Read(Player() / "logs" / "game.log");
  EXPECT_NE(log.find("arg=--disc\narg=" + (Player() / "disc.mds").string() + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("cwd=" + fs::canonical(Player()).string() + "\n"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_directory(Player() / "saves"));
  // settings.ini isn't touched on this path.
  EXPECT_FALSE(fs::exists(Player() / "settings.ini"));
}

TEST_F(PlayRun, RefusesWhatIsNotSetUp) {
  // Nothing stored, then a file that isn't a disc image.
  EXPECT_EQ(Play(), 1);
  launcher_test::Write(Player() / "launcher.ini", "[game]\ndisc=" + (Player() / "notes.txt").string() + "\n");
  launcher_test::Write(Player() / "notes.txt", "");
  EXPECT_EQ(Play(), 1);
  EXPECT_FALSE(fs::exists(Player() / "logs" / "game.log"));
}

TEST_F(PlayRun, AGameProgramThatCantStart) {
  fs::remove(Bin() / "skyrend_app");
  launcher_test::Write(Player() / "disc.mds", "");
  launcher_test::Write(Player() / "launcher.ini", "[game]\ndisc=" + (Player() / "disc.mds").string() + "\n");
  EXPECT_EQ(Play(), 1);
}

} // namespace
