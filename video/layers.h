#pragma once
// Line buffers and per-line state of the VDP2 background layers, held by the
// renderer; the drawing itself is in layers.cpp (normal backgrounds) and
// windows.cpp (window masks), as renderer operations.

#include <cstdint>

#include "video/regs.h"

namespace vantor::video {

// The widest widescreen margin, in VDP1 dots at each side of the 4:3
// picture (a little past what a 32:9 picture needs). Layers, sprites and
// the floor all take the margin clamped to it, so they line up at every
// shape; the front end offers no wider one.
constexpr uint32_t kMaxWideMargin = 304;

// Dots in one layer line: the widest display (704) plus the widest margins
// of the GPU path, counted twice above 352 dots.
constexpr uint32_t kLineDots = 704 + 4 * kMaxWideMargin;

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

// One rotation parameter set's table of 128 bytes in VRAM, decoded: fixed
// point values keep 10 fraction bits (kx, ky 16), integers are sign-extended.
struct RotationParamTable {
  int32_t xst, yst, zst;          // 13.10
  int32_t deltaXst, deltaYst;     // per line, 3.10
  int32_t deltaX, deltaY;         // per dot, 3.10
  int32_t a, b, c, d, e, f;       // matrix, 4.10
  int32_t px, py, pz;             // viewpoint, integers
  int32_t cx, cy, cz;             // centre of rotation, integers
  int32_t mx, my;                 // 14.10
  int32_t kx, ky;                 // scale, 8.16
  uint32_t kast;                  // coefficient table address, 10 fraction bits
  int32_t deltaKast, deltaKax;    // per line, per dot

  // rotation.cpp
  void ReadFrom(const uint8_t* table);
};

// Character blocks of 32 bytes per cell, by colour count.
inline constexpr uint32_t kCellStep[5] = {1, 2, 2, 4, 8};

// What a layer draws at every dot of a line, fixed before the dots.
struct LineContext {
  const LayerRegs& l;
  const uint8_t* vram;
  const uint8_t* colorRam;
  uint32_t colorRamMode;
  const uint8_t* specialCodes; // the layer's code set
};

// Colour and priority of one dot from its raw data (a nibble, byte, word or
// long by colour count) and the palette bits above it. Unreadable data comes
// in as 0 with no palette bits.
inline void ShadeDot(const LineContext& c, uint32_t raw, uint32_t codeBase, uint32_t special, uint32_t& color,
                     uint8_t& priority) {
  const LayerRegs& l = c.l;
  uint32_t data = 0;
  auto clear = [&] {
    color = 0;
    priority = 0;
  };
  switch (l.colors) {
  case 3:
    if (l.transparent && !(raw & 0x8000))
      return clear();
    color = WidenRgb555(raw);
    break;
  case 4:
    if (l.transparent && !(raw >> 31))
      return clear();
    color = raw;
    break;
  default:
    data = l.colors == 2 ? raw & 0x7FF : raw;
    if (l.transparent && data == 0)
      return clear();
    color = PaletteColor(c.colorRam, c.colorRamMode, (codeBase | data) + l.colorRamOffset);
    break;
  }
  uint32_t p = l.priority;
  if (l.specialPriorityMode == 1)
    p = (p & ~1u) | special;
  else if (l.specialPriorityMode == 2)
    p = (p & ~1u) | (special & c.specialCodes[data >> 1 & 7]);
  priority = static_cast<uint8_t>(p);
}

// The dot data at a character or bitmap byte address; `address` is in range.
inline uint32_t ReadDot(const uint8_t* vram, uint32_t colors, uint32_t address, bool lowNibble) {
  switch (colors) {
  case 0:
    return lowNibble ? vram[address] & 0xF : vram[address] >> 4;
  case 1:
    return vram[address];
  case 4:
    return Load32(vram + (address & 0x7FFFC));
  default:
    return Load16(vram + (address & 0x7FFFE));
  }
}

// Bytes from the start of a character or bitmap to its dot `index`.
inline uint32_t DotOffset(uint32_t colors, uint32_t index) {
  return colors == 0 ? index / 2 : colors == 1 ? index : colors == 4 ? 4 * index : 2 * index;
}

// The palette bits a bitmap layer puts above its dot data.
inline uint32_t BitmapCodeBase(const LayerRegs& l) {
  return l.colors == 0 ? l.bitmapPalette : l.colors == 1 ? l.bitmapPalette & 0x700 : 0;
}

// The palette bits a pattern name puts above its character's dot data.
inline uint32_t CellCodeBase(uint32_t colors, uint32_t palette) {
  return colors == 0 ? palette << 4 : colors == 1 ? ((palette >> 4) << 8) & 0x700 : 0;
}

// VRAM byte address of dot (x, y) of the character a pattern name gives,
// with its flips and the sub-cells of 2x2 characters; `column` is the dot's
// column in its cell after the flip (odd = low nibble).
inline uint32_t CellDotAddress(const LayerRegs& l, const PatternName& name, uint32_t x, uint32_t y,
                               uint32_t& column) {
  column = (x & 7) ^ (name.flipH ? 7 : 0);
  const uint32_t row = (y & 7) ^ (name.flipV ? 7 : 0);
  const uint32_t cell = l.charSize ? ((2 * ((y >> 3) & 1) + ((x >> 3) & 1)) ^ (name.flipH | name.flipV << 1)) : 0;
  const uint32_t base = (name.character + cell * kCellStep[l.colors]) * 32;
  return (base + DotOffset(l.colors, row * 8 + column)) & kVramMask;
}

// layers.cpp: a pattern name as the layer's settings read it (two words, or
// one word with the supplement bits)
PatternName DecodeName(const LayerRegs& layer, uint32_t value, bool readable);

// The pattern name at a VRAM address; unreadable where the layer may not
// read names.
inline PatternName FetchName(const LayerRegs& l, const uint8_t* vram, uint32_t address) {
  const bool readable = l.nameAccess[VramBank(address)];
  uint32_t value = 0;
  if (readable)
    value = l.twoWordNames ? Load32(vram + (address & 0x7FFFC)) : Load16(vram + (address & 0x7FFFE));
  return DecodeName(l, value, readable);
}

// Colour and priority of dot (x, y) of a cell layer under `name`.
inline void ShadeCellDot(const LineContext& c, const PatternName& name, uint32_t x, uint32_t y, uint32_t& color,
                         uint8_t& priority) {
  const LayerRegs& l = c.l;
  uint32_t column = 0;
  const uint32_t address = CellDotAddress(l, name, x, y, column);
  uint32_t raw = 0, codeBase = 0;
  if (name.readable && l.charAccess[VramBank(address)]) {
    raw = ReadDot(c.vram, l.colors, address, column & 1);
    codeBase = CellCodeBase(l.colors, name.palette);
  }
  ShadeDot(c, raw, codeBase, name.special, color, priority);
}

} // namespace vantor::video
