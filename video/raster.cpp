// VDP1 commands drawn on the CPU: the clip and local-coordinate commands,
// the corner rules of normal, scaled and distorted sprites, polygons as
// lines between their two side edges, lines and polylines, and the erase of
// the displayed framebuffer.

#include <algorithm>
#include <cstdlib>

#include "video/renderer.h"

namespace vantor::video {

namespace {

enum Word : uint32_t {
  kCtrl = 0, kPmod = 2, kColr = 3, kSrca = 4, kSize = 5, kXa = 6, kYa = 7, kXb = 8, kYb = 9, kXc = 10, kYc = 11,
  kXd = 12, kYd = 13, kGrda = 14,
};
constexpr uint16_t kGouraud = 0x4;
constexpr uint32_t kEraseMask = 0x3FFFE;

inline int32_t Wrap13(int32_t v) { return SignExtend13(static_cast<uint32_t>(v)); }

// Nothing of these points can be seen: all left of or above the framebuffer,
// or all right of or below the system window.
bool OffScreen(const CoordS32* p, int count, int32_t systemX, int32_t systemY) {
  bool allLeft = true, allAbove = true;
  int32_t minX = p[0].x, minY = p[0].y;
  for (int i = 0; i < count; ++i) {
    allLeft &= p[i].x < 0;
    allAbove &= p[i].y < 0;
    minX = std::min(minX, p[i].x);
    minY = std::min(minY, p[i].y);
  }
  return allLeft || allAbove || minX > systemX || minY > systemY;
}

void ReadGouraud(const uint8_t* vram, uint16_t grda, Color555 out[4]) {
  for (uint32_t i = 0; i < 4; ++i)
    out[i] = Vdp1Word(vram, grda * 8u + 2 * i);
}

// One side of a quad, walked from its first corner to its second: its point
// takes one Bresenham step whenever its share of the quad's lines comes due,
// and its Gouraud colour moves with it.
struct Edge {
  CoordS32 point;
  int32_t length, absX, absY, unitX, unitY;
  int32_t lineError, lineThreshold;
  int32_t errorX, errorY, thresholdX, thresholdY;
  bool shaded;
  GouraudWalk gouraud;

  void Start(CoordS32 from, CoordS32 to, bool shade, Color555 g0, Color555 g1) {
    point = from;
    const int32_t dx = Wrap13(to.x - from.x), dy = Wrap13(to.y - from.y);
    absX = std::abs(dx);
    absY = std::abs(dy);
    length = std::max(absX, absY);
    unitX = dx < 0 ? -1 : dx > 0 ? 1 : 0;
    unitY = dy < 0 ? -1 : dy > 0 ? 1 : 0;
    lineThreshold = (absX >= absY ? dx : dy) < 0 ? -1 : 0;
    errorX = errorY = Wrap13(-(length + 1));
    thresholdX = dy < 0 ? -1 : 0;
    thresholdY = dx < 0 ? -1 : 0;
    shaded = shade;
    if (shade)
      gouraud.Start(g0, g1, length);
  }
  void Advance(int32_t n) {
    lineError = Wrap13(lineError + 2 * length);
    if (lineError < lineThreshold)
      return;
    lineError = Wrap13(lineError - 2 * n);
    errorX = Wrap13(errorX + 2 * absX);
    if (errorX >= thresholdX) {
      point.x += unitX;
      errorX = Wrap13(errorX - 2 * length);
    }
    errorY = Wrap13(errorY + 2 * absY);
    if (errorY >= thresholdY) {
      point.y += unitY;
      errorY = Wrap13(errorY - 2 * length);
    }
    if (shaded)
      gouraud.Step();
  }
  Color555 Color() const { return shaded ? gouraud.Color() : 0; }
};

// 1 when the turns at all four corners go the same way (a convex quad, or a
// degenerate one), else 0.
int32_t ShapeFlag(CoordS32 a, CoordS32 b, CoordS32 c, CoordS32 d) {
  const CoordS32 p[4] = {a, b, c, d};
  bool positive = false, negative = false;
  for (int i = 0; i < 4; ++i) {
    const CoordS32 o = p[i], q = p[(i + 1) & 3], r = p[(i + 2) & 3];
    const int64_t cross = static_cast<int64_t>(q.x - o.x) * (r.y - q.y) - static_cast<int64_t>(q.y - o.y) * (r.x - q.x);
    positive |= cross > 0;
    negative |= cross < 0;
  }
  return positive && negative ? 0 : 1;
}

} // namespace

bool Renderer::DrawingStateCommand(const Command& command) {
  const uint16_t* w = command.words;
  switch (w[kCtrl] & 0xF) {
  case 8:
  case 11:
    userClip[0] = w[kXa];
    userClip[1] = w[kYa];
    userClip[2] = w[kXc];
    userClip[3] = w[kYc];
    return true;
  case 9:
    systemClip[0] = w[kXc];
    systemClip[1] = w[kYc];
    return true;
  case 10:
    local[0] = SignExtend13(w[kXa]);
    local[1] = SignExtend13(w[kYa]);
    return true;
  default: return (w[kCtrl] & 8) != 0; // types 12-15 draw nothing
  }
}

void Renderer::RasterCommand(const Command& command) {
  const uint16_t* w = command.words;
  const uint32_t type = w[kCtrl] & 0xF;
  if (DrawingStateCommand(command) || !vdp2.shown[0])
    return;
  auto at = [&](uint32_t xWord) {
    return CoordS32{SignExtend13(w[xWord]) + local[0], SignExtend13(w[xWord + 1]) + local[1]};
  };
  const CoordS32 a = at(kXa), b = at(kXb), c = at(kXc), d = at(kXd);
  switch (type) {
  case 0: { // normal sprite: the texture's own size
    const int32_t width = std::max<int32_t>((w[kSize] >> 8 & 0x3F) * 8, 1);
    const int32_t height = std::max<int32_t>(w[kSize] & 0xFF, 1);
    RasterQuad(command, a, {a.x + width - 1, a.y}, {a.x + width - 1, a.y + height - 1}, {a.x, a.y + height - 1},
               true);
    return;
  }
  case 1: { // scaled sprite: two corners, or a size around the zoom point
    const int32_t xa = SignExtend13(w[kXa]), xb = SignExtend13(w[kXb]), xc = SignExtend13(w[kXc]);
    const int32_t ya = SignExtend13(w[kYa]), yb = SignExtend13(w[kYb]), yc = SignExtend13(w[kYc]);
    int32_t x0, x1, y0, y1;
    ZoomSpan(w[kCtrl] >> 8 & 3, xa, xb, xc, x0, x1);
    ZoomSpan(w[kCtrl] >> 10 & 3, ya, yb, yc, y0, y1);
    x0 += local[0], x1 += local[0], y0 += local[1], y1 += local[1];
    RasterQuad(command, {x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, true);
    return;
  }
  case 2:
  case 3: RasterQuad(command, a, b, c, d, true); return;
  case 4: RasterQuad(command, a, b, c, d, false); return;
  default: break;
  }
  Color555 g[4];
  ReadGouraud(memory.vdp1Ram, w[kGrda], g);
  if (type == 6) {
    RasterLine(a, b, w[kPmod], w[kColr], g[0], g[1], false);
    return;
  }
  const CoordS32 p[4] = {a, b, c, d};
  if (OffScreen(p, 4, systemClip[0], systemClip[1]))
    return;
  for (int i = 0; i < 4; ++i)
    RasterLine(p[i], p[(i + 1) & 3], w[kPmod], w[kColr], g[i], g[(i + 1) & 3], false);
}

void Renderer::RasterQuad(const Command& command, CoordS32 a, CoordS32 b, CoordS32 c, CoordS32 d, bool textured) {
  const CoordS32 corners[4] = {a, b, c, d};
  if (OffScreen(corners, 4, systemClip[0], systemClip[1]))
    return;
  const uint16_t* w = command.words;
  const uint16_t mode = w[kPmod];
  const bool shaded = mode & kGouraud;
  Color555 g[4] = {};
  if (shaded)
    ReadGouraud(memory.vdp1Ram, w[kGrda], g);
  Edge left, right;
  left.Start(a, d, shaded, g[0], g[3]);
  right.Start(b, c, shaded, g[1], g[2]);
  const int32_t n = std::max(left.length, right.length) & 0xFFF;
  left.lineError = right.lineError = Wrap13(-(n + 1));

  // Texel rows run from the first to the last over the quad's lines.
  Texture texture = {};
  uint32_t rowBytes = 0;
  int32_t rows = 1, row = 0, rowUnit = 1, rowError = 0;
  uint32_t base = 0;
  if (textured) {
    const uint32_t colorMode = mode >> 3 & 7;
    texture.width = (w[kSize] >> 8 & 0x3F) * 8u;
    texture.mode = mode;
    texture.color = w[kColr];
    texture.flipH = (w[kCtrl] & 0x10) != 0;
    base = colorMode == 5 ? (w[kSrca] / 2u) * 16u : w[kSrca] * 8u;
    rowBytes = colorMode <= 1 ? texture.width / 2 : colorMode <= 4 ? texture.width : texture.width * 2;
    if (texture.width) {
      rows = std::max<int32_t>(w[kSize] & 0xFF, 1);
      if (w[kCtrl] & 0x20) {
        row = rows - 1;
        rowUnit = -1;
      }
    }
    rowError = -(n + 1);
  }

  // A quad stops at the first line that draws nothing once more runs of
  // drawn lines have been seen than its shape allows.
  const int32_t shape = ShapeFlag(a, b, c, d);
  int32_t runs = 0;
  bool lastDrew = false;
  for (int32_t i = 0;; ++i) {
    bool drew;
    if (textured) {
      texture.address = base + static_cast<uint32_t>(row) * rowBytes;
      drew = RasterTexturedLine(left.point, right.point, texture, left.Color(), right.Color(), true);
    } else {
      drew = RasterLine(left.point, right.point, mode, w[kColr], left.Color(), right.Color(), true);
    }
    if (drew && !lastDrew)
      ++runs;
    if (!drew && runs > shape)
      return;
    lastDrew = drew;
    if (i == n)
      return;
    left.Advance(n);
    right.Advance(n);
    if (rows > 1) {
      rowError += 2 * (rows - 1);
      while (rowError >= 0) {
        rowError -= 2 * n;
        row = std::clamp(row + rowUnit, 0, rows - 1);
      }
    }
  }
}

void Renderer::RasterErase(uint64_t budget) {
  uint8_t* fb = displayedFramebuffer ? memory.framebuffer1 : memory.framebuffer0;
  const uint32_t limit = vdp2.horizontalRes & 1 ? 428 : 400;
  const uint32_t left = std::min<uint32_t>(vdp1.latchedEraseLeft, limit);
  const uint32_t right = std::min<uint32_t>(vdp1.latchedEraseRight, limit);
  const uint32_t s = vdp2.interlace == 3 ? 1 : 0;
  const uint32_t h = height >> s;
  const uint32_t top = std::min<uint32_t>(vdp1.latchedEraseTop, h) << s;
  const uint32_t bottom = std::min<uint32_t>(vdp1.latchedEraseBottom, h) << s;
  if (top > bottom || left >= right)
    return;
  const uint8_t hi = static_cast<uint8_t>(vdp1.latchedEraseColor >> 8), lo = static_cast<uint8_t>(vdp1.latchedEraseColor);
  uint64_t remaining = budget;
  for (uint32_t y = top; y <= bottom; ++y) {
    for (uint32_t x = left; x < right; ++x) {
      uint8_t* p = fb + ((((y << vdp1.eraseShift) + x) * 2) & kEraseMask);
      p[0] = hi;
      p[1] = lo;
      // A budget of b pixels lets b + 1 through; 0 means no budget.
      if (budget) {
        if (remaining == 0)
          return;
        --remaining;
      }
    }
  }
}

} // namespace vantor::video
