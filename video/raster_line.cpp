// The dot walk of one VDP1 line: Bresenham steps with the VDP1's own error
// counters, the gap-filling dot of polygon and sprite lines, the clip
// windows, mesh and interlace, Gouraud shading, the texels of a sprite row,
// and the colour calculations that combine a dot with the framebuffer.

#include <algorithm>
#include <cstdlib>

#include "video/renderer.h"

namespace vantor::video {

namespace {

constexpr uint32_t kFramebufferMask = 0x3FFFF;
constexpr uint16_t kMsbOn = 0x8000, kHighSpeedShrink = 0x1000, kUserClip = 0x400, kClipOutside = 0x200;
constexpr uint16_t kMesh = 0x100, kEndCodesOff = 0x80, kTransparentOn = 0x40, kGouraud = 0x4;

inline uint16_t Halve(uint16_t c) { return static_cast<uint16_t>((c & 0x8000) | ((c >> 1) & 0x3DEF)); }

// The colour calculation of CMDPMOD bits 1-0 between a dot's colour and the
// pixel M already there.
inline uint16_t Combine(uint16_t mode, uint16_t color, uint16_t m) {
  switch (mode & 3) {
  case 1: return m & 0x8000 ? Halve(m) : m; // shadow darkens only what was drawn
  case 2: return Halve(color);
  case 3:
    if (!(m & 0x8000))
      return color;
    return static_cast<uint16_t>((m & 0x8000) | ((((m & 0x1F) + (color & 0x1F)) >> 1)) |
                                 ((((m >> 5 & 0x1F) + (color >> 5 & 0x1F)) >> 1) << 5) |
                                 ((((m >> 10 & 0x1F) + (color >> 10 & 0x1F)) >> 1) << 10));
  default: return color;
  }
}

inline bool InsideClips(const RasterTarget& t, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x > t.systemX || y > t.systemY)
    return false;
  if (t.userClip) {
    const bool inside = x >= t.userX1 && x <= t.userX2 && y >= t.userY1 && y <= t.userY2;
    if (inside == static_cast<bool>(t.clipOutside))
      return false;
  }
  return true;
}

// Writes one dot that passed the clips (mesh and interlace may still drop it).
inline void Plot(const RasterTarget& t, int32_t x, int32_t y, uint16_t color) {
  if ((t.mode & kMesh) && ((x ^ y) & 1))
    return;
  int32_t row = y;
  if (t.doubleInterlace) {
    if (t.fieldOnly && (y & 1) != t.field)
      return;
    row = y >> 1;
  }
  const uint32_t index = static_cast<uint32_t>(row) * t.framebufferWidth + static_cast<uint32_t>(x);
  if (t.eightBit) {
    if (t.mode & kMsbOn) {
      t.framebuffer[index & kFramebufferMask & ~1u] |= 0x80;
      return;
    }
    uint8_t& p = t.framebuffer[index & kFramebufferMask];
    p = static_cast<uint8_t>(Combine(t.mode, color, p));
    return;
  }
  uint8_t* p = t.framebuffer + ((2 * index) & kFramebufferMask);
  if (t.mode & kMsbOn) {
    p[0] |= 0x80;
    return;
  }
  const uint16_t out = Combine(t.mode, color, static_cast<uint16_t>(p[0] << 8 | p[1]));
  p[0] = static_cast<uint8_t>(out >> 8);
  p[1] = static_cast<uint8_t>(out);
}

// What a texel asks of its dot.
enum class Texel { kDraw, kSkip, kEnd };

inline Texel ReadTexel(const uint8_t* vram, const Renderer::Texture& tex, uint32_t tx, uint16_t& color) {
  uint32_t code, endCode;
  bool transparent;
  switch (tex.mode >> 3 & 7) {
  case 0:
  case 1: {
    const uint8_t byte = vram[(tex.address + tx / 2) & kVramMask];
    code = tx & 1 ? byte & 0xF : byte >> 4;
    endCode = 0xF;
    transparent = code == 0;
    if ((tex.mode >> 3 & 7) == 0)
      color = static_cast<uint16_t>(code | (tex.color & 0xFFF0));
    else // a colour lookup table of 16 words
      color = Vdp1Word(vram, code * 2 + tex.color * 8u);
    break;
  }
  case 2:
  case 3:
  case 4: {
    static constexpr uint32_t kMasks[3] = {0x3F, 0x7F, 0xFF};
    code = vram[(tex.address + tx) & kVramMask];
    const uint32_t mask = kMasks[(tex.mode >> 3 & 7) - 2];
    endCode = 0xFF;
    transparent = code == 0;
    color = static_cast<uint16_t>((code & mask) | (tex.color & ~mask & 0xFFFF));
    break;
  }
  default:
    code = Vdp1Word(vram, tex.address + 2 * tx);
    endCode = 0x7FFF;
    transparent = !(code & 0x8000);
    color = static_cast<uint16_t>(code);
    break;
  }
  // Unlike the GPU path, an end code ends the rest of the line.
  if (code == endCode && !(tex.mode & kEndCodesOff))
    return Texel::kEnd;
  if (transparent && !(tex.mode & kTransparentOn))
    return Texel::kSkip;
  return Texel::kDraw;
}

// How many of the next dots surely lie more than two units beyond 0..limit
// on one axis, moving by at most one unit per dot in the direction of
// `unit` (0: not moving); kForever when they never come back. A dot that
// far out fails the clips, and so does the gap-filling dot beside it.
constexpr int32_t kForever = 0x7FFFFFFF;
inline int32_t StepsOutside(int32_t at, int32_t unit, int32_t limit) {
  if (at < -2)
    return unit > 0 ? -3 - at : kForever;
  if (at > limit + 2)
    return unit < 0 ? at - limit - 3 : kForever;
  return 0;
}

// The texel column after `steps` more dots of a line of `major` + 1 dots,
// as that many column steps leave it; `error` (below 0 between dots) is
// moved along.
inline uint32_t SkipColumns(uint32_t column, int32_t& error, uint32_t columns, int32_t major, int64_t steps) {
  const int64_t total = error + steps * 2 * (static_cast<int64_t>(columns) - 1);
  const int64_t moves = total >= 0 ? total / (int64_t{2} * major) + 1 : 0;
  error = static_cast<int32_t>(total - moves * 2 * major);
  return static_cast<uint32_t>(std::min<int64_t>(column + moves, columns - 1));
}

template <bool kTextured>
bool WalkLine(const RasterTarget& t, const uint8_t* vram, CoordS32 p0, CoordS32 p1, uint16_t flatColor,
              const Renderer::Texture* tex, uint8_t eos, Color555 g0, Color555 g1, bool quadLine) {
  // Nothing to draw when both ends lie beyond one edge of the system window.
  if ((p0.x < 0 && p1.x < 0) || (p0.y < 0 && p1.y < 0) || (p0.x > t.systemX && p1.x > t.systemX) ||
      (p0.y > t.systemY && p1.y > t.systemY))
    return false;
  const int32_t dx = p1.x - p0.x, dy = p1.y - p0.y;
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  const bool majorY = ax < ay;
  const int32_t major = majorY ? ay : ax, minor = majorY ? ax : ay;
  const int32_t majorDelta = majorY ? dy : dx, minorDelta = majorY ? dx : dy;
  const int32_t majorUnit = majorDelta < 0 ? -1 : 1, minorUnit = minorDelta < 0 ? -1 : minorDelta > 0 ? 1 : 0;
  const int32_t threshold = quadLine ? -1 : majorDelta < 0 ? 1 : 0;
  int32_t error = SignExtend13(static_cast<uint32_t>(quadLine ? major : major + 1));
  int32_t x = p0.x, y = p0.y;
  // The gap-filling dot steps back on y when both deltas share a sign, else on x.
  const bool backOnY = (dx < 0) == (dy < 0);
  const int32_t backX = backOnY ? 0 : (dx < 0 ? 1 : -1), backY = backOnY ? (dy < 0 ? 1 : -1) : 0;

  bool minorMoved = false;
  auto minorStep = [&] {
    error += 2 * major;
    if (majorY)
      x += minorUnit;
    else
      y += minorUnit;
    minorMoved = true;
  };
  if (error <= threshold)
    minorStep();

  const bool shaded = t.mode & kGouraud;
  GouraudWalk gouraud;
  if (shaded)
    gouraud.Start(g0, g1, major);

  // Texel columns stepped over the dots like rows over a quad's lines; a
  // shrunk sprite reads every second texel, even or odd by EOS.
  uint32_t columns = 1, column = 0;
  int32_t columnError = 0;
  bool halved = false;
  if constexpr (kTextured) {
    columns = tex->width ? tex->width : 1;
    halved = (tex->mode & kHighSpeedShrink) && static_cast<uint32_t>(major) + 1 < tex->width;
    if (halved)
      columns /= 2;
    columnError = -major - 1;
  }

  // One dot further along the line.
  auto step = [&] {
    minorMoved = false;
    if (majorY)
      y += majorUnit;
    else
      x += majorUnit;
    error -= 2 * minor;
    if (error <= threshold)
      minorStep();
    if (shaded)
      gouraud.Step();
    if constexpr (kTextured) {
      columnError += 2 * (static_cast<int32_t>(columns) - 1);
      while (columnError >= 0) {
        columnError -= 2 * major;
        if (column + 1 < columns)
          ++column;
      }
    }
  };

  bool passed = false;
  for (int32_t i = 0;; ++i) {
    uint16_t color = flatColor;
    bool draw = true;
    if constexpr (kTextured) {
      uint32_t tx = tex->flipH ? columns - 1 - column : column;
      if (halved)
        tx = tx << 1 | eos;
      const Texel texel = ReadTexel(vram, *tex, tx, color);
      if (texel == Texel::kEnd)
        break;
      draw = texel == Texel::kDraw;
    }
    if (shaded)
      color = Shade(color, gouraud.Color());
    if (quadLine && minorMoved) {
      const int32_t fx = x + backX, fy = y + backY;
      if (InsideClips(t, fx, fy)) {
        passed = true;
        if (draw)
          Plot(t, fx, fy, color);
      }
    }
    if (InsideClips(t, x, y)) {
      passed = true;
      if (draw)
        Plot(t, x, y, color);
    } else if (passed && !(t.mode & kClipOutside)) {
      break; // left the window for good
    } else if (i < major) {
      // Dots far outside the system window are walked in one go.
      const int32_t majorAt = majorY ? y : x, minorAt = majorY ? x : y;
      const int32_t majorLimit = majorY ? t.systemY : t.systemX, minorLimit = majorY ? t.systemX : t.systemY;
      const int32_t outside =
          std::max(StepsOutside(majorAt, majorUnit, majorLimit), StepsOutside(minorAt, minorUnit, minorLimit));
      if (outside >= major - i)
        break; // no dot that is left can pass the clips
      bool skip = outside > 0 && error > threshold;
      if constexpr (kTextured) {
        // An end code among the skipped texels would end the line there.
        // With at most one column per dot they read every column from the
        // first to the last; a sprite wider than its line is walked.
        if (skip && !(tex->mode & kEndCodesOff))
          skip = columns - 1 <= static_cast<uint32_t>(major);
        if (skip && !(tex->mode & kEndCodesOff)) {
          int32_t firstError = columnError, lastError = columnError;
          const uint32_t first = SkipColumns(column, firstError, columns, major, 1);
          const uint32_t last = SkipColumns(column, lastError, columns, major, outside);
          uint16_t ignored = 0;
          for (uint32_t c = first; c <= last; ++c) {
            uint32_t tx = tex->flipH ? columns - 1 - c : c;
            if (halved)
              tx = tx << 1 | eos;
            if (ReadTexel(vram, *tex, tx, ignored) == Texel::kEnd)
              return passed;
          }
        }
        if (skip)
          column = SkipColumns(column, columnError, columns, major, outside);
      }
      if (skip) {
        const int64_t lowered = error - int64_t{2} * minor * outside;
        const int64_t moves = lowered > threshold ? 0 : (threshold - lowered) / (int64_t{2} * major) + 1;
        error = static_cast<int32_t>(lowered + int64_t{2} * major * moves);
        const int32_t majorMove = majorUnit * outside, minorMove = static_cast<int32_t>(minorUnit * moves);
        x += majorY ? minorMove : majorMove;
        y += majorY ? majorMove : minorMove;
        if (shaded)
          gouraud.Skip(outside);
        i += outside;
      }
    }
    if (i == major)
      break;
    step();
  }
  return passed;
}

} // namespace

RasterTarget Renderer::RasterTargetFor(uint16_t mode) const {
  RasterTarget t;
  t.framebuffer = displayedFramebuffer ? memory.framebuffer0 : memory.framebuffer1;
  t.framebufferWidth = vdp1.width;
  t.eightBit = vdp1.tvm8Bit;
  t.systemX = systemClip[0];
  t.systemY = systemClip[1];
  t.userClip = (mode & kUserClip) != 0;
  t.clipOutside = (mode & kClipOutside) != 0;
  t.userX1 = userClip[0];
  t.userY1 = userClip[1];
  t.userX2 = userClip[2];
  t.userY2 = userClip[3];
  t.doubleInterlace = vdp1.die;
  t.fieldOnly = vdp2.interlace == 3;
  t.field = vdp1.dil;
  t.mode = mode;
  return t;
}

bool Renderer::RasterLine(CoordS32 p0, CoordS32 p1, uint16_t mode, uint16_t color, Color555 g0, Color555 g1,
                          bool quadLine) {
  return WalkLine<false>(RasterTargetFor(mode), memory.vdp1Ram, p0, p1, color, nullptr, 0, g0, g1, quadLine);
}

bool Renderer::RasterTexturedLine(CoordS32 p0, CoordS32 p1, const Texture& texture, Color555 g0, Color555 g1,
                                  bool quadLine) {
  return WalkLine<true>(RasterTargetFor(texture.mode), memory.vdp1Ram, p0, p1, 0, &texture, vdp1.eos, g0, g1,
                        quadLine);
}

} // namespace vantor::video
