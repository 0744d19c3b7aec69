// The GPU frame builder: per display line the background layers are drawn
// into CPU images at the console's resolution (widened for widescreen),
// with the sprite window and back colour; at the end of the frame the
// record gets the VDP2 settings the composition needs and goes to the frame
// callback.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "video/renderer.h"

namespace vantor::video {

namespace {

// Layers hidden for debugging: bit 1 RBG0, bits 2-5 NBG0-NBG3.
uint32_t HiddenLayers() {
  // The variable is read once, on the first call, so later changes have no effect. Base 0 accepts
  // hexadecimal: 0x6 hides RBG0 and NBG0.
  static const uint32_t hidden = [] {
    const char* text = std::getenv("VANTOR_HIDE_LAYERS");
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : 0u;
  }();
  return hidden;
}

// A 9-bit two's-complement colour offset component.
int16_t OffsetComponent(uint16_t value) {
  // Bits above bit 8 are ignored. 0x0FF gives 255, 0x100 gives -256 and 0x1FF gives 511 - 512 =
  // -1.
  return static_cast<int16_t>((value & 0x100) ? static_cast<int32_t>(value & 0x1FF) - 0x200 : value & 0xFF);
}

// A layer line as an image row: the priority in the top byte, with bit 3
// of it set where the sprite window decides (`decides`, null when the
// layer's sprite window is off).
void CopyLayerRow(const LayerLine& line, const uint8_t* decides, uint32_t* row, uint32_t dots) {
  // Priority 5 with colour 0x123456 becomes 0x05123456. The mask keeps the colour's own top byte
  // out of the priority.
  for (uint32_t i = 0; i < dots; ++i)
    row[i] = static_cast<uint32_t>(line.priority[i]) << 24 | (line.color[i] & 0xFFFFFF);
  if (decides)
    for (uint32_t i = 0; i < dots; ++i)
      row[i] |= static_cast<uint32_t>(decides[i] != 0) << kSpriteWindowBit;
}

} // namespace

// Layer 0 is RBG0 and 1-4 are NBG0-NBG3. The null result is what tells CopyLayerRow to leave the
// window bit clear.
const uint8_t* Renderer::SpriteWindowDots(uint32_t layer) const {
  return vdp2.layers[layer].window.enable[2] ? spriteWindowDots[layer] : nullptr;
}

// The margin is added on both sides: 320 dots with a margin of 53 make rows of 426, if kLineDots
// allows 320.
uint32_t Renderer::LayerImageWidth() const { return std::min(width, kLineDots) + 2 * LineMargin(); }

void Renderer::GpuLine(uint32_t line) {
  const size_t dots = static_cast<size_t>(LayerImageWidth()) * height;
  // A change of width, margin or height resizes and blanks the images, so the row offsets in
  // GpuRow stay inside them.
  if (windowImage.size() != dots) {
    for (std::vector<uint32_t>& image : layerImages)
      image.assign(dots, 0);
    windowImage.assign(dots, 0);
  }
  backColors.resize(kBackRows);
  floorLines.resize(kFloorEntries * kFloorFloats);
  if (vdp2.interlace >= 2 && !exclusive) {
    const uint32_t row = 2 * line + vdp2.field;
    if (bothRows)
      GpuRow(row ^ 1, line, true);
    GpuRow(row, line, false);
  } else {
    GpuRow(line, line, false);
  }
}

void Renderer::GpuRow(uint32_t row, uint32_t line, bool otherRow) {
  if (row >= height || row >= kBackRows)
    return;
  const uint32_t back = backColor & 0xFFFFFF;
  // With the display off, only the back colour is recorded, and its top byte stays 0, where
  // displayed rows carry 0xFF.
  if (!vdp2.display) {
    backColors[row] = vdp2.shownBorderMode ? back : 0;
    return;
  }
  backColors[row] = back | 0xFF000000;

  const uint32_t lw = LayerImageWidth();
  const size_t offset = static_cast<size_t>(row) * lw;
  SpriteWindowLine(row);
  std::memcpy(windowImage.data() + offset, windowMasks[6], lw);
  WindowLines(row);

  const uint32_t hidden = HiddenLayers();
  // One entry per field line, shared by both rows of an interlaced pair, so only the field's own
  // row rebuilds it. The mask wraps the index correctly only if kFloorEntries is a power of two.
  float* entry = floorLines.data() + (line & (kFloorEntries - 1)) * kFloorFloats;
  if (!otherRow) {
    std::fill(entry, entry + kFloorFloats, 0.0f);
    if (vdp2.shown[1]) {
      entry[4] = kFloorImage;
      if (floor)
        FloorLine(entry);
    }
  }
  uint32_t* rbg0 = layerImages[0].data() + offset;
  // RBG0 is drawn into an image only while its entry still says kFloorImage after FloorLine.
  // Otherwise the row is cleared, since the images keep their contents between frames.
  if (vdp2.shown[1] && entry[4] == kFloorImage && !(hidden & 2) && RotationLine())
    CopyLayerRow(layerLines[1], SpriteWindowDots(0), rbg0, lw);
  else
    std::fill(rbg0, rbg0 + lw, 0u);

  const uint32_t margin = LineMargin();
  for (uint32_t k = 0; k < 4; ++k) {
    uint32_t* out = layerImages[1 + k].data() + offset;
    // For k = 0 the hide mask is 4, bit 2, and for k = 3 it is 32, bit 5. NBG0 is also left out
    // while layerEnable[5] is set.
    const bool skipped = !vdp2.shown[2 + k] || (k == 0 && vdp2.layerEnable[5]) || (hidden & (4u << k));
    if (skipped) {
      std::fill(out, out + lw, 0u);
      continue;
    }
    bool drawn;
    if (otherRow) {
      // The other row of an interlaced line sits half a field line away.
      const int zoom = static_cast<int>(vdp2.layers[1 + k].zoomY);
      // The cell cache is invalidated before the shifted row, so it fetches its own cells, and
      // again afterwards, so the field's own row doesn't reuse them.
      cellCaches[2 + k].key = -1;
      cellCaches[2 + k].half = 255;
      drawn = NormalLine(k, (row & 1) ? zoom : -zoom);
      cellCaches[2 + k].key = -1;
      cellCaches[2 + k].half = 255;
    } else {
      drawn = NormalLine(k, 0);
    }
    if (!drawn) {
      std::fill(out, out + lw, 0u);
      continue;
    }
    CopyLayerRow(layerLines[2 + k], SpriteWindowDots(1 + k), out, lw);
    // The split works on the finished image row, so it moves priority and window bits along with
    // the colours.
    if (margin)
      SplitLine(k, line, out);
  }
}

// Moves the left part of a widened row to the left edge and the right part to the right edge,
// leaving the middle in place. With a margin of 50, 420 dots, leftKept 100 and rightStart 200,
// dots 50-149 go to 0-99, dots 250-369 go to 300-419, and 100-149 and 250-299 are cleared. The
// first matching split wins.
void Renderer::SplitLine(uint32_t layer, uint32_t line, uint32_t* row) const {
  const uint32_t m = LineMargin();
  const uint32_t lw = LayerImageWidth();
  for (const WideSplit& split : wideSplits) {
    if (split.layer != layer || line < split.firstLine || line >= split.endLine)
      continue;
    const uint32_t kept = std::min(split.leftKept, lw - std::min(lw, m));
    for (uint32_t i = 0; i < kept; ++i)
      row[i] = row[m + i];
    std::fill(row + kept, row + std::min(kept + m, lw), 0u);
    const uint32_t start = split.rightStart;
    // Runs from the right end down because each source lies to the left of its target; counting up
    // would overwrite dots not yet moved.
    for (uint32_t d = lw; d-- > start + 2 * m;)
      row[d] = row[d - m];
    std::fill(row + std::min(m + start, lw), row + std::min(start + 2 * m, lw), 0u);
    return;
  }
}

void Renderer::GpuEndFrame() {
  const uint32_t lw = LayerImageWidth();
  if (frameCallback && windowImage.size() == static_cast<size_t>(lw) * height) {
    const uint32_t m = LineMargin();
    const uint32_t wide = 2 * WideMargin();
    const bool halfSprites =
        (vdp2.horizontalRes & 4) || ((vdp2.horizontalRes & 6) == 2 && !vdp1.tvmBit2 && !vdp1.tvm8Bit);
    // The widening is added after the halving, so a width of 640 with 100 extra dots gives 420.
    frame.spriteWidth = (halfSprites ? width / 2 : width) + wide;
    frame.spriteHeight = vdp2.interlace >= 2 && !exclusive ? height / 2 : height;
    frame.margin = vdp2.shown[1] ? 0 : m;
    frame.layerWidth = lw;
    frame.layerHeight = height;
    // The record points into the renderer's own buffers, which later lines overwrite, so it
    // describes this frame only until the next one is drawn.
    for (uint32_t i = 0; i < 5; ++i)
      frame.layers[i] = layerImages[i].data();
    frame.window = windowImage.data();
    backColors.resize(kBackRows);
    frame.back = backColors.data();

    frameColors.resize(kColorCount);
    Colors(frameColors.data());
    frame.colors = frameColors.data();

    frame.spriteType = vdp2.spriteType;
    frame.spriteMixed = vdp2.spriteMixed;
    frame.spriteWindowEnable = vdp2.spriteWindowEnable;
    frame.spriteOwnWindowEnable = vdp2.spriteOwnWindowEnable;
    frame.spriteOwnWindowArea = vdp2.spriteOwnWindowArea;
    frame.spriteShown = vdp2.shown[0];
    frame.spriteColorRamOffset = vdp2.spriteColorRamOffset;
    std::copy(vdp2.spritePriority, vdp2.spritePriority + 8, frame.spritePriority);
    frame.shadow[0] = 0;
    for (uint32_t i = 0; i < 5; ++i)
      frame.shadow[1 + i] = vdp2.layers[i].shadow;
    frame.shadow[6] = vdp2.backShadow;
    frame.spriteWindowAreas = 0;
    // Layers 0-4 take bits 1-5, the same slots as in shadow, and bit 0 stays clear.
    for (uint32_t i = 0; i < 5; ++i)
      frame.spriteWindowAreas |= static_cast<uint8_t>((vdp2.layers[i].window.area[2] ? 1 : 0) << (1 + i));

    floorLines.resize(kFloorEntries * kFloorFloats);
    vram2Copy.assign(memory.vdp2Ram, memory.vdp2Ram + kVdp2RamBytes);
    frame.floorLines = floorLines.data();
    frame.vram2 = vram2Copy.data();
    frame.floorRows = frame.spriteHeight;
    frame.floorDots = static_cast<uint32_t>(VisibleWidth()) + wide;
    FloorSettings(frame);

    for (uint32_t c = 0; c < 7; ++c) {
      // Each of the seven slots chooses offset A or B, and a slot that is disabled, or whose
      // chosen offset is unused, gets 0.
      const bool useB = vdp2.offsetSelectB[c] != 0;
      const uint16_t* offset = useB ? vdp2.offsetB : vdp2.offsetA;
      const bool on = vdp2.offsetEnable[c] && (useB ? vdp2.offsetBUsed : vdp2.offsetAUsed);
      for (uint32_t i = 0; i < 3; ++i)
        frame.colorOffset[c][i] = on ? OffsetComponent(offset[i]) : 0;
    }
    frameCallback(frame);
  }
  // The lists are emptied even when no callback ran, or they would grow from frame to frame.
  frame.events.clear();
  frame.quads.clear();
  frame.snapshots.clear();
  frame.reset = 0;
}

void Renderer::GpuResetFrame() {
  // The GPU's sprite framebuffers start blank after a load.
  frame.events.clear();
  frame.quads.clear();
  frame.snapshots.clear();
  // Makes the next Draw clear both framebuffers before it replays events.
  frame.reset = 1;
  drawStart = 0;
}

} // namespace vantor::video
