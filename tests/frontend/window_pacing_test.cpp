// The window loop's arithmetic: the frame period per speed, the schedule
// that catches up short delays and starts over after long ones, and the
// scripted test steps read from their text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/window.h"

namespace {

TEST(WindowPacing, FramePeriodPerSpeed) {
  struct Case {
    int speed;
    uint64_t period;
  };
  const Case cases[] = {{100, 16715112}, {50, 33430225}, {25, 66860450}};
  for (const Case& c : cases)
    EXPECT_EQ(port::FramePeriod(c.speed), c.period) << c.speed;
}

TEST(WindowPacing, WaitsCatchesUpOrStartsOver) {
  constexpr uint64_t kPeriod = 16715112;
  struct Case {
    const char* what;
    uint64_t next;
    uint64_t now;
    uint64_t expectedNext;
    uint64_t expectedWait;
  };
  const Case cases[] = {
      {"on time: wait the rest of the frame", 1000000000, 1000000000, 1000000000 + kPeriod, kPeriod},
      {"part of the frame gone", 1000000000, 1010000000, 1000000000 + kPeriod, kPeriod - 10000000},
      {"exactly due: no wait", 1000000000, 1000000000 + kPeriod, 1000000000 + kPeriod, 0},
      {"behind by 100 ms: caught up later", 1000000000, 1000000000 + kPeriod + 100000000, 1000000000 + kPeriod, 0},
      {"behind by more: starts over at now", 1000000000, 1000000000 + kPeriod + 100000001,
       1000000000 + kPeriod + 100000001, 0},
  };
  for (const Case& c : cases) {
    const port::PaceStep step = port::PaceFrame(c.next, kPeriod, c.now);
    EXPECT_EQ(step.next, c.expectedNext) << c.what;
    EXPECT_EQ(step.wait, c.expectedWait) << c.what;
  }
}

TEST(WindowPacing, ShortDelayIsCaughtUpWithoutABurstAfterALongOne) {
  // Passes that each take no time after a stall: how many run before the
  // loop waits again.
  constexpr uint64_t kPeriod = 16715112;
  auto passesWithoutWait = [&](uint64_t stall) {
    uint64_t next = 0;
    uint64_t now = stall;
    int count = 0;
    for (;;) {
      const port::PaceStep step = port::PaceFrame(next, kPeriod, now);
      next = step.next;
      if (step.wait != 0)
        return count;
      ++count;
    }
  };
  EXPECT_EQ(passesWithoutWait(90000000), 5); // 90 ms behind: five quick frames make it up
  EXPECT_EQ(passesWithoutWait(500000000), 1); // half a second: the schedule starts over at once
}

TEST(WindowSteps, ParsedFromTheirText) {
  struct Case {
    const char* text;
    std::vector<std::pair<uint64_t, std::string>> steps;
  };
  const Case cases[] = {
      {nullptr, {}},
      {"", {}},
      {"3:F1,3:SHOT=a.png,10:QUIT", {{3, "F1"}, {3, "SHOT=a.png"}, {10, "QUIT"}}},
      {"F1,5:F4", {{5, "F4"}}},                         // no colon: skipped
      {"x:F4,2x:F8,:F2,7:", {{0, "F4"}, {0, "F8"}, {0, "F2"}, {7, ""}}}, // not a number: pass 0
      {"4:SHOT=dir:a.png", {{4, "SHOT=dir:a.png"}}},    // the action keeps later colons
      {",,1:ESC,", {{1, "ESC"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint64_t, std::string>> got;
    for (const port::TestStep& step : port::ParseTestSteps(c.text))
      got.emplace_back(step.pass, step.action);
    EXPECT_EQ(got, c.steps) << (c.text != nullptr ? c.text : "(unset)");
  }
}

} // namespace
