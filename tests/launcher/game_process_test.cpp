// The game program as a child: starting it with its command line, its log,
// its exit status and failures, and the feature query, all against a small
// stand-in program.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "environment.h"
#include "files.h"
#include "launcher/app.h"
#include "launcher/game_process.h"
#include "settings/ini.h"
#include "stand_in_features.h"
#include "tools/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kStandIn = LAUNCHER_STAND_IN_GAME;

using launcher_test::Read;
using launcher_test::Write;

// Waits for the waiter thread to see the child end; false if it never does.
bool WaitEnded(const GameProcess& process) {
  // Polls every millisecond for at least 20 seconds in all. The return asks once more, so an end
  // during the last sleep still counts.
  for (int i = 0; i < 20000 && process.running(); ++i)
    usleep(1000);
  return !process.running();
}

// The lines "arg=..." the stand-in printed, in order.
std::vector<std::string> LoggedArguments(const std::string& log) {
  std::vector<std::string> args;
  size_t at = 0;
  // For "arg=run 1" and a line break at 0, end is 9 and the 5 characters from 4 on are taken. The
  // search goes on from the line's end, so "arg=" inside an argument isn't counted again.
  while ((at = log.find("arg=", at)) != std::string::npos) {
    const size_t end = log.find('\n', at);
    args.push_back(log.substr(at + 4, end - at - 4));
    at = end;
  }
  return args;
}

// Gives 0 when no id was logged. Callers must rule that out before kill, where 0 means the
// caller's whole process group.
pid_t LoggedPid(const std::string& log) {
  const size_t at = log.find("pid=");
  return at == std::string::npos ? 0 : static_cast<pid_t>(std::stoi(log.substr(at + 4)));
}

class ChildProcess : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test's body from running without a folder.
  void SetUp() override { ASSERT_FALSE(folder.path.empty()); }
  fs::path File(const char* name) const { return fs::path(folder.path) / name; }

  test_disc::TempFolder folder;
  launcher_test::ScopedEnvironment env;
};

TEST_F(ChildProcess, ReportsEachEndAndLogsOnlyTheLastRun) {
  struct Case {
    const char* exit_with;
    int code;
  };
  // Death by a signal leaves no exit status and is reported as -1, which must stay distinct from
  // the highest status, 255.
  const Case cases[] = {{"0", 0}, {"1", 1}, {"7", 7}, {"255", 255}, {"signal", -1}};
  // One object serves all runs, so each start also has to clear away the run before it.
  GameProcess process;
  EXPECT_FALSE(process.running());
  EXPECT_EQ(process.exit_code(), 0);
  const fs::path log = File("game.log");
  int run = 0;
  for (const Case& c : cases) {
    env.Set("STAND_IN_EXIT", c.exit_with);
    std::string error;
    // A different word for each run, so text left in the log by an earlier one would show up as an
    // extra argument.
    const std::string word = "run " + std::to_string(++run);
    ASSERT_TRUE(process.start(kStandIn, {word}, folder.path, error, log)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_TRUE(WaitEnded(process)) << c.exit_with;
    EXPECT_EQ(process.exit_code(), c.code) << c.exit_with;
    // Standard output and error of this run only, in the working directory.
    const std::string text = Read(log);
    EXPECT_EQ(LoggedArguments(text), std::vector<std::string>{word});
    // The folder's path may lead through a symbolic link, so it is resolved before it is compared
    // with the directory the child reports.
    EXPECT_NE(text.find("cwd=" + fs::canonical(folder.path).string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("to standard error\n"), std::string::npos) << text;
  }
}

TEST_F(ChildProcess, FailedStartsSayWhy) {
  // Written as an ordinary file, without permission to execute it.
  Write(File("not_a_program"), "plain text\n");
  struct Case {
    fs::path program;
    fs::path working_dir;
    const char* error;
  };
  // The numbers are errno values: 2 (ENOENT) for a missing program and also for a missing working
  // directory, 13 (EACCES) for a file that may not be executed.
  const Case cases[] = {
      {File("missing"), folder.path, "The game could not be started (2)."},
      {kStandIn, File("no_such_folder"), "The game could not be started (2)."},
      {File("not_a_program"), folder.path, "The game could not be started (13)."},
  };
  for (const Case& c : cases) {
    GameProcess process;
    std::string error;
    EXPECT_FALSE(process.start(c.program, {}, c.working_dir, error, {}));
    EXPECT_EQ(error, c.error) << c.program;
    EXPECT_FALSE(process.running());
    // The exit code stays 0 after a failed start, so only the return value and the error text tell
    // failure from success.
    EXPECT_EQ(process.exit_code(), 0);
  }
}

TEST_F(ChildProcess, OneChildAtATime) {
  const fs::path hold = File("hold");
  Write(hold, "");
  env.Set("STAND_IN_WAIT", hold.c_str());
  env.Set("STAND_IN_EXIT", "3");
  GameProcess process;
  std::string error;
  ASSERT_TRUE(process.start(kStandIn, {"first"}, folder.path, error, File("first.log")));
  EXPECT_TRUE(process.running());

  EXPECT_FALSE(process.start(kStandIn, {"second"}, folder.path, error, File("second.log")));
  EXPECT_EQ(error, "The game is already running.");
  // A refused start must not create or empty a log, since the running game may be writing to one.
  EXPECT_FALSE(fs::exists(File("second.log")));
  EXPECT_TRUE(process.running());

  fs::remove(hold);
  ASSERT_TRUE(WaitEnded(process));
  EXPECT_EQ(process.exit_code(), 3);
  // Ended: the next start joins the old waiter and runs again.
  error.clear();
  // A new status tells this run from the first, which ended with 3. STAND_IN_WAIT still names the
  // hold file, but that is gone, so the child ends by itself.
  env.Set("STAND_IN_EXIT", "0");
  ASSERT_TRUE(process.start(kStandIn, {"third"}, folder.path, error, File("third.log"))) << error;
  ASSERT_TRUE(WaitEnded(process));
  EXPECT_EQ(process.exit_code(), 0);
}

TEST_F(ChildProcess, TheGameOutlivesItsProcessObject) {
  const fs::path hold = File("hold");
  Write(hold, "");
  env.Set("STAND_IN_WAIT", hold.c_str());
  const fs::path log = File("game.log");
  std::shared_ptr<GameProcess::Status> status;
  {
    GameProcess process;
    std::string error;
    ASSERT_TRUE(process.start(kStandIn, {}, folder.path, error, log)) << error;
    // Taken while the object lives. The shared status outlasts it, so the end of the child can
    // still be seen after the object is destroyed.
    status = process.status;
    // The child has printed its id once the log holds its error line.
    for (int i = 0; i < 20000 && Read(log).find("to standard error") == std::string::npos; ++i)
      usleep(1000);
  }
  const pid_t pid = LoggedPid(Read(log));
  ASSERT_GT(pid, 0);
  // Signal 0 delivers nothing and only asks whether the process exists. An ended child that nobody
  // has waited for would pass too, hence the look at running as well.
  EXPECT_EQ(kill(pid, 0), 0) << "the game was stopped with the launcher";
  EXPECT_TRUE(status->running);
  fs::remove(hold);
  for (int i = 0; i < 20000 && status->running; ++i)
    usleep(1000);
  EXPECT_FALSE(status->running);
}

TEST_F(ChildProcess, CommandLineReachesTheGameUnchanged) {
  const fs::path player = File("it's a \"player\" $HOME folder");
  fs::create_directories(player);
  recomp::Ini launcher_ini(player / "launcher.ini");
  launcher_ini.set("game", "disc", "../Sky rend (Japan).cue");
  // high_resolution isn't stored, so its default, on, applies: the list below has --widescreen and
  // no software picture.
  launcher_ini.set("video", "widescreen", "1");
  launcher_ini.set("audio", "muted", "1");
  const std::vector<std::string> args = arguments_for(launcher_ini, player);
  GameProcess process;
  std::string error;
  ASSERT_TRUE(process.start(kStandIn, args, player, error, player / "game.log")) << error;
  ASSERT_TRUE(WaitEnded(process));
  // Shows that the child received the list unchanged; the comparison at the end shows that the
  // list itself is right.
  EXPECT_EQ(LoggedArguments(Read(player / "game.log")), args);
  const std::vector<std::string> expected = {
      "--disc",     "../Sky rend (Japan).cue",
      "--backup",   (player / "saves" / "backup.bin").string(),
      "--settings", (player / "settings.ini").string(),
      "--widescreen", "--mute"};
  EXPECT_EQ(args, expected);
}

TEST(Arguments, FromLauncherSettings) {
  struct Case {
    const char* stored;
    std::vector<std::string> tail; // after --settings
  };
  const Case cases[] = {
      {"", {}},
      {"[video]\nhigh_resolution=0\nwidescreen=1\n", {"--video", "software"}},
      {"[video]\nfullscreen=1\nwidescreen=1\n", {"--fullscreen", "--widescreen"}},
      // Only "1" mutes; the mute option comes last.
      {"[audio]\nmuted=yes\n", {}},
      {"[audio]\nmuted=1\n[video]\nhigh_resolution=0\n", {"--video", "software", "--mute"}},
  };
  test_disc::TempFolder folder;
  for (const Case& c : cases) {
    Write(folder.File("launcher.ini"), c.stored);
    recomp::Ini ini(folder.File("launcher.ini"));
    // A new Ini has to load the file before its values count. The file is rewritten for each case,
    // so nothing carries over.
    ini.load();
    std::vector<std::string> expected = {"--disc", "", "--backup", "F/saves/backup.bin", "--settings",
                                         "F/settings.ini"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(arguments_for(ini, "F"), expected) << c.stored;
  }
}

TEST(FeatureQuery, ReadsTheListOrNothing) {
  struct Case {
    const char* mode;
    bool full_list;
  };
  const Case cases[] = {
      {"", true},
      {"garbage", false},
      // Half a list and then no end: given up on and killed.
      {"hang", false},
      // The whole list but the program doesn't end.
      {"linger", false},
  };
  for (const Case& c : cases) {
    launcher_test::ScopedEnvironment env;
    env.Set("STAND_IN_MODE", c.mode);
    const std::vector<recomp::FeatureInfo> features = launcher::query_features(kStandIn, 300);
    if (c.full_list) {
      EXPECT_EQ(features, launcher_test::StandInFeatures()) << c.mode;
    } else {
      // Half a list is dropped whole, and even a complete one counts only if the program ends.
      EXPECT_TRUE(features.empty()) << c.mode;
    }
  }
  EXPECT_TRUE(launcher::query_features("/nonexistent/skyrend_app").empty());
}

TEST(FeatureQuery, WordsPassWithoutAShell) {
  // A shell would split, unquote, expand or run these words; each has to arrive as one unchanged
  // argument.
  const std::vector<std::string> words = {"a b", "\"quoted\"", "$HOME", "; echo no", "*"};
  const std::string text = GameProcess::output_of(kStandIn, words);
  EXPECT_EQ(LoggedArguments(text), words);
  // The launcher's own working directory; standard error isn't captured.
  EXPECT_NE(text.find("cwd=" + fs::current_path().string() + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("to standard error"), std::string::npos);
}

TEST(FeatureQuery, WorksFromAFolderWithAnAwkwardName) {
  test_disc::TempFolder folder;
  const fs::path odd = fs::path(folder.path) / "Sky \"rend\" it's $x";
  fs::create_directories(odd);
  // The copy keeps the file's permissions, so it can still be executed.
  fs::copy_file(kStandIn, odd / "skyrend_app");
  EXPECT_EQ(launcher::query_features(odd / "skyrend_app"), launcher_test::StandInFeatures());
}

TEST(FeatureQuery, NoGameProgramBesideTheLauncher) {
  test_disc::TempFolder folder;
  launcher_test::ScopedEnvironment env;
  env.Set("SKYREND_HOME", folder.path.c_str());
  // A game program lying beside the test would be found and make the checks below meaningless.
  ASSERT_FALSE(fs::exists(game_program_path()));
  App app(nullptr);
  // Nothing is called on app first: constructing it already runs the query and stores the error.
  EXPECT_EQ(app.features_error, "The game program wasn't found next to the launcher.");
  EXPECT_TRUE(app.features.empty());
}

TEST(Play, MakesTheFoldersSavesSettingsAndReportsAFailedStart) {
  test_disc::TempFolder folder;
  launcher_test::ScopedEnvironment env;
  // Neither "new" nor "player" exists yet, so play has to create the parent folders too.
  const fs::path player = fs::path(folder.path) / "new" / "player";
  env.Set("SKYREND_HOME", player.c_str());
  App app(nullptr);
  app.settings.set("features", "hud", "1");
  // The new failure must replace this text, not be added to it.
  app.launch_error = "an old failure";
  // No game program beside the test: the start fails and says so.
  app.play();
  EXPECT_EQ(app.launch_error, "The game could not be started (2).");
  EXPECT_FALSE(app.busy());
  EXPECT_TRUE(fs::is_directory(player / "saves"));
  EXPECT_TRUE(fs::is_directory(player / "logs"));
  // A second Ini reads the file from disk, so the value shows that play saved the settings and not
  // merely that app still holds them.
  recomp::Ini stored(player / "settings.ini");
  stored.load();
  EXPECT_EQ(stored.get("features", "hud"), "1");
}

} // namespace
