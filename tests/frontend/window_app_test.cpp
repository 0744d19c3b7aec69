// The game program in its window, run as the player runs it: scripted keys
// through VANTOR_WINDOW_KEYS, the window log on standard error, and the end
// by QUIT or the frame limit with status 0.

#include <gtest/gtest.h>

#include <regex>
#include <tuple>

#include "frontend_fixture.h"
#include "window_fixture.h"

namespace {

using front_test::AppResult;
using front_test::PatternDisc;
using front_test::RunApp;
using WindowApp = window_test::WindowSuite;

AppResult RunWindowed(PatternDisc& disc, const std::string& keys, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"--disc", disc.paths.iso, "--backup", disc.folder.File("saves/backup.bin"),
                                   "--video", "software", "--scale", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunApp(disc.folder.path, args,
                {"VANTOR_WINDOW_HIDDEN=1", "VANTOR_WINDOW_LOG=1", "VANTOR_WINDOW_KEYS=" + keys, "SDL_AUDIO_DRIVER=dummy"});
}

// The window log's lines as (pass, frame, state text).
struct LogLine {
  uint64_t pass;
  uint64_t frame;
  std::string state;
};

std::vector<LogLine> WindowLog(const std::string& err) {
  std::vector<LogLine> lines;
  const std::regex line(R"(window: pass (\d+) frame (\d+) at \d+ ms: (.*))");
  for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it)
    lines.push_back({std::stoull((*it)[1]), std::stoull((*it)[2]), (*it)[3]});
  return lines;
}

TEST_F(WindowApp, RunsFramesAndEndsAtQuit) {
  PatternDisc disc;
  const AppResult run = RunWindowed(disc, "3:F4,6:F4,8:MINUS,10:QUIT", {"--unthrottled"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::tuple<uint64_t, uint64_t, std::string>> got;
  for (const LogLine& line : WindowLog(run.err))
    got.emplace_back(line.pass, line.frame, line.state);
  // A pass logs before it handles its events: what a key of pass N does
  // shows from pass N + 1 on. F4 in pass 3 stops the game before that
  // pass's frame.
  const std::vector<std::tuple<uint64_t, uint64_t, std::string>> expected = {
      {1, 0, "running speed 100 slot 1 note \"\""},
      {4, 2, "stopped speed 100 slot 1 note \"PAUSED  F8: A FRAME ON  F4: GO ON\""},
      {7, 3, "running speed 100 slot 1 note \"\""},
      {9, 5, "running speed 50 slot 1 note \"SPEED 50%\""},
  };
  EXPECT_EQ(got, expected) << run.err;
}

TEST_F(WindowApp, EndsAtTheFrameLimit) {
  PatternDisc disc;
  const AppResult run = RunWindowed(disc, "", {"--unthrottled", "--frames", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<LogLine> log = WindowLog(run.err);
  ASSERT_EQ(log.size(), 1u) << run.err;
  EXPECT_EQ(log[0].pass, 1u);
}

TEST_F(WindowApp, SdlThatCannotStartEndsWithStatusOne) {
  PatternDisc disc;
  const AppResult run = RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--video", "software"},
                               {"VANTOR_WINDOW_HIDDEN=1", "SDL_AUDIO_DRIVER=nonexistent",
                                "SKYREND_HOME=" + disc.folder.File("player")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("SDL_Init: "), std::string::npos) << run.err;
}

TEST_F(WindowApp, ThrottledRunEndsAtQuitToo) {
  PatternDisc disc;
  const AppResult run = RunWindowed(disc, "4:QUIT");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(WindowLog(run.err).size(), 1u) << run.err;
}

} // namespace
