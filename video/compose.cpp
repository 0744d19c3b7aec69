// The sprite line read from the VDP1 framebuffer being shown, and the
// software compositor: per dot the layer of highest priority wins, then
// shadow and colour offset, into one row of the picture. Colour calculation
// is not performed (counted instead).

#include <algorithm>

#include "video/renderer.h"

namespace vantor::video {

namespace {

constexpr uint32_t kFramebufferMask = 0x3FFFF;
constexpr uint32_t kOpaque = 0xFF000000u;

enum LayerCode : uint32_t { kSprite = 0, kRbg0 = 1, kNbg0 = 2, kBack = 6 };

// Each byte of the colour halved, as the shadow darkens it.
inline uint32_t Halve(uint32_t color) { return (color >> 1) & 0x7F7F7F7Fu; }

// Adds a colour offset of three 9-bit two's-complement components to red,
// green and blue, each clamped to 0..255; the top byte becomes 0.
inline uint32_t Offset(uint32_t color, const uint16_t* offset) {
  uint32_t result = 0;
  for (uint32_t c = 0; c < 3; ++c) {
    const int32_t add = static_cast<int32_t>((offset[c] & 0x1FF) ^ 0x100) - 0x100;
    const int32_t value = std::clamp(static_cast<int32_t>(color >> (8 * c) & 0xFF) + add, 0, 255);
    result |= static_cast<uint32_t>(value) << (8 * c);
  }
  return result;
}

} // namespace

void Renderer::SpriteLine(uint32_t y) {
  const uint32_t w = std::min(width, kLineDots);
  spriteColor.assign(w, 0);
  spritePriority.assign(w, 0);
  spriteKind.assign(w, kSpriteTransparent);
  spriteMsb.assign(w, 0);
  if (vdp1.tvmRotation)
    ++missingFeatures[0]; // read as a plain framebuffer

  const uint8_t* fb = displayedFramebuffer == 0 ? memory.framebuffer0 : memory.framebuffer1;
  const uint32_t exclusiveBit = vdp2.horizontalRes >> 2 & 1;
  const bool highRes = (vdp2.horizontalRes & 6) != 0;
  uint32_t count = exclusiveBit ? w / 2 : w;
  uint32_t dotShift = exclusiveBit, sourceShift = 0;
  bool pairs = false; // a pixel covers two dots
  if (vdp1.tvmBit2) {
  } else if (vdp1.tvm8Bit) {
    if (!highRes)
      sourceShift = 1;
  } else if (highRes && !exclusiveBit) {
    count = w / 2;
    dotShift = 1;
    pairs = true;
  }

  const uint32_t type = vdp2.spriteType & 15;
  const SpriteFormat format = kSpriteFormats[type];
  const uint32_t codeMask = (1u << format.colorBits) - 1;
  const uint32_t priorityMask = (1u << format.priorityBits) - 1;
  const bool ownWindow = vdp2.spriteWindowEnable && vdp2.spriteOwnWindowEnable;
  const uint8_t* windowMask = windowMasks[6];
  const uint32_t rowStart = y * vdp1.width;

  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t d = i << dotShift;
    if (windowMask[d])
      continue; // stays transparent
    const uint32_t a = rowStart + (i << sourceShift);
    const uint32_t word = Load16(fb + ((2 * a) & (kFramebufferMask & ~1u)));
    uint32_t color = 0;
    uint8_t priority = 0, kind = kSpriteTransparent, msb = 0;
    if (vdp2.spriteMixed && (word & 0x8000)) {
      // An RGB pixel; under the sprite window a black one only marks the window.
      const bool marks = type >= 2 && type < 8 && vdp2.spriteWindowEnable && (word & 0x7FFF) == 0;
      const bool drawn = type < 8 ? !marks : (word & 0xFF) != 0;
      if (drawn) {
        color = WidenRgb555(word) | 0x80000000u;
        priority = vdp2.spritePriority[0];
        kind = kSpriteNormal;
      }
      msb = marks ? 1 : 0;
    } else {
      uint32_t p = word;
      bool empty = (p & 0x7FFF) == 0;
      if (vdp1.tvm8Bit) {
        const uint32_t byte = fb[a & kFramebufferMask];
        p = type >= 8 ? byte : 0xFF00 | byte;
        empty = type >= 8 && byte == 0;
      }
      const uint32_t code = p & codeMask;
      kind = empty ? kSpriteTransparent : code == codeMask - 1 ? kSpriteShadow : kSpriteNormal;
      msb = format.msbFlag && (p & 0x8000) ? 1 : 0;
      if (ownWindow && msb != vdp2.spriteOwnWindowArea) {
        kind = kSpriteTransparent;
        msb = 1;
      } else {
        color = PaletteColor(memory.colorRam, vdp2.colorRamMode, code + vdp2.spriteColorRamOffset);
        if (!empty || msb)
          priority = vdp2.spritePriority[(p >> format.priorityShift) & priorityMask];
      }
    }
    for (uint32_t k = d; k < std::min(w, d + (pairs ? 2u : 1u)); ++k) {
      spriteColor[k] = color;
      spritePriority[k] = priority;
      spriteKind[k] = kind;
      spriteMsb[k] = msb;
    }
  }
}

void Renderer::ComposeLine(uint32_t line) {
  const uint32_t w = std::min(width, kLineDots);
  const bool interlaced = vdp2.interlace >= 2 && !exclusive;
  const uint32_t row = interlaced ? 2 * line + vdp2.field : line;
  if ((static_cast<size_t>(row) + 1) * w > picture.size())
    return;
  uint32_t* out = picture.data() + static_cast<size_t>(row) * w;

  bool colorCalc = vdp2.spriteColorCalc;
  for (const LayerRegs& l : vdp2.layers)
    colorCalc |= l.colorCalc != 0;
  if (colorCalc)
    ++missingFeatures[6];

  // Blanked at once when the display bit is cleared; a set bit shows only
  // from the next frame, once it has been latched.
  if (!vdp2.display || !vdp2.shownDisplay) {
    std::fill(out, out + w, vdp2.shownBorderMode ? backColor | kOpaque : kOpaque);
    return;
  }

  SpriteWindowLine(row);
  SpriteLine(line);
  WindowLines(row);

  // Layers drawn on this line, by layer code; while RBG1 is on, NBG0's slot
  // belongs to it and it is not drawn.
  bool drawn[7] = {};
  const bool rbg1 = vdp2.layerEnable[5] != 0;
  if (vdp2.shown[kRbg0])
    drawn[kRbg0] = RotationLine() != 0;
  for (uint32_t k = 0; k < 4; ++k)
    if (vdp2.shown[kNbg0 + k] && !(k == 0 && rbg1))
      drawn[kNbg0 + k] = NormalLine(k, 0);
  if (rbg1)
    missingFeatures[1] += static_cast<uint64_t>(std::count(drawn, drawn + 7, true));

  // Per layer code: whether shadow darkens it, and its colour offset (null = none).
  bool shadows[7] = {};
  const uint16_t* offsets[7] = {};
  for (uint32_t code = 0; code < 7; ++code) {
    if (code >= kRbg0 && code < kBack)
      shadows[code] = vdp2.layers[code - 1].shadow != 0;
    const bool useB = vdp2.offsetSelectB[code] != 0;
    if (vdp2.offsetEnable[code] && (useB ? vdp2.offsetBUsed : vdp2.offsetAUsed))
      offsets[code] = useB ? vdp2.offsetB : vdp2.offsetA;
  }
  shadows[kBack] = vdp2.backShadow != 0;
  const bool msbShadow = !vdp2.spriteWindowEnable;

  for (uint32_t i = 0; i < w; ++i) {
    uint32_t winner = kBack, best = 0, color = backColor;
    if (spriteKind[i] == kSpriteNormal && spritePriority[i] != 0) {
      winner = kSprite;
      best = spritePriority[i];
      color = spriteColor[i];
    }
    for (uint32_t code = kRbg0; code < kBack; ++code) {
      if (!drawn[code] || layerLines[code].priority[i] <= best)
        continue;
      winner = code;
      best = layerLines[code].priority[i];
      color = layerLines[code].color[i];
    }
    if (msbShadow && spriteMsb[i]) {
      if (winner == kSprite || shadows[winner])
        color = Halve(color);
    } else if (spriteKind[i] == kSpriteShadow && shadows[winner]) {
      color = Halve(color);
    }
    if (offsets[winner])
      color = Offset(color, offsets[winner]);
    out[i] = color;
  }
}

} // namespace vantor::video
