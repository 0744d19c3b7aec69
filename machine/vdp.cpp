/*
 * Runs the video timing as a chain of line phases: VdpPhase enters the next phase, handles what
 * falls due there and moves nextPhase on by that phase's length. The last phase calls VdpLineEnd,
 * which counts lines and fires the frame events in table order. A changed TVMD only sets a flag;
 * VdpUpdateResolution applies it at the display latch, or at once in VdpReset. In interlaced modes
 * the field picks the row of frameLines, and so the length of the frame.
 */
#include <cstring>

#include "machine/machine.h"

namespace vantor::machine {

namespace {

// Dots of the four line phases per HRESO (TVMD bits 0-2); a phase lasts
// 4 master cycles per dot, or 2 in the high-resolution modes.
constexpr uint32_t kLine[8][4] = {
    {320, 54, 26, 27}, {352, 51, 29, 23}, {640, 108, 52, 54}, {704, 102, 58, 46},
    {160, 27, 13, 13}, {176, 11, 13, 12}, {320, 54, 26, 26}, {352, 22, 26, 24},
};
constexpr uint32_t kWidths[4] = {320, 352, 640, 704};
// Lines of the frame events per field row: V-blank in, frame done, (none),
// display-mode latch, V-blank out, frame end.
constexpr uint32_t kFrame[2][2][6] = {
    {{224, 232, 237, 255, 262, 263}, {224, 232, 237, 255, 261, 262}},
    {{240, 240, 245, 255, 262, 263}, {240, 240, 245, 255, 261, 262}},
};
constexpr uint32_t kExclusiveFrame[2][6] = {{480, 496, 506, 509, 524, 525},
                                            {480, 496, 506, 509, 526, 527}};

// The slave processor's video interrupts come straight from the timing.
constexpr uint8_t kSlaveHblankLevel = 2, kSlaveHblankVector = 0x41;
constexpr uint8_t kSlaveVblankInLevel = 6, kSlaveVblankInVector = 0x43;
constexpr uint8_t kSlaveVblankOutLevel = 4, kSlaveVblankOutVector = 0x42;

} // namespace

// The 320 x 224 non-interlaced mode, field 1.
VdpState VdpInitial() {
  VdpState vdp = {};
  vdp.field = 1;
  vdp.phaseCycles[0] = 1280;
  vdp.phaseCycles[1] = 216;
  vdp.phaseCycles[2] = 104;
  vdp.phaseCycles[3] = 108;
  vdp.width = 320;
  vdp.height = 224;
  std::memcpy(vdp.frameLines, kFrame[0], sizeof vdp.frameLines);
  return vdp;
}

void Machine::VdpReset() {
  vdp = VdpInitial();
  // Without this flag VdpUpdateResolution returns early and the renderer is not given the 320 x
  // 224 resolution.
  vdp.modeChanged = true;
  renderer->Reset(true);
  for (uint32_t r = 0; r < 512; r += 2)
    renderer->WriteVdp2Reg(r, 0);
  renderer->SetField(true);
  VdpUpdateResolution();
  vdp.nextPhase = now + vdp.phaseCycles[0];
}

VdpModeTiming VdpTimingOf(uint16_t m) {
  VdpModeTiming t = {};
  t.width = kWidths[m & 3];
  // The 320 and 640 modes both come to 1708 cycles a line: 427 dots times 4, and 854 dots times 2.
  const uint32_t cyclesPerDot = (m & 2) ? 2 : 4;
  for (int p = 0; p < 4; ++p)
    t.phaseCycles[p] = kLine[m & 7][p] * cyclesPerDot;
  t.exclusive = (m & 4) != 0;
  if (t.exclusive) {
    t.height = 480;
    std::memcpy(t.frameLines, kExclusiveFrame, sizeof t.frameLines);
  } else {
    const bool lines240 = (m & 0x10) != 0;
    t.height = lines240 ? 240 : 224;
    // Only the reported height doubles, 224 to 448; the event lines still count the lines of one
    // field.
    if (m & 0x80)
      t.height *= 2;
    std::memcpy(t.frameLines, kFrame[lines240], sizeof t.frameLines);
  }
  return t;
}

void Machine::VdpUpdateResolution() {
  if (!vdp.modeChanged)
    return;
  const uint16_t m = vdp.vdp2Registers[0];
  vdp.modeChanged = false;
  const VdpModeTiming t = VdpTimingOf(m);
  vdp.width = t.width;
  vdp.height = t.height;
  std::memcpy(vdp.phaseCycles, t.phaseCycles, sizeof vdp.phaseCycles);
  std::memcpy(vdp.frameLines, t.frameLines, sizeof vdp.frameLines);
  vdp.row = (m & 0x80) ? vdp.field : 0;
  renderer->SetResolution(vdp.width, vdp.height, t.exclusive);
}

void Machine::VdpPhase() {
  vdp.phase = (vdp.phase + 1) & 3;
  switch (vdp.phase) {
  case 1: { // H-blank in
    vdp.hblank = true;
    ScuRaise(2);
    ScuHblankTimers();
    ScuTriggerDma(2);
    if (!vdp.vblank)
      slave.SetExternalInterrupt(kSlaveHblankLevel, kSlaveHblankVector);
    // True on the first blanked line, 224 by default. Flipping the field here, before V-blank out,
    // lets the new row decide where this frame ends: after 263 lines for field 0, 262 for field 1.
    if (vdp.line == vdp.frameLines[vdp.row][kVblankIn]) {
      vdp.vblankEraseLatched = vdp.vblankErase;
      if ((vdp.vdp2Registers[0] & 0xC0) != 0) {
        vdp.field ^= 1;
        vdp.row = vdp.field;
        renderer->SetField(vdp.field != 0);
      } else if (vdp.field == 0) {
        vdp.field = 1;
        vdp.row = 0;
        renderer->SetField(true);
      }
    }
    break;
  }
  case 2:
    break;
  case 3: // end of line
    if (vdp.event == kFrameEnd) {
      bool erase = false, swap = false;
      if (!vdp.manualChange) {
        erase = swap = true;
      } else if (vdp.fbcrWritten) {
        swap = vdp.changeSwap;
        erase = !vdp.changeSwap;
      }
      vdp.fbcrWritten = false;
      if (vdp.vblankEraseLatched) {
        // In the default mode this gives 1708 - 113 = 1595 per line, times 263 - 224 = 39 lines,
        // or 62205. The erase must precede Vdp1Swap to act on the framebuffer from before the
        // swap.
        const uint64_t lineDots = vdp.phaseCycles[0] + vdp.phaseCycles[1] + vdp.phaseCycles[2] +
                                  vdp.phaseCycles[3] - 113;
        const uint32_t* lines = vdp.frameLines[vdp.row];
        renderer->EraseFramebuffer(lineDots * (lines[kFrameEnd] - lines[kVblankIn]));
      }
      // Held until the next frame-done event, which comes after the coming frame's visible lines.
      if (erase)
        vdp.erasePending = true;
      if (swap)
        Vdp1Swap();
    }
    vdp.hblank = false;
    // Must come before VdpLineEnd, which may set the slave's V-blank-in interrupt; clearing
    // afterwards would wipe it.
    if (vdp.event == kVblankIn && !vdp.vblank)
      slave.SetExternalInterrupt(0, 0);
    VdpLineEnd();
    break;
  case 0: // start of line
    if (vdp.event == kVblankIn) {
      if (vdp.line + 16u == vdp.frameLines[vdp.row][kVblankIn])
        SmpcFramePoint();
      renderer->RenderLine(vdp.line);
    }
    break;
  }
  // Adding to the old deadline instead of now keeps a late call from shifting later phases.
  vdp.nextPhase += vdp.phaseCycles[vdp.phase];
}

void Machine::VdpLineEnd() {
  ++vdp.line;
  // One line can fire several events: the 240-line modes have V-blank in and frame done both at
  // 240. A latch that shortens the frame also makes later events due at once.
  while (vdp.event <= kFrameEnd && vdp.line >= vdp.frameLines[vdp.row][vdp.event]) {
    switch (vdp.event) {
    case kVblankIn:
      vdp.vblank = true;
      ScuRaise(0);
      ScuTriggerDma(0);
      slave.SetExternalInterrupt(kSlaveVblankInLevel, kSlaveVblankInVector);
      smpc.reportActive = false;
      break;
    case kFrameDone:
      renderer->EndFrame();
      frameDone = true;
      if (vdp.erasePending) {
        vdp.erasePending = false;
        renderer->EraseFramebuffer(0);
      }
      break;
    case kNoFrameAction:
      break;
    case kDisplayLatch:
      VdpUpdateResolution();
      renderer->LatchDisplayMode();
      break;
    case kVblankOut:
      renderer->BeginFrame();
      vdp.vblank = false;
      ScuRaise(1);
      ScuVblankOutTimers();
      ScuTriggerDma(1);
      slave.SetExternalInterrupt(kSlaveVblankOutLevel, kSlaveVblankOutVector);
      break;
    case kFrameEnd:
      vdp.line = 0;
      vdp.event = 0;
      return;
    }
    ++vdp.event;
  }
}

uint16_t Machine::Vdp2ReadRegister(uint32_t reg) {
  switch (reg & 0x1FE) {
  case 0x00: case 0x02: case 0x06: case 0x0E:
    return vdp.vdp2Registers[(reg & 0x1FE) / 2];
  case 0x04: // TVSTAT
    return static_cast<uint16_t>(0x200 | vdp.vblank << 3 | vdp.hblank << 2 | vdp.field << 1);
  case 0x0A: // VCNT
    if ((vdp.vdp2Registers[0] & 0xC0) == 0xC0)
      return static_cast<uint16_t>(vdp.line * 2 | (vdp.field ^ 1));
    return vdp.line;
  default:
    return 0;
  }
}

void Machine::Vdp2WriteRegister(uint32_t reg, uint16_t value) {
  reg &= 0x1FE;
  if (reg == 0 && value != vdp.vdp2Registers[0])
    vdp.modeChanged = true;
  vdp.vdp2Registers[reg / 2] = value;
  renderer->WriteVdp2Reg(reg, value);
}

} // namespace vantor::machine
