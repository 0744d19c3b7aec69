// Video timing per display mode (phase lengths, frame event lines, lines per
// frame, interlace fields), the blanking interrupts to the SCU and the
// slave, and TVSTAT and VCNT as the program reads them.

#include <gtest/gtest.h>

#include <vector>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "vdp_rig.h"

using namespace vantor::machine;
using namespace vdp_rig;

namespace {

constexpr uint32_t kTvmd = 0x5F80000, kTvstat = 0x5F80004, kVcnt = 0x5F8000A;

struct FrameTiming {
  uint8_t field; // during the display lines
  uint32_t lines;
  uint32_t vblankIn;
  uint32_t frameDone;
  uint32_t vblankOut;
  bool operator==(const FrameTiming&) const = default;
};

void PrintTo(const FrameTiming& t, std::ostream* os) {
  *os << "{field " << int(t.field) << ", " << t.lines << " lines, V-blank in " << t.vblankIn
      << ", frame done " << t.frameDone << ", V-blank out " << t.vblankOut << "}";
}

// One frame from the start of line 0 to the start of the next line 0.
// Event lines are the lines whose first phase sees the event's effect.
FrameTiming MeasureFrame(Machine& m, uint64_t& cycles) {
  FrameTiming t = {};
  t.field = m.vdp.field;
  const uint64_t start = m.now;
  m.frameDone = false;
  bool vblank = m.vdp.vblank;
  do {
    StepPhase(m);
    if (m.vdp.phase != 3)
      continue;
    if (m.vdp.line != 0)
      t.lines = m.vdp.line;
    if (m.vdp.vblank != vblank)
      (m.vdp.vblank ? t.vblankIn : t.vblankOut) = m.vdp.line;
    vblank = m.vdp.vblank;
    if (m.frameDone && t.frameDone == 0)
      t.frameDone = m.vdp.line;
  } while (!(m.vdp.line == 0 && m.vdp.phase == 3));
  t.lines += 1;
  StepPhase(m); // phase 0 of line 0
  cycles = m.now - start;
  return t;
}

using VdpTiming = MachineTest;

TEST_F(VdpTiming, DisplayModesTable) {
  struct Case {
    uint16_t tvmd;
    uint32_t phases[4];
    uint32_t width, height;
    FrameTiming frames[2]; // two frames in a row
  } const cases[] = {
      {0x0000, {1280, 216, 104, 108}, 320, 224, {{1, 263, 224, 232, 262}, {1, 263, 224, 232, 262}}},
      {0x0001, {1408, 204, 116, 92}, 352, 224, {{1, 263, 224, 232, 262}, {1, 263, 224, 232, 262}}},
      {0x0002, {1280, 216, 104, 108}, 640, 224, {{1, 263, 224, 232, 262}, {1, 263, 224, 232, 262}}},
      {0x0003, {1408, 204, 116, 92}, 704, 224, {{1, 263, 224, 232, 262}, {1, 263, 224, 232, 262}}},
      {0x0010, {1280, 216, 104, 108}, 320, 240, {{1, 263, 240, 240, 262}, {1, 263, 240, 240, 262}}},
      {0x0004, {640, 108, 52, 52}, 320, 480, {{1, 525, 480, 496, 524}, {1, 525, 480, 496, 524}}},
      {0x0005, {704, 44, 52, 48}, 352, 480, {{1, 525, 480, 496, 524}, {1, 525, 480, 496, 524}}},
      {0x0006, {640, 108, 52, 52}, 640, 480, {{1, 525, 480, 496, 524}, {1, 525, 480, 496, 524}}},
      {0x0007, {704, 44, 52, 48}, 704, 480, {{1, 525, 480, 496, 524}, {1, 525, 480, 496, 524}}},
      // Interlace: the field flips at every V-blank-in line; the frame that
      // flips it to 1 has one line less (exclusive: two lines more).
      {0x0040, {1280, 216, 104, 108}, 320, 224, {{1, 263, 224, 232, 262}, {0, 262, 224, 232, 261}}},
      {0x00C0, {1280, 216, 104, 108}, 320, 448, {{1, 263, 224, 232, 262}, {0, 262, 224, 232, 261}}},
      {0x00D3, {1408, 204, 116, 92}, 704, 480, {{1, 263, 240, 240, 262}, {0, 262, 240, 240, 261}}},
      {0x00C4, {640, 108, 52, 52}, 320, 480, {{0, 527, 480, 496, 526}, {1, 525, 480, 496, 524}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TVMD " << std::hex << c.tvmd);
    SetUp();
    m().BusWrite16(kTvmd, c.tvmd);
    StepToFrameStart(m()); // through the display-mode latch
    EXPECT_EQ(m().vdp.width, c.width);
    EXPECT_EQ(m().vdp.height, c.height);
    EXPECT_EQ(m().renderer->width, c.width);
    EXPECT_EQ(m().renderer->height, c.height);
    EXPECT_EQ(m().renderer->exclusive, (c.tvmd & 4) != 0);
    uint32_t line = 0;
    for (int p = 0; p < 4; ++p) {
      const uint64_t begun = m().now;
      StepPhase(m());
      line += static_cast<uint32_t>(m().now - begun);
      EXPECT_EQ(m().now - begun, c.phases[p]) << "phase " << p;
    }
    StepToFrameStart(m());
    for (const FrameTiming& expected : c.frames) {
      uint64_t cycles = 0;
      EXPECT_EQ(MeasureFrame(m(), cycles), expected);
      EXPECT_EQ(cycles, uint64_t{line} * expected.lines);
    }
  }
}

TEST_F(VdpTiming, ANewModeWaitsForTheDisplayModeLatchLine) {
  StepThrough(m(), 100, 0);
  m().BusWrite16(kTvmd, 0x0001);
  EXPECT_TRUE(m().vdp.modeChanged);
  StepThrough(m(), 254, 2);
  EXPECT_EQ(m().vdp.width, 320u) << "not before line 255";
  EXPECT_EQ(m().vdp.phaseCycles[0], 1280u);
  StepThrough(m(), 254, 3); // line 255 begins
  EXPECT_FALSE(m().vdp.modeChanged);
  EXPECT_EQ(m().vdp.width, 352u);
  EXPECT_EQ(m().vdp.phaseCycles[0], 1408u);

  // The same value again is no change.
  m().BusWrite16(kTvmd, 0x0001);
  EXPECT_FALSE(m().vdp.modeChanged);
}

TEST_F(VdpTiming, BlankingInterruptsToTheScuAndTheSlave) {
  struct Check {
    uint16_t line;
    uint8_t phase;
    uint32_t raised; // SCU sources raised by this phase
    uint8_t slaveLevel, slaveVector;
    uint16_t tvstat;
  } const checks[] = {
      {10, 1, 1u << 2, 2, 0x41, 0x206},  // H-blank in, display line
      {10, 2, 0, 2, 0x41, 0x206},
      {10, 3, 0, 0, 0x00, 0x202},        // end of a display line withdraws it
      {223, 3, 1u << 0, 6, 0x43, 0x20A}, // V-blank in
      {224, 1, 1u << 2, 6, 0x43, 0x20E}, // no slave H-blank in V-blank
      {224, 3, 0, 6, 0x43, 0x20A},
      {261, 3, 1u << 1, 4, 0x42, 0x202}, // V-blank out
      {262, 1, 1u << 2, 2, 0x41, 0x206},
      {262, 3, 0, 2, 0x41, 0x202},       // the frame's last line keeps it
      {0, 1, 1u << 2, 2, 0x41, 0x206},
      {0, 3, 0, 0, 0x00, 0x202},
  };
  StepThrough(m(), 9, 3);
  uint32_t hblanks = 0;
  for (const Check& c : checks) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << " phase " << int(c.phase));
    // Every phase on the way raises at most H-blank in; the checked one
    // raises exactly what the table says.
    for (;;) {
      m().scu.ist = 0;
      const uint32_t during = m().vdp.line;
      StepPhase(m());
      if (m().scu.ist & 1u << 2)
        ++hblanks;
      if (during == c.line && m().vdp.phase == c.phase)
        break;
      ASSERT_EQ(m().scu.ist & ~(1u << 2), 0u) << "at line " << during;
    }
    EXPECT_EQ(m().scu.ist, c.raised);
    EXPECT_EQ(m().slave.externalLevel, c.slaveLevel);
    EXPECT_EQ(m().slave.externalVector, c.slaveVector);
    EXPECT_EQ(m().BusRead16(kTvstat), c.tvstat);
  }
  EXPECT_EQ(hblanks, 263u - 10 + 1) << "one H-blank in per line, lines 10 to 0";
}

TEST_F(VdpTiming, VblankInEndsThePeripheralReport) {
  m().smpc.reportActive = true;
  StepThrough(m(), 222, 3);
  EXPECT_TRUE(m().smpc.reportActive);
  StepThrough(m(), 223, 3);
  EXPECT_FALSE(m().smpc.reportActive);
}

TEST_F(VdpTiming, VcntAndTheOddFieldBit) {
  struct Case {
    uint16_t tvmd;
    // field and VCNT at line 100 of two frames in a row
    uint8_t field[2];
    uint16_t vcnt[2];
  } const cases[] = {
      {0x0000, {1, 1}, {100, 100}},
      {0x0040, {0, 1}, {100, 100}}, // single density counts lines
      {0x00C0, {0, 1}, {201, 200}}, // double density: 2 x line + 1 in field 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "TVMD " << std::hex << c.tvmd);
    SetUp();
    m().BusWrite16(kTvmd, c.tvmd);
    StepToFrameStart(m());
    for (int frame = 0; frame < 2; ++frame) {
      StepThrough(m(), 100, 0);
      const uint8_t field = c.field[frame];
      EXPECT_EQ(m().vdp.field, field);
      EXPECT_EQ(m().renderer->vdp2.field, field);
      EXPECT_EQ(m().BusRead16(kTvstat), 0x200 | field << 1);
      EXPECT_EQ(m().BusRead16(kVcnt), c.vcnt[frame]);
    }
  }
}

} // namespace
