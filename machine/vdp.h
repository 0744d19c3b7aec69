#pragma once
// The video record of the machine: video timing (four phases per line, the
// frame's event lines, blanking and interlace fields) and the VDP register
// state that the timing and the VDP1 command walk need.

#include <cstddef>
#include <cstdint>

namespace vantor::machine {

// Frame events, the columns of VdpState::frameLines.
enum VdpFrameEvent : uint8_t {
  kVblankIn = 0,
  kFrameDone = 1,
  kNoFrameAction = 2,
  kDisplayLatch = 3,
  kVblankOut = 4,
  kFrameEnd = 5,
};

struct VdpState {
  uint16_t vdp2Registers[256]; // as last written, TVMD first
  uint16_t reserved;
  uint16_t line;
  bool hblank;
  bool vblank;
  uint8_t field; // TVSTAT's ODD bit
  uint8_t phase; // phase of the line last handled, 0-3
  uint8_t event; // next frame event, 0-5
  uint32_t phaseCycles[4];
  uint32_t frameLines[2][6]; // per field row, the lines of the six frame events
  uint32_t row;
  uint32_t width;
  uint32_t height;
  bool modeChanged;
  uint64_t nextPhase;
  uint16_t tvmr;
  uint16_t fbcr;
  uint16_t ptmr;
  uint16_t ewdr;
  uint16_t ewlr;
  uint16_t ewrr;
  uint16_t reserved2[3]; // zero
  bool manualChange;
  bool changeSwap;
  bool fbcrWritten;
  bool vblankErase;
  bool vblankEraseLatched;
  bool erasePending;
  bool drawEnded;
  bool drawEndedBefore;
  uint32_t currentCommand;
  uint32_t lastCommand;
  uint64_t drawEnd; // 0 = no draw-end event due
};

// What a display mode (TVMD) sets at the display-mode latch.
struct VdpModeTiming {
  uint32_t width;
  uint32_t height;
  bool exclusive;
  uint32_t phaseCycles[4];
  uint32_t frameLines[2][6];
};

// vdp.cpp
VdpModeTiming VdpTimingOf(uint16_t tvmd);

// Saved as a raw image: the layout is part of the save-state format.
static_assert(sizeof(VdpState) == 664);
static_assert(offsetof(VdpState, line) == 514 && offsetof(VdpState, phaseCycles) == 524);
static_assert(offsetof(VdpState, nextPhase) == 608 && offsetof(VdpState, tvmr) == 616);
static_assert(offsetof(VdpState, manualChange) == 634 && offsetof(VdpState, currentCommand) == 644);
static_assert(offsetof(VdpState, drawEnd) == 656);

} // namespace vantor::machine
