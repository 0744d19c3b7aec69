// VDP1 commands turned into GPU quads and framebuffer events. Clipping and
// local-coordinate commands only change the renderer's clip and local
// state; drawing commands become quads whose corners are pushed half a dot
// outward so that they cover whole dots, as the VDP1 fills them.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "video/renderer.h"

namespace vantor::video {

namespace {

// Collects the VDP1's work for one frame in three lists that the GPU renderer replays: quads,
// events and VRAM snapshots. Vdp1BeginDraw notes where a draw's quads start, Vdp1Command appends
// them through Vdp1AddQuad and Vdp1AddLine, and Vdp1EndDraw records the range together with the
// snapshot its texels come from. Erases and swaps join the same event list, so the calls must come
// in the order in which the framebuffer changes. Both quad builders finish with WidenQuad, which
// moves a quad into the widescreen area.
enum CommandWord : uint32_t {
  kCtrl = 0, kLink, kPmod, kColr, kSrca, kSize, kXa, kYa, kXb, kYb, kXc, kYc, kXd, kYd, kGrda
};

// Half-transparency, shadow and their Gouraud forms (colour calculation 1,
// 3, 5, 7), and MSB on: drawn as plain colours.
bool NotOnGpu(uint16_t mode) { return (mode & 1) != 0 || (mode & 0x8000) != 0; }

// Calls `range`(address, bytes) for every stretch of VDP1 VRAM the quads
// read (their texels and colour lookup tables) until it returns false;
// true when it never did.
template <typename Range>
bool EveryTexelRange(const Quad* quads, size_t count, Range&& range) {
  for (size_t i = 0; i < count; ++i) {
    const Quad& q = quads[i];
    if (q.flags & kQuadUntextured)
      continue;
    const uint32_t mode = (q.mode >> 3) & 7;
    const uint32_t texels = std::max<uint32_t>(q.width, 1) * std::max<uint32_t>(q.height, 1);
    // Modes 0 and 1 pack two texels in a byte, 2 to 4 use one byte each and the rest two: 16 by 16
    // texels take 128, 256 or 512 bytes. Mode 1 also reads a lookup table of 32 bytes.
    const uint32_t bytes = mode <= 1 ? (texels + 1) / 2 : mode <= 4 ? texels : 2 * texels;
    if (!range(q.texture, bytes) || (mode == 1 && !range(static_cast<uint32_t>(q.colour) * 8, 32)))
      return false;
  }
  return true;
}

// The two pieces of a stretch of VRAM that wraps at its end: `first` bytes
// from `at`, then the rest from 0.
struct Stretch {
  uint32_t at, first, rest;
};
// For 64 bytes starting 16 before the end, first is 16 and rest 48. The cap keeps the two pieces
// from overlapping, and the mask needs a power-of-two RAM size.
Stretch Wrapped(uint32_t at, uint32_t bytes) {
  at &= kVdp1RamBytes - 1;
  bytes = std::min(bytes, kVdp1RamBytes);
  const uint32_t first = std::min(bytes, kVdp1RamBytes - at);
  return {at, first, bytes - first};
}

} // namespace

float Renderer::VisibleWidth() const { return static_cast<float>(width > 352 ? width / 2 : width); }

// An index, not a pointer, as the quad list may move when it grows.
void Renderer::Vdp1BeginDraw() { drawStart = static_cast<uint32_t>(frame.quads.size()); }

void Renderer::Vdp1Command(const Command& command) {
  const uint16_t* w = command.words;
  const uint32_t type = w[kCtrl] & 0xF;
  // DrawingStateCommand has to come first: clip and local changes must take effect even while
  // shown[0] is off and nothing is drawn.
  if (DrawingStateCommand(command) || !vdp2.shown[0])
    return;

  uint16_t table[4] = {};
  const bool shaded = (w[kPmod] & 4) != 0;
  if (shaded) {
    const uint32_t at = static_cast<uint32_t>(w[kGrda]) * 8;
    for (uint32_t i = 0; i < 4; ++i)
      table[i] = Vdp1Word(memory.vdp1Ram, at + 2 * i);
  }
  CoordS32 p[4];
  for (uint32_t i = 0; i < 4; ++i)
    p[i] = {SignExtend13(w[kXa + 2 * i]) + local[0], SignExtend13(w[kYa + 2 * i]) + local[1]};
  // Control bits 4 and 5 land on kQuadFlipH and kQuadFlipV: 0x10 becomes 2.
  const uint16_t flips = static_cast<uint16_t>((w[kCtrl] >> 3) & 6);
  const uint16_t* gouraud = shaded ? table : nullptr;

  switch (type) {
  case 0: {
    int32_t sw = ((w[kSize] >> 8) & 0x3F) * 8;
    int32_t sh = w[kSize] & 0xFF;
    sw = sw ? sw : 1;
    sh = sh ? sh : 1;
    const CoordS32 a = p[0];
    // Corners name dots, so a width of 16 at x 10 runs from 10 to 25; Vdp1AddQuad turns that into
    // the edges 10 and 26.
    Vdp1AddQuad(command, a, {a.x + sw - 1, a.y}, {a.x + sw - 1, a.y + sh - 1}, {a.x, a.y + sh - 1}, flips, gouraud);
    break;
  }
  case 1: {
    int32_t x0, x1, y0, y1;
    // Uses the raw coordinates, not p, because the local origin must be added just once, after the
    // spans are known.
    ZoomSpan((w[kCtrl] >> 8) & 3, SignExtend13(w[kXa]), SignExtend13(w[kXb]), SignExtend13(w[kXc]), x0, x1);
    ZoomSpan((w[kCtrl] >> 10) & 3, SignExtend13(w[kYa]), SignExtend13(w[kYb]), SignExtend13(w[kYc]), y0, y1);
    x0 += local[0];
    x1 += local[0];
    y0 += local[1];
    y1 += local[1];
    Vdp1AddQuad(command, {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, flips, gouraud);
    break;
  }
  case 2:
  case 3:
    Vdp1AddQuad(command, p[0], p[1], p[2], p[3], flips, gouraud);
    break;
  case 4:
    Vdp1AddQuad(command, p[0], p[1], p[2], p[3], kQuadUntextured, gouraud);
    break;
  case 5:
  case 7:
    for (uint32_t i = 0; i < 4; ++i)
      Vdp1AddLine(command, p[i], p[(i + 1) & 3], table[i], table[(i + 1) & 3]);
    break;
  default: // 6
    Vdp1AddLine(command, p[0], p[1], table[0], table[1]);
    break;
  }
}

void Renderer::Vdp1AddQuad(const Command& command, CoordS32 a, CoordS32 b, CoordS32 c, CoordS32 d, uint16_t flags,
                           const uint16_t* gouraud) {
  const CoordS32 p[4] = {a, b, c, d};
  const int32_t margin = static_cast<int32_t>(WideMargin());
  const int32_t sx = systemClip[0], sy = systemClip[1];
  // A quad is dropped only if all four corners lie beyond the same clip edge; one that merely
  // passes a corner of the area is kept.
  bool left = true, right = true, above = true, below = true;
  for (const CoordS32& q : p) {
    left &= q.x < -margin;
    right &= q.x > sx + margin;
    above &= q.y < 0;
    below &= q.y > sy;
  }
  // RoomForQuad comes last, so a quad off the screen is not counted as dropped.
  if (left || right || above || below || !RoomForQuad())
    return;

  Quad& quad = frame.quads.emplace_back();
  float cx = 0.0f, cy = 0.0f;
  for (const CoordS32& q : p) {
    cx += 0.25f * static_cast<float>(q.x);
    cy += 0.25f * static_cast<float>(q.y);
  }
  // Which way each corner leans when it sits on the centre line.
  static constexpr float kOwnX[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
  static constexpr float kOwnY[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
  for (uint32_t i = 0; i < 4; ++i) {
    const float dx = static_cast<float>(p[i].x) - cx;
    const float dy = static_cast<float>(p[i].y) - cy;
    // Moves each corner from the dot's centre half a dot away from the quad's centre: x 10 and 25
    // become 10 and 26. On a centre line the sign of the distance says nothing, so the corner's
    // own direction is used; a quad with all corners on one dot thus still covers a full dot.
    const float ox = std::fabs(dx) < 0.01f ? kOwnX[i] : dx > 0 ? 0.5f : -0.5f;
    const float oy = std::fabs(dy) < 0.01f ? kOwnY[i] : dy > 0 ? 0.5f : -0.5f;
    quad.corners[i][0] = static_cast<float>(p[i].x) + 0.5f + ox;
    quad.corners[i][1] = static_cast<float>(p[i].y) + 0.5f + oy;
  }
  Vdp1FinishQuad(quad, command, flags, gouraud);
  // Longest extent of the sides A-D and B-C, plus one since both ends count: an upright sprite 16
  // dots high gives 16. This must follow Vdp1FinishQuad, which sets lines to 1.
  const int32_t span = std::max({std::abs(d.x - a.x), std::abs(d.y - a.y), std::abs(c.x - b.x), std::abs(c.y - b.y)});
  quad.lines = static_cast<uint16_t>(std::min(span + 1, 0x3FFF));
  WidenQuad(quad);
}

void Renderer::Vdp1AddLine(const Command& command, CoordS32 p0, CoordS32 p1, uint16_t c0, uint16_t c1) {
  const float dx = static_cast<float>(p1.x - p0.x);
  const float dy = static_cast<float>(p1.y - p0.y);
  const float length = std::sqrt(dx * dx + dy * dy);
  // (hx, -hy) is half a dot along the line and (-hy, -hx) half a dot across it. From (0, 0) to
  // (10, 0) the corners are (0, 0), (11, 0), (11, 1) and (0, 1). With no length the default
  // direction makes a square of one dot.
  float hx = 0.5f, hy = -0.0f;
  if (length >= 0.01f) {
    hx = 0.5f * dx / length;
    hy = -0.5f * dy / length;
  }
  const float startX = static_cast<float>(p0.x) + 0.5f - hx, startY = static_cast<float>(p0.y) + 0.5f + hy;
  const float endX = static_cast<float>(p1.x) + 0.5f + hx, endY = static_cast<float>(p1.y) + 0.5f - hy;
  if (!RoomForQuad())
    return;

  Quad& quad = frame.quads.emplace_back();
  const float corners[4][2] = {{startX - hy, startY - hx},
                               {endX - hy, endY - hx},
                               {endX + hy, endY + hx},
                               {startX + hy, startY + hx}};
  std::copy(&corners[0][0], &corners[0][0] + 8, &quad.corners[0][0]);
  const uint16_t table[4] = {c0, c1, c1, c0};
  Vdp1FinishQuad(quad, command, kQuadUntextured, table);
  WidenQuad(quad);
}

void Renderer::Vdp1FinishQuad(Quad& quad, const Command& command, uint16_t flags, const uint16_t* gouraud) {
  const uint16_t* w = command.words;
  const float sx = static_cast<float>(systemClip[0]) + 1.0f, sy = static_cast<float>(systemClip[1]) + 1.0f;
  quad.clip[0] = quad.clip[1] = 0.0f;
  quad.clip[2] = sx;
  quad.clip[3] = sy;
  std::fill(quad.clipOut, quad.clipOut + 4, 0.0f);
  const uint16_t mode = w[kPmod];
  if (mode & 0x400) {
    const float x1 = userClip[0], y1 = userClip[1];
    const float x2 = static_cast<float>(userClip[2]) + 1.0f, y2 = static_cast<float>(userClip[3]) + 1.0f;
    // Outside mode keeps the system clip and cuts a hole in it; inside mode narrows it, with the
    // right and bottom edges held to the system clip.
    if (mode & 0x200) {
      quad.clipOut[0] = x1;
      quad.clipOut[1] = y1;
      quad.clipOut[2] = x2;
      quad.clipOut[3] = y2;
    } else {
      quad.clip[0] = x1;
      quad.clip[1] = y1;
      quad.clip[2] = std::min(x2, sx);
      quad.clip[3] = std::min(y2, sy);
    }
  }
  const uint32_t colourMode = (mode >> 3) & 7;
  quad.texture = static_cast<uint32_t>(w[kSrca]) * 8;
  // Rounds the address down to 16 bytes: 0x0003 * 8 = 24 becomes 16.
  if (colourMode == 5)
    quad.texture &= ~15u;
  quad.width = static_cast<uint16_t>(((w[kSize] >> 8) & 0x3F) * 8);
  quad.height = static_cast<uint16_t>(w[kSize] & 0xFF);
  quad.colour = w[kColr];
  quad.mode = mode;
  quad.flags = static_cast<uint16_t>(flags | (vdp1.eos ? kQuadEndOfSprite : 0));
  quad.lines = 1;
  for (uint32_t i = 0; i < 4; ++i)
    quad.gouraud[i] = gouraud ? gouraud[i] : 0;
  if (NotOnGpu(mode))
    ++gpuUnsupportedCommands;
}

// Moves a quad into the widescreen sprite area: everything keeps its place
// relative to the 4:3 picture, but clip edges on the 4:3 edges stretch to
// the edges of the wide area.
void Renderer::WidenQuad(Quad& quad) const {
  const uint32_t margin = WideMargin();
  if (!margin)
    return;
  const float m = static_cast<float>(margin);
  const float visible = VisibleWidth();
  for (auto& corner : quad.corners)
    corner[0] += m;
  // With 320 visible dots and a margin of 54, a clip of 0 to 320 becomes 0 to 428, while 16 to 304
  // just moves to 70 to 358.
  quad.clip[0] = quad.clip[0] <= 0.0f ? 0.0f : quad.clip[0] + m;
  quad.clip[2] = quad.clip[2] >= visible ? visible + 2.0f * m : quad.clip[2] + m;
  // An empty area must stay all zero, which means no exclusion.
  if (quad.clipOut[2] > quad.clipOut[0]) {
    quad.clipOut[0] += m;
    quad.clipOut[2] += m;
  }
}

void Renderer::Vdp1Erase() {
  const uint32_t limit = (vdp2.horizontalRes & 1) ? 428 : 400;
  const uint32_t left = std::min<uint32_t>(vdp1.latchedEraseLeft, limit);
  uint32_t right = std::min<uint32_t>(vdp1.latchedEraseRight, limit);
  if (left >= right)
    return;
  const uint32_t shift = vdp2.interlace == 3 ? 1 : 0;
  const uint32_t rows = height >> shift;
  const uint32_t top = std::min<uint32_t>(vdp1.latchedEraseTop, rows) << shift;
  const uint32_t bottom = (std::min<uint32_t>(vdp1.latchedEraseBottom, rows) << shift) + 1;
  if (top >= bottom)
    return;
  // A full-width erase also clears both margins; left is already 0, the edge of the wide area, so
  // just right grows.
  if (left == 0 && static_cast<float>(right) >= VisibleWidth())
    right += 2 * WideMargin();

  // Pushed before the quad, so that the current size is the new quad's index.
  frame.events.push_back({Vdp1Event::kErase, static_cast<uint32_t>(frame.quads.size()), 1, 0});
  Quad& quad = frame.quads.emplace_back();
  const float l = static_cast<float>(left), r = static_cast<float>(right);
  const float t = static_cast<float>(top), b = static_cast<float>(bottom);
  const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
  std::copy(&corners[0][0], &corners[0][0] + 8, &quad.corners[0][0]);
  // The new quad starts zeroed, so the clip needs its far edges or it would drop everything.
  quad.clip[2] = quad.clip[3] = 4096.0f;
  quad.colour = vdp1.latchedEraseColor;
  quad.flags = kQuadUntextured | kQuadErase;
  quad.lines = 1;
}

bool Renderer::RoomForQuad() {
  if (frame.quads.size() < kMaxFrameQuads)
    return true;
  ++gpuDroppedQuads;
  return false;
}

void Renderer::Vdp1EndDraw() {
  const uint32_t quads = static_cast<uint32_t>(frame.quads.size());
  const Quad* drawn = frame.quads.data() + drawStart;
  const uint32_t count = quads - drawStart;
  std::vector<std::vector<uint8_t>>& copies = frame.snapshots;
  const uint8_t* vram = memory.vdp1Ram;
  // A draw reads its texels from the copy of an earlier draw when VRAM still
  // holds them unchanged. Past the most copies a frame holds, the draw's own
  // texels go into the last copy, which the earlier draws sharing it then
  // read too.
  auto same = [&](uint32_t at, uint32_t bytes) {
    // Compares with the newest copy only; a stretch that does not wrap has rest 0, and the second
    // comparison then succeeds.
    const Stretch s = Wrapped(at, bytes);
    const uint8_t* copy = copies.back().data();
    return std::memcmp(copy + s.at, vram + s.at, s.first) == 0 && std::memcmp(copy, vram, s.rest) == 0;
  };
  if (copies.empty()) {
    copies.emplace_back(vram, vram + kVdp1RamBytes);
  } else if (!EveryTexelRange(drawn, count, same)) {
    if (copies.size() < kMaxFrameSnapshots) {
      copies.emplace_back(vram, vram + kVdp1RamBytes);
    } else {
      EveryTexelRange(drawn, count, [&](uint32_t at, uint32_t bytes) {
        const Stretch s = Wrapped(at, bytes);
        uint8_t* copy = copies.back().data();
        std::memcpy(copy + s.at, vram + s.at, s.first);
        std::memcpy(copy, vram, s.rest);
        return true;
      });
    }
  }
  // Recorded after the copies are settled, because the draw uses the last one.
  frame.events.push_back({Vdp1Event::kDraw, drawStart, count, static_cast<uint32_t>(copies.size() - 1)});
}

void Renderer::Vdp1Swap() { frame.events.push_back({Vdp1Event::kSwap, 0, 0, 0}); }

} // namespace vantor::video
