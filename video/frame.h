#pragma once
// One picture as the GPU renderer draws it: the frame's VDP1 events and
// quads, the background layer images at the console's resolution (widened
// for widescreen), the sprite window, back colours, colours, floor lines and
// the VDP2 settings the composition needs. Built by the renderer during a
// GPU frame (gpu_frame.cpp) and valid only during the frame callback.

#include <cstdint>
#include <vector>

#include "video/vdp1.h"

namespace vantor::video {

constexpr uint32_t kVdp1RamBytes = 512 * 1024;
constexpr uint32_t kVdp2RamBytes = 512 * 1024;
constexpr uint32_t kBackRows = 512;
constexpr uint32_t kColorCount = 2048;
constexpr uint32_t kFloorEntries = 512;
constexpr uint32_t kFloorFloats = 8; // per entry: x0, y0, x1, y1, kind, 0, 0, 0
// What one frame holds of VDP1 work at most, whatever a program does (one
// that starts draws in a loop starts tens of thousands a frame): VRAM
// copies, shared by draws whose texels are unchanged, and quads, enough for
// a whole command table of polylines.
constexpr uint32_t kMaxFrameSnapshots = 16;
constexpr uint32_t kMaxFrameQuads = 65536;

// The bit of a layer image dot that marks where the sprite window decides
// whether the dot shows: by the sprite there, against the layer's area bit.
constexpr uint32_t kSpriteWindowBit = 27;

// Kinds of a floor entry.
constexpr float kFloorTransparent = 0.0f;
constexpr float kFloorPlane = 1.0f;
constexpr float kFloorImage = 2.0f;

struct Frame {
  std::vector<Vdp1Event> events;
  std::vector<Quad> quads;
  std::vector<std::vector<uint8_t>> snapshots; // VDP1 VRAM copies the draws read their texels from
  uint32_t spriteWidth = 0;
  uint32_t spriteHeight = 0;
  uint8_t reset = 0; // a state was loaded: start from blank sprite framebuffers
  uint32_t layerWidth = 0;
  uint32_t layerHeight = 0;
  uint32_t margin = 0;                          // dots at each side shown black
  // RBG0, NBG0-NBG3; the top byte holds the priority in bits 0-2 and, in
  // bit 3, whether the sprite window decides the dot (kSpriteWindowBit).
  const uint32_t* layers[5] = {};
  const uint8_t* window = nullptr;              // non-zero = sprites hidden by their window
  const uint32_t* back = nullptr;               // per row; top byte 0 = the row is this colour alone
  const uint32_t* colors = nullptr;             // 2,048 colours
  const float* floorLines = nullptr;            // 512 entries of 8 floats
  uint32_t floorRows = 0;
  uint32_t floorDots = 0;
  const uint8_t* vram2 = nullptr;               // VDP2 VRAM copy
  uint32_t floorPlanes[16] = {};
  uint8_t floorFourCell = 0;
  uint8_t floorTwoWord = 0;
  uint8_t floorExtended = 0;
  uint8_t floorWide = 0;
  uint8_t floorTransparent = 0;
  uint8_t floorSpecialMode = 0;
  uint8_t floorSpecial = 0;
  uint8_t floorOver = 0;
  uint8_t floorPlaneWide = 0;
  uint8_t floorPlaneTall = 0;
  uint8_t floorPriority = 0;
  uint8_t floorAccess = 0;
  uint32_t floorColorOffset = 0;
  uint32_t floorSupplementChar = 0;
  uint32_t floorSupplementPalette = 0;
  uint32_t spriteType = 0;
  uint8_t spriteMixed = 0;
  uint8_t spriteWindowEnable = 0;
  uint8_t spriteOwnWindowEnable = 0;
  uint8_t spriteOwnWindowArea = 0;
  uint8_t spriteShown = 0;
  uint32_t spriteColorRamOffset = 0;
  uint8_t spritePriority[8] = {};
  uint8_t shadow[7] = {};          // by layer code
  uint8_t spriteWindowAreas = 0;   // bit c: the sprite window's area bit of layer code c (1-5)
  int16_t colorOffset[7][3] = {};  // red, green, blue by layer code
};

} // namespace vantor::video
