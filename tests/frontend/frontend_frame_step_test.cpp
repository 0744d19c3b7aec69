// The frame step on a started front end: the pad words that replay, random
// input and recording leave, the frame counter, the game's after-frame hook
// and the hash log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/frontend_sdl.h"
#include "frontend_running.h"
#include "runtime/game.h"

namespace {

using front_test::Running;

TEST(FrontendFrameStep, ReplayOverridesThePadsOnlyAtItsFrames) {
  Running run;
  run.port.options.movie = "in-memory"; // the entries are filled here, not read from a file
  run.port.replay.entries = {{1, {0x0800, 0x0000}}, {3, {0x0000, 0x1000}}};
  std::vector<std::pair<uint16_t, uint16_t>> seen;
  for (int i = 0; i < 5; ++i) {
    run.port.pads[0].exchange(0x0400 + i); // live input before each frame
    run.port.RunFrame();
    seen.push_back(run.Pads());
  }
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {0x0400, 0}, {0x0800, 0}, {0x0402, 0}, {0x0000, 0x1000}, {0x0404, 0x1000}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(run.port.frame, 5u);
}

TEST(FrontendFrameStep, RecordingKeepsFrameZeroAndThenOnlyChanges) {
  // The recording is written at shut-down, into the test's own folder.
  Running run([](port::Port& p) { p.options.record = p.options.backup + ".movie"; });
  const uint16_t live[6] = {0, 0, 0x0800, 0x0800, 0, 0};
  for (uint16_t pad : live) {
    run.port.pads[1].exchange(pad);
    run.port.RunFrame();
  }
  const std::map<uint64_t, std::pair<uint16_t, uint16_t>> expected = {
      {0, {0, 0}}, {2, {0, 0x0800}}, {4, {0, 0}}};
  EXPECT_EQ(run.port.recording.entries, expected);
}

TEST(FrontendFrameStep, RandomInputActsEverySixthFrameFromItsStart) {
  struct Case {
    uint64_t seed;
    uint64_t from;
    std::vector<uint64_t> changedAt; // frames (before the step) at which the pads were written
  };
  const Case cases[] = {
      {7, 0, {0, 6, 12}},
      {7, 5, {6, 12}},
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    Running run([&](port::Port& p) {
      p.options.autoSeed = c.seed;
      p.options.autoFrom = c.from;
    });
    std::vector<uint64_t> changedAt;
    for (uint64_t frame = 0; frame < 14; ++frame) {
      // Pads of 0xFFFF that random input never makes: both bits 0-2 set.
      run.port.pads[0].exchange(0xFFFF);
      run.port.pads[1].exchange(0xFFFF);
      run.port.RunFrame();
      if (run.Pads() != std::pair<uint16_t, uint16_t>{0xFFFF, 0xFFFF}) {
        changedAt.push_back(frame);
        EXPECT_EQ(run.port.pads[0].load() & 7, 0);
        EXPECT_EQ(run.port.pads[1].load() & 7, 0);
      }
    }
    EXPECT_EQ(changedAt, c.changedAt);
  }
}

TEST(FrontendFrameStep, RandomInputFollowsItsSeed) {
  // The same seed gives the same pads; another seed gives others.
  auto pads = [](uint64_t seed) {
    Running run([&](port::Port& p) { p.options.autoSeed = seed; });
    std::vector<std::pair<uint16_t, uint16_t>> seen;
    for (int i = 0; i < 60; ++i) {
      run.port.RunFrame();
      seen.push_back(run.Pads());
    }
    return seen;
  };
  EXPECT_EQ(pads(3), pads(3));
  EXPECT_NE(pads(3), pads(4));
}

int g_afterFrames = 0;

TEST(FrontendFrameStep, TheGameHookRunsOncePerFrameAndTheHashLogCountsFrames) {
  Running run([](port::Port& p) { p.options.hashLog = p.options.backup + ".hashes"; });
  vantor::TheGame().afterFrame = [] { ++g_afterFrames; };
  g_afterFrames = 0;
  for (int i = 0; i < 3; ++i)
    run.port.RunFrame();
  vantor::TheGame().afterFrame = nullptr;
  EXPECT_EQ(g_afterFrames, 3);
  std::fflush(run.port.hashLog);
  const std::string log = front_test::ReadText(run.port.options.hashLog);
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  EXPECT_EQ(log.rfind("1 ", 0), 0u);
  EXPECT_NE(log.find("\n2 "), std::string::npos);
  EXPECT_NE(log.find("\n3 "), std::string::npos);
}

TEST(FrontendFrameStep, FailingStateListsAndResetTestsSayWhyAndGoOn) {
  Running run([](port::Port& p) {
    p.options.stateLoad = "1:a.bin,,nocolon,2:b.bin";
    p.options.stateSave = "1:" + p.options.backup + "/no/such/folder/c.bin";
    p.resetTest = "5:2"; // going to the reset point before it is set
  });
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i)
    run.port.RunFrame();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.port.frame, 3u);
  // Frame 1: a load and a save; frame 2: a load and the reset point.
  auto count = [&](const std::string& line) {
    size_t n = 0;
    for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("state: There is no state in this slot.\n"), 2u) << err;
  EXPECT_EQ(count("state: The state could not be written.\n"), 1u) << err;
  EXPECT_EQ(count("reset point: No reset point has been set.\n"), 1u) << err;
}

} // namespace
