// The SCU's two timers on the real video timing: timer 0 counts H-blank-ins
// from V-blank out and fires at its compare value; timer 1 fires a fixed
// delay after each H-blank-in, or in mode 1 only on timer 0's line.

#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "support/guest.h"

using namespace vantor::machine;

namespace {

constexpr uint32_t kT0c = 0x90, kT1s = 0x94, kT1md = 0x98, kIst = 0xA4;
constexpr uint32_t kTimer0 = 1u << 3, kTimer1 = 1u << 4, kVblankOut = 1u << 1;
constexpr int kFramePhases = 4 * 263;

class ScuTimers : public MachineTest {
protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The master waits so that run steps end at the events.
    testing_support::IdleMaster(m());
  }

  // One run step; true when it handled an H-blank-in.
  bool Step() {
    const uint8_t phase = m().vdp.phase;
    m().Run();
    return m().vdp.phase == 1 && phase != 1;
  }

  void RunToVblankOut() {
    // IST ends up holding what the V-blank-out step raised.
    for (int i = 0; i < 4 * kFramePhases && (m().scu.ist & kVblankOut) == 0; ++i) {
      m().ScuWrite(kIst, 0);
      m().Run();
    }
    ASSERT_NE(m().scu.ist & kVblankOut, 0u);
  }

  // One step; false once it reaches the next V-blank out.
  bool StepInFrame(int& hblanks) {
    hblanks += Step();
    return (m().scu.ist & kVblankOut) == 0;
  }
};

TEST_F(ScuTimers, TimerZeroFiresAtItsCompareValueOncePerFrame) {
  struct Case {
    const char* name;
    uint32_t t0c;
    bool enabled;
    int firesAt; // H-blank-ins after V-blank out; -1 = never
  } const cases[] = {
      {"compare 5", 5, true, 5},
      {"compare 1", 1, true, 1},
      {"compare 0 fires at V-blank out itself", 0, true, 0},
      {"compare 262 on the last line", 262, true, 262},
      {"compare 300: the count restarts first", 300, true, -1},
      {"compare above the 9-bit count", 0x200, true, -1},
      {"timers off", 5, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    m().ScuWrite(kT0c, c.t0c);
    m().ScuWrite(kT1md, c.enabled ? 1 : 0);
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      // Runs from one V-blank out to the step before the next.
      RunToVblankOut();
      int hblanks = 0;
      int fires = 0, firedAt = -1;
      if (m().scu.ist & kTimer0) { // raised at the V-blank out itself
        ++fires;
        firedAt = 0;
      }
      m().ScuWrite(kIst, 0);
      for (int i = 0; i < 2 * kFramePhases && StepInFrame(hblanks); ++i) {
        if (m().scu.ist & kTimer0) {
          ++fires;
          firedAt = hblanks;
          m().ScuWrite(kIst, ~kTimer0);
        }
      }
      EXPECT_EQ(hblanks, 263);
      EXPECT_EQ(fires, c.firesAt < 0 ? 0 : 1);
      EXPECT_EQ(firedAt, c.firesAt);
      if (!c.enabled) {
        EXPECT_EQ(m().scu.timer0Count, 0);
        EXPECT_EQ(m().scu.timer1Due, 0u) << "timer 1 is never armed";
      }
    }
  }
}

TEST_F(ScuTimers, TimerOneFiresItsReloadTimesFourPlusFourCyclesAfterHblankIn) {
  m().ScuWrite(kT1s, 0xFE00 | 10); // 9 bits used
  m().ScuWrite(kT1md, 1);
  ASSERT_EQ(m().scu.timer1Reload, 10);
  int fired = 0;
  for (int i = 0; i < kFramePhases && fired < 3; ++i) {
    if (!Step())
      continue;
    const uint64_t hblankAt = m().now;
    ASSERT_EQ(m().scu.timer1Due, hblankAt + 44);
    m().ScuWrite(kIst, 0);
    m().Run();
    // The step ends at the timer, give or take the master's last instruction.
    EXPECT_GE(m().now, hblankAt + 44);
    EXPECT_LT(m().now, hblankAt + 44 + 4);
    EXPECT_EQ(m().scu.timer1Due, 0u);
    EXPECT_NE(m().scu.ist & kTimer1, 0u);
    ++fired;
  }
  EXPECT_EQ(fired, 3);
}

TEST_F(ScuTimers, TimerOneInModeOneFiresOnlyOnTimerZerosLine) {
  m().ScuWrite(kT0c, 5);
  m().ScuWrite(kT1s, 10);
  m().ScuWrite(kT1md, 0x101);
  RunToVblankOut();
  m().ScuWrite(kIst, 0);
  int fires = 0;
  uint16_t countAtFire = 0;
  int hblanks = 0, armed = 0;
  for (int i = 0, before = 0; i < 2 * kFramePhases && StepInFrame(hblanks); ++i, before = hblanks) {
    armed += hblanks != before && m().scu.timer1Due != 0;
    if (m().scu.ist & kTimer1) {
      ++fires;
      countAtFire = m().scu.timer0Count;
      m().ScuWrite(kIst, ~kTimer1);
    }
  }
  EXPECT_EQ(armed, hblanks) << "timer 1 is still armed on every line";
  EXPECT_EQ(fires, 1);
  EXPECT_EQ(countAtFire, 5);
}

TEST_F(ScuTimers, AnArmedTimerOneIsNotRearmedByTheNextLine) {
  // 511 x 4 + 4 cycles: longer than a line of 1,708.
  m().ScuWrite(kT1s, 511);
  m().ScuWrite(kT1md, 1);
  while (!Step()) {
  }
  const uint64_t due = m().scu.timer1Due;
  EXPECT_EQ(due, m().now + 2048);
  while (!Step()) {
  }
  EXPECT_LT(m().now, due);
  EXPECT_EQ(m().scu.timer1Due, due);
}

} // namespace
