// The scheduler: run steps up to the next due event, the fixed order in
// which due devices are handled, frames that end at line 232 of 263, the
// sound sample clock, a watchdog over whole frames and the bound on a frame
// that never ends.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "support/guest.h"

using namespace vantor::machine;

namespace {

constexpr uint64_t kLineCycles = 1708; // 320-dot modes
constexpr uint64_t kFrameDoneLine = 232;
constexpr uint64_t kFrameLines = 263;
// A line ends when its last phase begins.
constexpr uint64_t kLastPhaseCycles = 108;

using Scheduler = MachineTest;

// Every due time that is set lies after now.
::testing::AssertionResult DueTimesAfterNow(const Machine& m) {
  const struct {
    const char* name;
    uint64_t due;
    bool alwaysSet;
  } dues[] = {
      {"nextPhase", m.vdp.nextPhase, true}, {"nextSample", m.nextSample, true},
      {"commandDue", m.smpc.commandDue, false}, {"timer1Due", m.scu.timer1Due, false},
      {"drawEnd", m.vdp.drawEnd, false}, {"nextPeriod", m.cd.nextPeriod, false},
  };
  for (const auto& d : dues) {
    if (d.due == 0 && !d.alwaysSet)
      continue;
    if (d.due <= m.now)
      return ::testing::AssertionFailure() << d.name << " " << d.due << " is not after now " << m.now;
  }
  return ::testing::AssertionSuccess();
}

// RunFrame, one step at a time, with a bound on the steps and the due times
// checked after every step's handlers. Returns the number of steps.
int WatchedFrame(Machine& m, int maxSteps) {
  m.frameDone = false;
  int steps = 0;
  while (!m.frameDone) {
    if (++steps > maxSteps) {
      ADD_FAILURE() << "the frame did not end within " << maxSteps << " run steps";
      return steps;
    }
    m.Run();
    EXPECT_TRUE(DueTimesAfterNow(m)) << "after step " << steps;
  }
  return steps;
}

TEST_F(Scheduler, AFrameEndsAtLine232AndFramesAre263LinesApart) {
  const uint64_t start = m().now;
  m().RunFrame();
  EXPECT_EQ(m().vdp.line, kFrameDoneLine);
  EXPECT_TRUE(m().vdp.vblank);
  EXPECT_EQ(m().now - start, kFrameDoneLine * kLineCycles - kLastPhaseCycles);
  for (int frame = 1; frame <= 3; ++frame) {
    SCOPED_TRACE(frame);
    const uint64_t before = m().now;
    m().RunFrame();
    EXPECT_EQ(m().vdp.line, kFrameDoneLine);
    EXPECT_EQ(m().now - before, kFrameLines * kLineCycles);
    EXPECT_EQ(m().vdp.field, 1) << "non-interlaced: the field stays 1";
  }
}

TEST_F(Scheduler, RunFrameAfterAPassedFrameDoneWaitsForTheNextOne) {
  while (!m().frameDone)
    m().Run();
  const uint64_t passed = m().now;
  m().RunFrame();
  EXPECT_EQ(m().now - passed, kFrameLines * kLineCycles);
}

TEST_F(Scheduler, VideoTimingThroughTheFrame) {
  // Line by line: blanking, the frame events and TVSTAT as the program sees it.
  struct Expect {
    uint16_t line;
    bool vblank;
    uint16_t tvstat;
  } const expects[] = {{0, false, 0x202}, {223, false, 0x202}, {224, true, 0x20A},
                       {261, true, 0x20A}, {262, false, 0x202}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.line);
    while (!(m().vdp.line == e.line && m().vdp.phase == 0))
      m().Run();
    EXPECT_EQ(m().vdp.vblank, e.vblank);
    EXPECT_EQ(m().BusRead16(0x5F80004), e.tvstat);
    EXPECT_EQ(m().BusRead16(0x5F8000A), e.line);
  }
  while (m().vdp.line == 262)
    m().Run();
  EXPECT_EQ(m().vdp.line, 0) << "263 lines in all";
}

TEST_F(Scheduler, WatchdogOverFramesInEveryConfiguration) {
  struct Config {
    const char* name;
    void (*apply)(Machine&);
  } const configs[] = {
      {"slave off", [](Machine&) {}},
      {"slave on", [](Machine& m) { m.slaveOn = true; }},
      {"sound on", [](Machine& m) { m.soundOn = true; }},
      {"SCU timers every line", [](Machine& m) {
         m.scu.timerEnable = true;
         m.scu.timer1Reload = 10;
       }},
      {"SMPC command issued", [](Machine& m) { m.BusWrite8(0x010001F, 0x10); }},
      {"draw end due", [](Machine& m) { m.vdp.drawEnd = m.now + 2192; }},
      {"inside an interleave window", [](Machine& m) {
         m.slaveOn = true;
         m.BusWrite32(0x1000000, 0);
       }},
      {"an indirect channel at V-blank in, its table all zeros (never ending)", [](Machine& m) {
         ScuDmaChannel& ch = m.scu.dma[0];
         ch.enabled = ch.indirect = true;
         ch.startFactor = kDmaVblankIn;
         ch.writeAddress = 0x06080000;
       }},
      {"352-dot clock", [](Machine& m) {
         m.SetClock(true);
         m.BusWrite16(0x5F80000, 0x8001);
       }},
  };
  // Four phases per line, one sample per ~609 cycles, 150 CD periods and
  // the timer once per line, with room to spare.
  const int kMaxSteps = 4 * 263 + 800 + 30 + 263 + 200;
  for (const Config& c : configs) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.apply(m());
    for (int frame = 0; frame < 3; ++frame)
      WatchedFrame(m(), kMaxSteps);
    EXPECT_EQ(m().vdp.line, kFrameDoneLine);
  }
}

// RunFrame gives up on a frame that never ends after kFrameCycleLimit master
// cycles, and says so once: a program resetting the video timing over and
// over, and a frame table whose frame-done line the 16-bit line count never
// reaches (no load takes such a table; see the machine-state tests).
TEST_F(Scheduler, AFrameThatNeverEndsIsCutAtTheLimit) {
  struct Case {
    const char* name;
    void (*apply)(Machine&);
  } const cases[] = {
      {"clock changes asked for over and over",
       [](Machine& m) {
         const testing_support::GuestProgram program = testing_support::LoadGuest("clock_change_loop");
         program.PlaceIn(m);
         m.master.pc = program.Symbol("_start");
       }},
      {"frame done beyond every line",
       [](Machine& m) {
         for (uint32_t* row : m.vdp.frameLines)
           row[kFrameDone] = 0x10000;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.apply(m());
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame) {
      const uint64_t start = m().now;
      m().RunFrame();
      EXPECT_FALSE(m().frameDone);
      EXPECT_GE(m().now - start, kFrameCycleLimit);
      EXPECT_LT(m().now - start, kFrameCycleLimit + 2 * kLineCycles) << "cut at the first step past the limit";
    }
    // (A machine without a program also reports its illegal instructions.)
    const std::string message = testing::internal::GetCapturedStderr();
    const std::string line = "vantor: a frame did not end within 4000000 master cycles; frames are cut there\n";
    const size_t at = message.find(line);
    EXPECT_NE(at, std::string::npos) << message;
    EXPECT_EQ(message.find(line, at + 1), std::string::npos) << "said once: " << message;
  }
}

TEST_F(Scheduler, DueDevicesAreHandledInTheirFixedOrder) {
  // Everything falls due at the same moment.
  const uint64_t t = m().vdp.nextPhase;
  m().nextSample = t;
  m().smpc.comreg = 0x10;
  m().smpc.sf = 1;
  m().smpc.commandDue = t;
  m().scu.timer1Due = t;
  m().vdp.drawEnd = t;
  m().cd.nextPeriod = t;
  // The sample sees the video phase done and the SMPC command still due.
  int samples = 0;
  m().chip->sampleSink = [&](int16_t, int16_t) {
    ++samples;
    EXPECT_GT(m().vdp.nextPhase, t) << "video before sound";
    EXPECT_EQ(m().smpc.commandDue, t) << "sound before the SMPC";
    EXPECT_EQ(m().scu.timer1Due, t);
    EXPECT_EQ(m().vdp.drawEnd, t);
    EXPECT_EQ(m().cd.nextPeriod, t);
  };
  m().Run();
  EXPECT_EQ(m().now, t);
  EXPECT_EQ(samples, 1);
  EXPECT_EQ(m().vdp.phase, 1);
  EXPECT_EQ(m().smpc.commandDue, 0u);
  EXPECT_EQ(m().smpc.sf, 0);
  EXPECT_EQ(m().scu.timer1Due, 0u);
  EXPECT_NE(m().scu.ist & 1u << 4, 0u) << "timer 1";
  EXPECT_EQ(m().vdp.drawEnd, 0u);
  EXPECT_TRUE(m().vdp.drawEnded);
  EXPECT_NE(m().scu.ist & 1u << 13, 0u) << "sprite draw end";
  EXPECT_EQ(m().cd.nextPeriod, t + m().clockRate / 150);
  EXPECT_TRUE(DueTimesAfterNow(m()));
}

TEST_F(Scheduler, ARunStepStopsAtTheNearestDueEvent) {
  struct Case {
    const char* name;
    uint64_t offset;
    void (*set)(Machine&, uint64_t);
  };
  const Case cases[] = {
      {"SMPC command", 100, [](Machine& m, uint64_t t) { m.smpc.commandDue = t; }},
      {"timer 1", 50, [](Machine& m, uint64_t t) { m.scu.timer1Due = t; }},
      {"draw end", 300, [](Machine& m, uint64_t t) { m.vdp.drawEnd = t; }},
      {"CD period", 1, [](Machine& m, uint64_t t) { m.cd.nextPeriod = t; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const uint64_t t = m().now + c.offset;
    c.set(m(), t);
    m().Run();
    EXPECT_EQ(m().now, t);
    EXPECT_EQ(m().master.cycles, c.offset) << "the master ran the window";
  }
}

TEST_F(Scheduler, TheSlaveStandsStillWhileOff) {
  // Only its video interrupt requests change; it runs nothing.
  m().slave.pc = 0x06004000;
  const SH2 before = m().slave;
  m().RunFrame();
  const SH2& after = m().slave;
  EXPECT_EQ(std::memcmp(before.r, after.r, sizeof before.r), 0);
  EXPECT_EQ(after.pc, before.pc);
  EXPECT_EQ(after.sr, before.sr);
  EXPECT_EQ(after.cycles, before.cycles);
  EXPECT_EQ(after.timerSync, before.timerSync);
  EXPECT_GT(m().master.cycles, 0u);
}

TEST_F(Scheduler, InterleaveWindowRunsOutAfter20000Cycles) {
  m().slaveOn = true;
  m().BusWrite16(0x1000000, 0);
  ASSERT_EQ(m().interleave, kInterleaveWindow);
  uint64_t ran = 0;
  while (ran < kInterleaveWindow) {
    const uint64_t before = m().now;
    m().Run();
    ran += m().now - before;
    EXPECT_EQ(m().interleave, ran < kInterleaveWindow ? kInterleaveWindow - ran : 0u);
  }
}

TEST_F(Scheduler, SamplesCome44100TimesPerEmulatedSecond) {
  EXPECT_EQ(m().nextSample - m().now, 608u) << "the first sample after a reset";
  for (bool clock352 : {false, true}) {
    SCOPED_TRACE(clock352);
    SetUp();
    const uint64_t rate = m().SetClock(clock352);
    const uint64_t start = m().nextSample;
    int samples = 0;
    m().chip->sampleSink = [&](int16_t, int16_t) { ++samples; };
    for (uint32_t i = 0; i < kSampleRate; ++i)
      m().SoundSample();
    EXPECT_EQ(m().nextSample - start, rate);
    EXPECT_EQ(m().sampleRemainder, 0u);
    EXPECT_EQ(samples, static_cast<int>(kSampleRate));
  }
}

TEST_F(Scheduler, ResetKeepsTheClockAndTheRomAndClearsRamOnlyAtPowerOn) {
  std::vector<uint8_t> image(512 << 10, 0x42);
  m().LoadRom(image.data(), image.size());
  m().RunFrame();
  const uint64_t now = m().now;
  m().ramHigh[5] = 7;
  m().ramLow[5] = 7;
  m().Reset(false);
  EXPECT_EQ(m().now, now);
  EXPECT_EQ(m().ramHigh[5], 7);
  EXPECT_EQ(m().ramLow[5], 7);
  EXPECT_EQ(m().rom[100], 0x42);
  EXPECT_EQ(m().nextSample, now + 608);
  m().Reset(true);
  EXPECT_EQ(m().now, now);
  EXPECT_EQ(m().ramHigh[5], 0);
  EXPECT_EQ(m().ramLow[5], 0);
  EXPECT_EQ(m().rom[100], 0x42);
  // The VDP1 power-on pattern: an end command in every slot.
  EXPECT_EQ(m().vdp1Ram[0], 0x80);
  EXPECT_EQ(m().vdp1Ram[32], 0x80);
  EXPECT_EQ(m().vdp1Ram[2], 0x55);
  EXPECT_EQ(m().vdp1Ram[4], 0xAA);
}

} // namespace
