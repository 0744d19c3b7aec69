// The game program as the launcher and the scripts run it: headless on a
// test disc for a number of frames, with its exit status, its RAM dump and
// the debugging aids that the environment switches on.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "frontend_fixture.h"

namespace {

using front_test::AppResult;
using front_test::BigEndianAt;
using front_test::PatternDisc;
using front_test::ReadText;
using front_test::RunApp;

TEST(FrontendApp, HeadlessRunBootsTheDiscAndDumpsItsWork) {
  PatternDisc disc;
  for (const std::string& image : {disc.paths.iso, disc.paths.cue, disc.paths.raw}) {
    SCOPED_TRACE(image);
    const std::string prefix = disc.folder.File("run_");
    const AppResult run = RunApp(disc.folder.path, {"--disc", image, "--headless", "--frames", "4", "--dump-ram",
                                                    prefix, "--stats", "--backup", disc.folder.File("s/backup.bin")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string high = ReadText(prefix + "high.bin");
    const std::string low = ReadText(prefix + "low.bin");
    ASSERT_EQ(high.size(), 1u << 20);
    ASSERT_EQ(low.size(), 1u << 20);
    for (uint32_t i = 0; i < 64; ++i)
      ASSERT_EQ(BigEndianAt(high, front_test::kPatternAddress + 4 * i), 0x5A5A0000u + i) << i;
    EXPECT_EQ(BigEndianAt(low, front_test::kLowMarkAddress), 0xC0DEF00Du);
    EXPECT_GT(BigEndianAt(high, front_test::kCounterAddress), 0u);

    // The master stands in the program's loop.
    const size_t master = run.err.find("master PC=");
    ASSERT_NE(master, std::string::npos) << run.err;
    const uint32_t pc = std::stoul(run.err.substr(master + 10, 8), nullptr, 16);
    EXPECT_GE(pc, disc.program.Symbol("loop"));
    EXPECT_LT(pc, disc.program.Symbol("loop_end"));
    EXPECT_NE(run.err.find("hardware: SMPC commands:"), std::string::npos);
    EXPECT_LT(run.err.find("hardware: "), master);
  }
}

TEST(FrontendApp, MoreFramesRunTheProgramLonger) {
  PatternDisc disc;
  auto counter = [&](const std::string& frames) {
    const std::string prefix = disc.folder.File("f" + frames + "_");
    const AppResult run = RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--headless", "--frames", frames,
                                                    "--dump-ram", prefix});
    EXPECT_EQ(run.status, 0) << run.err;
    return BigEndianAt(ReadText(prefix + "high.bin"), front_test::kCounterAddress);
  };
  const uint32_t two = counter("2");
  const uint32_t six = counter("6");
  EXPECT_GT(six, two);
  EXPECT_EQ(counter("2"), two) << "the same run twice gives the same machine";
}

TEST(FrontendApp, ExitStatusesAndMessages) {
  PatternDisc disc;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errStart;
  };
  const std::string missing = disc.folder.File("missing.cue");
  const Case cases[] = {
      {{"--headless"}, 2, "Usage: "},
      {{"--disc"}, 2, "Usage: "},
      {{"--disc", missing, "--headless"}, 1, "Cannot read '" + missing + "' as a Saturn disc image\n"},
      {{"--list-features", "--frobnicate"}, 0, ""},
      {{"--disc", disc.paths.iso, "--headless", "--movie", missing}, 1, "Cannot read the movie '" + missing + "'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const AppResult run = RunApp(disc.folder.path, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(FrontendApp, GpuChoiceFallsBackToSoftwareWhenNoGpuRendererStarts) {
  PatternDisc disc;
  const AppResult run = RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--headless", "--frames", "1", "--video", "gpu"},
                               {"SDL_VIDEO_DRIVER=dummy"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("No GPU renderer ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("): drawing in software\n"), std::string::npos) << run.err;
}

TEST(FrontendApp, WithoutHeadlessTheWindowIsTried) {
  PatternDisc disc;
  // Without --backup a windowed run keeps its saves in the player's folder.
  const std::string home = disc.folder.File("player");
  const AppResult run = RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--frames", "3", "--unthrottled"},
                               {"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy", "VANTOR_WINDOW_LOG=1",
                                "SKYREND_HOME=" + home});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("window: pass 1 frame 0 at "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("backup: the saves are kept in '" + home + "/saves/backup.bin'\n"), std::string::npos)
      << run.err;
}

TEST(FrontendApp, PeekAndRamTraceFollowTheEnvironment) {
  PatternDisc disc;
  const std::string trace = disc.folder.File("trace.bin");
  const std::string every = disc.folder.File("every.bin");
  AppResult run = RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--headless", "--frames", "5"},
                         {"VANTOR_PEEK=06010000,06010004", "VANTOR_RAM_TRACE=" + trace + ":1:2"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Frame 0 shows the words before the program ran, a later frame the pattern.
  EXPECT_NE(run.err.find("peek      0: 00000000 00000000\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(": 5A5A0000 5A5A0001\n"), std::string::npos) << run.err;
  // Frames 1, 3 and 5 of five.
  const std::string traced = ReadText(trace);
  ASSERT_EQ(traced.size(), 3u << 20);
  EXPECT_EQ(BigEndianAt(traced, (2u << 20) + front_test::kPatternAddress), 0x5A5A0000u);

  // Peek text that stops being hexadecimal ends the list there.
  run = RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--headless", "--frames", "2"},
               {"VANTOR_PEEK=06010000,zz,06010004"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("peek      0: 00000000\n"), std::string::npos) << run.err;

  // An interval of 0 traces every frame.
  run = RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--headless", "--frames", "3"},
               {"VANTOR_RAM_TRACE=" + every + ":0:0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadText(every).size(), 3u << 20);
}

// SIGINT and SIGTERM end a headless run the way its frame limit does: the
// recorded movie is written, the hash log ends with a whole line, and the
// temporary backup image goes; the status is that of a normal end.
TEST(FrontendApp, AStopSignalShutsAHeadlessRunDownInOrder) {
  PatternDisc disc;
  for (const int stop : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(stop));
    test_disc::TempFolder temporary;
    const std::string log = disc.folder.File("hash.log");
    const std::string movie = disc.folder.File("movie.txt");
    std::remove(movie.c_str());
    std::remove(log.c_str());
    const std::string errPath = disc.folder.File("stop.err");
    const pid_t child = fork();
    if (child == 0) {
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      setenv("TMPDIR", temporary.path.c_str(), 1);
      const std::string program = SKYREND_APP;
      execl(program.c_str(), program.c_str(), "--disc", disc.paths.iso.c_str(), "--headless", "--hash-log",
            log.c_str(), "--record", movie.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // A test that fails half way leaves no run behind.
    struct Reaper {
      pid_t pid;
      ~Reaper() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
          kill(pid, SIGKILL);
          waitpid(pid, nullptr, 0);
        }
      }
    } reaper{child};
    // Until the hash log shows frames (its buffer has filled once), so that
    // the signal comes in the middle of the run.
    for (int i = 0; i < 3000 && ReadText(log).empty(); ++i)
      usleep(10000);
    ASSERT_FALSE(ReadText(log).empty()) << ReadText(errPath);
    ASSERT_EQ(kill(child, stop), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    reaper.pid = 0;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(errPath);

    const std::string hashes = ReadText(log);
    ASSERT_FALSE(hashes.empty());
    EXPECT_EQ(hashes.back(), '\n');
    uint64_t lines = 0;
    for (size_t at = 0; at < hashes.size(); at = hashes.find('\n', at) + 1) {
      unsigned long long frame = 0, hash = 0;
      char end = 0;
      ASSERT_EQ(std::sscanf(hashes.c_str() + at, "%llu %16llx%c", &frame, &hash, &end), 3) << at;
      EXPECT_EQ(end, '\n');
      EXPECT_EQ(frame, ++lines);
    }
    EXPECT_EQ(ReadText(movie).rfind("# vantor input movie: frame pad1 pad2 (pressed bits, hex)\n0 0000 0000\n", 0),
              0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temporary.path), {}), 0)
        << "the temporary backup image stays behind";
  }
}

// A settings file that is none (here the endless /dev/zero) is read as empty
// at once, said in a line, and the game starts with its defaults.
TEST(FrontendApp, ASettingsFileThatIsNoneReadsAsEmpty) {
  PatternDisc disc;
  const AppResult run =
      RunApp(disc.folder.path, {"--disc", disc.paths.iso, "--headless", "--frames", "2", "--settings", "/dev/zero"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("settings: cannot read '/dev/zero': it is a device, not a regular file\n"),
            std::string::npos)
      << run.err;
}

} // namespace
