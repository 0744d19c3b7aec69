#pragma once
// VDP1 work as the GPU renderer replays it: every drawing command becomes
// screen-space quads carrying what the quad shader needs, and the
// framebuffer operations (erase, swap, end of a draw) become events. The
// renderer collects both in its frame (video/frame.h); the operations that
// build them are renderer members in vdp1.cpp.

#include <cstdint>

namespace vantor::video {

// Quad flag bits.
constexpr uint16_t kQuadUntextured = 1;
constexpr uint16_t kQuadFlipH = 2;
constexpr uint16_t kQuadFlipV = 4;
constexpr uint16_t kQuadErase = 8;
constexpr uint16_t kQuadEndOfSprite = 16;

// One primitive in VDP1 framebuffer dots of the (possibly widened) sprite
// area; a dot (x, y) covers the square (x, y)-(x + 1, y + 1).
struct Quad {
  float corners[4][2];  // A, B, C, D as dot edges
  float clip[4];        // x0, y0, x1, y1: fragments outside are dropped
  float clipOut[4];     // fragments inside are dropped; all 0 = none
  uint32_t texture;     // VDP1 VRAM byte address
  uint16_t width;       // texture width in dots
  uint16_t height;      // texture height
  uint16_t colour;      // CMDCOLR, or the erase colour
  uint16_t mode;        // CMDPMOD, 0 for an erase
  uint16_t flags;       // kQuad* bits
  uint16_t lines;       // VDP1 lines the primitive is drawn with
  uint16_t gouraud[4];  // RGB555 colours of A, B, C, D; 0 without shading
};

struct Vdp1Event {
  enum Kind : uint32_t { kErase = 0, kSwap = 1, kDraw = 2 };
  uint32_t kind;
  uint32_t first;    // first quad
  uint32_t count;    // number of quads
  uint32_t snapshot; // VDP1 VRAM snapshot of a draw
};

} // namespace vantor::video
