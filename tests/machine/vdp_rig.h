#pragma once
// Driving the video timing one phase at a time without running the
// processors, and writing VDP1 command tables into VRAM.

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/machine.h"

namespace vdp_rig {

using vantor::machine::Machine;

// One video phase, handled at the moment it falls due.
inline void StepPhase(Machine& m) {
  m.now = m.vdp.nextPhase;
  m.VdpPhase();
}

// Steps until phase `phase` of line `line` has been handled (the line being
// the one during which the phase falls; phase 3 ends it). Fails the test
// when that does not come within two of the longest frames.
inline void StepThrough(Machine& m, uint32_t line, uint8_t phase) {
  for (int i = 0; i < 4 * 527 * 2; ++i) {
    const uint32_t during = m.vdp.line;
    StepPhase(m);
    if (during == line && m.vdp.phase == phase)
      return;
  }
  ADD_FAILURE() << "phase " << int(phase) << " of line " << line << " never came";
}

// Steps to the start of the next frame: phase 0 of line 0 handled.
inline void StepToFrameStart(Machine& m) { StepThrough(m, 0, 0); }

// Jump modes of a command's control word (bits 12-13).
constexpr uint16_t kNext = 0x0000, kJump = 0x1000, kCall = 0x2000, kReturn = 0x3000;
constexpr uint16_t kSkip = 0x4000, kEnd = 0x8000;
constexpr uint16_t kPolygon = 0x0004;

// A command table entry: its control word and its link (a VRAM address,
// stored divided by 8).
inline void PutCommand(Machine& m, uint32_t address, uint16_t control, uint32_t link = 0) {
  uint8_t* p = m.vdp1Ram.data() + address;
  p[0] = static_cast<uint8_t>(control >> 8);
  p[1] = static_cast<uint8_t>(control);
  p[2] = static_cast<uint8_t>(link / 8 >> 8);
  p[3] = static_cast<uint8_t>(link / 8);
}

} // namespace vdp_rig
