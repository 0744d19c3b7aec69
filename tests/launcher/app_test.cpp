// The App object over a player folder of its own: what the first start
// writes, the folders, the display toggles and the game file.

#include <gtest/gtest.h>
#include <SDL3/SDL_scancode.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "environment.h"
#include "files.h"
#include "launcher/app.h"
#include "settings/ini.h"
#include "tools/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using launcher_test::Read;
using launcher_test::Write;

// Opens the file anew with its own Ini, so a test sees what was really saved and not what an App
// still holds in memory.
std::string Stored(const fs::path& file, const char* section, const char* key) {
  recomp::Ini ini(file);
  ini.load();
  return ini.get(section, key);
}

// An unknown key ends in an exception that carries it, so a misspelt name fails the test instead
// of checking the wrong toggle.
const launcher::Toggle& ToggleNamed(const char* key) {
  for (const launcher::Toggle& t : launcher::describe().toggles)
    if (std::strcmp(t.key, key) == 0)
      return t;
  throw std::runtime_error(key);
}

// An App reads its folder while it is built, so SKYREND_HOME has to point at the temporary folder
// before a test body creates one. env is declared after folder and is therefore destroyed first,
// while the folder object still exists.
class PlayerFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body. Without it an empty path would
    // count as an unset SKYREND_HOME, and the App would work in SDL's preference folder.
    ASSERT_FALSE(folder.path.empty());
    env.Set("SKYREND_HOME", folder.path.c_str());
  }
  fs::path File(const char* name) const { return fs::path(folder.path) / name; }

  test_disc::TempFolder folder;
  launcher_test::ScopedEnvironment env;
};

// Three starts in a row, each App in a scope of its own so that it is gone before the files are
// read. The first stores the preset and the mark preset_chosen=1, and the mark keeps the later
// ones from choosing again.
TEST_F(PlayerFolder, FirstStartChoosesEnhancedOnce) {
  { App app(nullptr); }
  EXPECT_EQ(Stored(File("settings.ini"), "features", "preset"), "enhanced");
  EXPECT_EQ(Stored(File("launcher.ini"), "launcher", "preset_chosen"), "1");

  // Whole files are compared, so a second start that rewrote the same values in another layout
  // would fail too.
  const std::string settings = Read(File("settings.ini"));
  const std::string launcher_ini = Read(File("launcher.ini"));
  { App app(nullptr); }
  EXPECT_EQ(Read(File("settings.ini")), settings);
  EXPECT_EQ(Read(File("launcher.ini")), launcher_ini);

  // Later starts leave the preset to the player, even when none is stored.
  fs::remove(File("settings.ini"));
  { App app(nullptr); }
  // The mark is in launcher.ini, which is still there, so the missing preset doesn't make this a
  // first start again.
  EXPECT_FALSE(fs::exists(File("settings.ini")));
}

TEST_F(PlayerFolder, FirstStartKeepsAStoredPreset) {
  Write(File("settings.ini"), "# chosen in the game\n[features]\npreset=pure\n");
  { App app(nullptr); }
  // The player's comment line and the value pure both survive, yet the mark is set below, so the
  // choice counts as made.
  EXPECT_EQ(Read(File("settings.ini")), "# chosen in the game\n[features]\npreset=pure\n");
  EXPECT_EQ(Stored(File("launcher.ini"), "launcher", "preset_chosen"), "1");
}

TEST_F(PlayerFolder, ReadsBindingsAndFolders) {
  Write(File("settings.ini"), "[keyboard1]\nstart=Space\n");
  App app(nullptr);
  // Index 4 is Start and index 0 is Up. The file names Start alone, so Up shows that a key missing
  // from the section keeps its default.
  EXPECT_EQ(app.bindings.keys[0][4], SDL_SCANCODE_SPACE);
  EXPECT_EQ(app.bindings.keys[0][0], SDL_SCANCODE_UP);
  EXPECT_EQ(app.player_dir, fs::path(folder.path));
  EXPECT_EQ(app.base_dir, base_path());
  EXPECT_EQ(app.page_count(), 3);
  EXPECT_FALSE(app.busy());
  EXPECT_TRUE(app.game_file.empty());
  // With no game chosen the state is the same as for a refused file; the empty text is what tells
  // the two apart.
  EXPECT_EQ(app.verdict.state, launcher::kRefused);
  EXPECT_TRUE(app.verdict.text.empty());
}

// The refused path reaches the App's memory but not the file: game_file and the verdict follow the
// new choice, while launcher.ini keeps its old content. The names cover a line feed alone, a
// carriage return alone and both together.
TEST_F(PlayerFolder, APathWithALineBreakIsRefusedAndTheStoredDiscStays) {
  Write(File("disc.mds"), "");
  App app(nullptr);
  app.use_game_file(File("disc.mds").string());
  const std::string stored = Read(File("launcher.ini"));
  for (const char* name : {"line\nbreak.mds", "return\r.mds", "both\r\n.mds"}) {
    // The file is there and would pass the check.
    Write(File(name), "");
    app.use_game_file(File(name).string());
    EXPECT_EQ(app.game_file, File(name).string());
    EXPECT_EQ(app.verdict.state, launcher::kRefused);
    EXPECT_EQ(app.verdict.text, "This file's path has a line break in it, which can't be stored. Rename the file or "
                                "its folder and choose it again.");
    // Play would use what launcher.ini holds: still the disc before.
    EXPECT_EQ(Read(File("launcher.ini")), stored);
    // Element 1 of the game's arguments is the disc path, taken from launcher.ini and not from
    // app.game_file.
    EXPECT_EQ(arguments_for(app.launcher_ini, folder.path).at(1), File("disc.mds").string());
  }
}

TEST_F(PlayerFolder, UnwritableFolderIsNoError) {
  // Under a plain file no folder can be made: every save fails unnoticed.
  Write(File("plain"), "");
  env.Set("SKYREND_HOME", File("plain/player").c_str());
  App app(nullptr);
  app.use_game_file("disc.cue");
  EXPECT_EQ(app.game_file, "disc.cue");
  EXPECT_EQ(app.verdict.text, "The file can't be opened.");
  app.set_toggle(ToggleNamed("widescreen"), true);
  // The value lives on in memory although the save failed, so the switch still answers to the
  // player during this run.
  EXPECT_TRUE(app.toggle_on(ToggleNamed("widescreen")));
}

TEST_F(PlayerFolder, GameFileIsStoredAsGivenAndChecked) {
  Write(File("disc.mds"), "");
  {
    // This App has to be gone before the one below is built, so that the second one learns the
    // path from launcher.ini alone.
    App app(nullptr);
    // A refused file is stored all the same.
    app.use_game_file("no/such.cue");
    EXPECT_EQ(app.game_file, "no/such.cue");
    EXPECT_EQ(app.verdict.state, launcher::kRefused);
    // The relative path is stored as typed, not turned into an absolute one.
    EXPECT_EQ(Stored(File("launcher.ini"), "game", "disc"), "no/such.cue");
    app.use_game_file(File("disc.mds").string());
    EXPECT_EQ(app.verdict.state, launcher::kAccepted);
  }
  // The next start checks the stored file again.
  App app(nullptr);
  EXPECT_EQ(app.game_file, File("disc.mds").string());
  EXPECT_EQ(app.verdict.state, launcher::kAccepted);
}

TEST_F(PlayerFolder, TogglesFromStoredValues) {
  struct Case {
    const char* stored; // launcher.ini's video section
    bool high_resolution, widescreen;
  };
  // The first row gives the defaults: high resolution on, widescreen off. In the third row the
  // words false and yes switch nothing, so both toggles fall back to those defaults.
  const Case cases[] = {
      {"", true, false},
      {"high_resolution=0\n", false, false},
      {"high_resolution=false\nwidescreen=yes\n", true, false},
      {"widescreen=1\n", true, true},
      // Widescreen needs high resolution.
      {"widescreen=1\nhigh_resolution=0\n", false, false},
  };
  for (const Case& c : cases) {
    // preset_chosen=1 marks the first start as done, so the App doesn't go through the preset
    // choice here.
    Write(File("launcher.ini"), std::string("[launcher]\npreset_chosen=1\n[video]\n") + c.stored);
    App app(nullptr);
    EXPECT_EQ(app.toggle_on(ToggleNamed("high_resolution")), c.high_resolution) << c.stored;
    EXPECT_EQ(app.toggle_on(ToggleNamed("widescreen")), c.widescreen) << c.stored;
    // Read it as an implication: where widescreen is expected on, toggle_state has to say so as
    // well. Rows with widescreen off pass without a look at toggle_state, as the last one has
    // widescreen=1 stored while toggle_on gives false.
    EXPECT_TRUE(toggle_state(app.launcher_ini, ToggleNamed("widescreen")) || !c.widescreen);
  }
}

// The tie works in both directions: widescreen on writes high resolution on, and high resolution
// off writes widescreen off. The values are read back from the file after each switch.
TEST_F(PlayerFolder, SwitchingATogglePullsItsRequirementAlong) {
  App app(nullptr);
  const fs::path ini = File("launcher.ini");
  app.set_toggle(ToggleNamed("widescreen"), true);
  EXPECT_EQ(Stored(ini, "video", "widescreen"), "1");
  EXPECT_EQ(Stored(ini, "video", "high_resolution"), "1");
  EXPECT_TRUE(app.toggle_on(ToggleNamed("widescreen")));

  app.set_toggle(ToggleNamed("high_resolution"), false);
  EXPECT_EQ(Stored(ini, "video", "high_resolution"), "0");
  EXPECT_EQ(Stored(ini, "video", "widescreen"), "0");

  // Switching widescreen off leaves what it requires alone.
  app.set_toggle(ToggleNamed("widescreen"), true);
  // The line before raised both values from 0 to 1; this one takes back widescreen alone.
  app.set_toggle(ToggleNamed("widescreen"), false);
  EXPECT_EQ(Stored(ini, "video", "widescreen"), "0");
  EXPECT_EQ(Stored(ini, "video", "high_resolution"), "1");

  app.set_toggle(ToggleNamed("fullscreen"), true);
  EXPECT_EQ(Stored(ini, "video", "fullscreen"), "1");
  EXPECT_EQ(Stored(ini, "video", "high_resolution"), "1");
}

TEST(Folders, PlayerFolderFromTheEnvironment) {
  test_disc::TempFolder data;
  launcher_test::ScopedEnvironment env;
  // On Linux SDL puts its preference folder under XDG_DATA_HOME, so the folder that SDL creates
  // below lands in the temporary one.
  env.Set("XDG_DATA_HOME", data.path.c_str());
  env.Set("SKYREND_HOME", "relative/home");
  EXPECT_EQ(player_folder(), fs::path("relative/home"));
  // Empty counts as unset: SDL's preference folder, which SDL creates.
  env.Set("SKYREND_HOME", "");
  // The empty last part adds a trailing separator. Paths compare part by part, so without it the
  // result would not be equal.
  EXPECT_EQ(player_folder(), fs::path(data.path) / "Skyrend" / "");
  EXPECT_TRUE(fs::is_directory(fs::path(data.path) / "Skyrend"));
  env.Set("SKYREND_HOME", nullptr);
  EXPECT_EQ(player_folder(), fs::path(data.path) / "Skyrend" / "");
}

TEST(Folders, LauncherFolderIsTheProgramsFolder) {
  // equivalent asks whether both paths name the same folder on disk, so a trailing separator or a
  // link in the path makes no difference.
  EXPECT_TRUE(fs::equivalent(base_path(), fs::read_symlink("/proc/self/exe").parent_path()));
}

TEST(Folders, GameProgramBesideTheLauncher) {
  const fs::path app_name = base_path() / "skyrend_app";
  // symlink_status doesn't follow links, so a dangling link counts as a leftover too. Stopping
  // here also keeps the remove below from deleting something this test didn't make.
  ASSERT_FALSE(fs::exists(fs::symlink_status(app_name))) << "leftover " << app_name;
  EXPECT_EQ(game_program_path(), base_path() / "skyrend");
  // Whatever stands under the name counts, even a folder.
  fs::create_directory(app_name);
  // The answer is kept and the folder removed before the comparison; left behind, it would trip
  // the check above on the next run.
  const fs::path found = game_program_path();
  fs::remove(app_name);
  EXPECT_EQ(found, app_name);
}

// The full-screen default comes from the environment at the Description's
// first use, so each case runs in a fresh child process.
constexpr char kFullScreenChild[] = "FullScreenDefault.DISABLED_Child";

// The DISABLED_ prefix keeps this out of ordinary runs. FromTheEnvironmentUnlessStored starts it
// and has to set LAUNCHER_TEST_FULLSCREEN, because strcmp gets getenv's result directly.
TEST(FullScreenDefault, DISABLED_Child) {
  test_disc::TempFolder folder;
  launcher_test::ScopedEnvironment env;
  env.Set("SKYREND_HOME", folder.path.c_str());
  const bool expected = std::strcmp(std::getenv("LAUNCHER_TEST_FULLSCREEN"), "1") == 0;
  App app(nullptr);
  const launcher::Toggle& fullscreen = ToggleNamed("fullscreen");
  // Nothing is stored yet, so this is the default from the environment. The two switches after it
  // show that a stored value wins, whichever way the default went.
  EXPECT_EQ(app.toggle_on(fullscreen), expected);
  app.set_toggle(fullscreen, false);
  EXPECT_FALSE(app.toggle_on(fullscreen));
  app.set_toggle(fullscreen, true);
  EXPECT_TRUE(app.toggle_on(fullscreen));
}

TEST(FullScreenDefault, FromTheEnvironmentUnlessStored) {
  struct Case {
    const char* name;
    const char* value;
    bool on;
  };
  // Values have to match exactly, upper and lower case included: 11 and true don't count for
  // SteamDeck, nor GameScope for gamescope.
  const Case cases[] = {
      {"SteamDeck", "1", true},          {"SteamDeck", "11", false},
      {"SteamDeck", "true", false},      {"XDG_CURRENT_DESKTOP", "gamescope", true},
      {"XDG_CURRENT_DESKTOP", "GameScope", false}, {"SteamGamepadUI", "1", true},
  };
  for (const Case& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The machine that runs the tests may have these set; cleared, they leave the case's own
      // variable as the one that decides.
      unsetenv("SteamDeck");
      unsetenv("XDG_CURRENT_DESKTOP");
      unsetenv("SteamGamepadUI");
      setenv(c.name, c.value, 1);
      setenv("LAUNCHER_TEST_FULLSCREEN", c.on ? "1" : "0", 1);
      const std::string filter = std::string("--gtest_filter=") + kFullScreenChild;
      // Runs this same test program again with a single test selected. The filter goes by name, so
      // kFullScreenChild has to stay equal to the child test's full name, and the last flag is
      // needed because that test is disabled.
      execl("/proc/self/exe", "launcher_fullscreen_child", filter.c_str(), "--gtest_also_run_disabled_tests",
            static_cast<char*>(nullptr));
      // Reached when execl fails. 127 makes the parent's check fail, and _exit leaves out the exit
      // handlers and stream buffers that fork copied from the parent.
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A test program returns 0 when its tests pass. A child killed by a signal fails at WIFEXITED,
    // before its exit status would be looked at.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << "=" << c.value;
  }
}

} // namespace
