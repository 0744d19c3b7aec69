#pragma once
// Line buffers and per-line state of the VDP2 background layers, held by the
// renderer; the drawing itself is in layers.cpp (normal backgrounds) and
// windows.cpp (window masks), as renderer operations.

#include <cstdint>

#include "video/regs.h"

namespace vantor::video {

// Dots in one layer line: the widest display (704) plus the widescreen
// margins of the GPU path.
constexpr uint32_t kLineDots = 1216;

// One line of a layer: colours in the picture format (bit 31 = the colour's
// MSB) and priorities, 0 = transparent.
struct LayerLine {
  uint32_t color[kLineDots];
  uint8_t priority[kLineDots];
};

// What a normal background carries from line to line.
struct NormalLineState {
  uint32_t lineScrollX = 0;      // 11.8 fixed point
  uint32_t verticalPosition = 0; // 8 fraction bits
  uint32_t lineZoomX = 0x100;    // 3.8 fixed point
  uint32_t lineScrollAddress = 0;
};

// A decoded pattern name; `readable` is 0 when VRAM could not be read for it.
struct PatternName {
  uint16_t character; // 15 bits
  uint8_t palette;    // 7 bits
  uint8_t special;
  uint8_t flipH;
  uint8_t flipV;
  uint8_t readable;
};

// The last pattern name a layer fetched on this line, by cell key, and the
// name in use (the previous one when names arrive a cell late).
struct CellCache {
  PatternName current = {};
  PatternName fetched = {};
  int32_t key = -1;   // -1 = none fetched on this line
  uint8_t half = 255; // right or left half of a 2x2 character; 255 = none
};

// layers.cpp: a pattern name as the layer's settings read it (two words, or
// one word with the supplement bits)
PatternName DecodeName(const LayerRegs& layer, uint32_t value, bool readable);

} // namespace vantor::video
