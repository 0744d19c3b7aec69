// The HUD: the game module's circles, diagram and text lines and the front
// end's note, drawn into a picture scaled to its height (one unit per
// 240 rows), or into a transparent layer that the GPU renderer lays over its
// output.

#include "frontend/hud.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "frontend/frontend_sdl.h"
#include "runtime/game.h"
#include "settings/menu_font.h"

namespace port {

namespace {

std::string g_note;
uint64_t g_noteSerial = 0;

constexpr uint32_t kPanelRed = 20;
constexpr uint32_t kPanelGreen = 22;
constexpr uint32_t kPanelBlue = 30;
constexpr uint32_t kPanelWeight = 215;
constexpr uint32_t kFilledWeight = 120;
constexpr uint32_t kRingWeight = 255;
constexpr uint32_t kTextWhite = 0xFFFFFFFFu;
constexpr uint32_t kMaxLayerRows = 720;

// The picture being drawn on and the sizes that follow from its height.
struct Canvas {
  uint32_t* pixels;
  int width;
  int height;
  float scale; // one unit per 240 rows, never below 1
  float ring;  // width of a ring's band
};

Canvas MakeCanvas(uint32_t* pixels, int width, int height) {
  const float units = static_cast<float>(height) / 240.0f;
  const float scale = units < 1.0f ? 1.0f : units;
  const float ring = units < 1.0f ? 1.0f : std::max(1.0f, 0.6f * scale);
  return {pixels, width, height, scale, ring};
}

// Truncates toward zero; values beyond int's range (or not a number, from a
// zero data range) are held inside it so that the clipping below still works.
int ToInt(float value) {
  if (!(value == value))
    return 0;
  if (value >= static_cast<float>(INT_MAX / 2))
    return INT_MAX / 2;
  if (value <= static_cast<float>(INT_MIN / 2))
    return INT_MIN / 2;
  return static_cast<int>(value);
}

uint32_t Opaque(uint32_t red, uint32_t green, uint32_t blue) { return 0xFF000000u | blue << 16 | green << 8 | red; }

// Lays (red, green, blue) with weight a over the pixel; over an opaque pixel
// this mixes by a/255, over a transparent one it leaves the colour with alpha a.
void Blend(uint32_t& pixel, uint32_t red, uint32_t green, uint32_t blue, uint32_t a) {
  const uint32_t k = 255 - a;
  const uint32_t destAlpha = pixel >> 24;
  const uint32_t outAlpha = destAlpha * k / 255 + a;
  auto channel = [&](uint32_t dest, uint32_t source) { return (dest * destAlpha * k / 255 + source * a) / outAlpha; };
  const uint32_t r = channel(pixel & 0xFF, red);
  const uint32_t g = channel(pixel >> 8 & 0xFF, green);
  const uint32_t b = channel(pixel >> 16 & 0xFF, blue);
  pixel = outAlpha << 24 | b << 16 | g << 8 | r;
}

// A pixel range [from, to) within the picture; empty when to <= from.
struct Span {
  int from;
  int to;
};

Span Clip(int from, int to, int low, int high) { return {std::max(from, low), std::min(to, high)}; }

void BlendRect(Canvas& c, Span columns, Span rows, uint32_t red, uint32_t green, uint32_t blue, uint32_t a) {
  for (int y = rows.from; y < rows.to; ++y)
    for (int x = columns.from; x < columns.to; ++x)
      Blend(c.pixels[size_t(y) * size_t(c.width) + size_t(x)], red, green, blue, a);
}

void FillRect(Canvas& c, Span columns, Span rows, uint32_t colour) {
  if (columns.to <= columns.from)
    return;
  for (int y = rows.from; y < rows.to; ++y)
    std::fill(c.pixels + size_t(y) * size_t(c.width) + size_t(columns.from),
              c.pixels + size_t(y) * size_t(c.width) + size_t(columns.to), colour);
}

// Weight of a round shape whose pixels are set to the opaque colour instead.
constexpr uint32_t kSetOpaque = 0;

// A disc or ring (the outer band of width ring) around (cx, cy), within the
// columns and rows given; blended with weight a, or set for kSetOpaque.
void DrawRound(Canvas& c, float cx, float cy, float r, bool filled, Span box_x, Span box_y, uint32_t red,
               uint32_t green, uint32_t blue, uint32_t a) {
  const Span columns = Clip(ToInt(cx - r - 1.0f), ToInt(r + cx + 2.0f), box_x.from, box_x.to);
  const Span rows = Clip(ToInt(cy - r - 1.0f), ToInt(r + cy + 2.0f), box_y.from, box_y.to);
  for (int y = rows.from; y < rows.to; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - cy;
    for (int x = columns.from; x < columns.to; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Written so that a distance that is not a number covers nothing.
      if (!(d <= r) || (!filled && !(d >= r - c.ring)))
        continue;
      uint32_t& pixel = c.pixels[size_t(y) * size_t(c.width) + size_t(x)];
      if (a == kSetOpaque)
        pixel = Opaque(red, green, blue);
      else
        Blend(pixel, red, green, blue, a);
    }
  }
}

void DrawCircles(Canvas& c) {
  const float w = static_cast<float>(c.width);
  const float h = static_cast<float>(c.height);
  for (const vantor::HudCircle& circle : vantor::HudCircles()) {
    const float r = std::max(1.5f, circle.radius * h);
    DrawRound(c, circle.x * w, circle.y * h, r, circle.filled != 0, {0, c.width}, {0, c.height}, circle.r, circle.g,
              circle.b, circle.filled != 0 ? kFilledWeight : kRingWeight);
  }
}

void DrawDiagram(Canvas& c) {
  const vantor::HudDiagram& diagram = vantor::TheHudDiagram();
  const float w = static_cast<float>(c.width);
  const float h = static_cast<float>(c.height);
  const int pw = ToInt(diagram.width * h);
  const int ph = ToInt(diagram.height * h);
  if (pw <= 0 || ph <= 0 || pw > c.width || ph > c.height)
    return;
  int left = ToInt(diagram.x * w);
  if (diagram.anchor == 0)
    left -= pw / 2;
  else if (diagram.anchor > 0)
    left -= pw;
  left = left < 0 ? 0 : std::min(left, c.width - pw);
  int top = ToInt(diagram.y * h);
  top = top < 0 ? 0 : std::min(top, c.height - ph);

  const Span panelX = Clip(left, left + pw, 0, c.width);
  const Span panelY = Clip(top, top + ph, 0, c.height);
  BlendRect(c, panelX, panelY, kPanelRed, kPanelGreen, kPanelBlue, kPanelWeight);

  const float fw = static_cast<float>(pw);
  const float fh = static_cast<float>(ph);
  for (const vantor::HudCircle& dot : diagram.dots) {
    // Data y grows upward from the panel's bottom.
    const float px = static_cast<float>(left) + dot.x * fw / diagram.rangeX;
    const float py = static_cast<float>(top + ph) - dot.y * fh / diagram.rangeY;
    const float rr = std::max(1.0f, dot.radius * fw / diagram.rangeX);
    DrawRound(c, px, py, rr, dot.filled != 0, panelX, panelY, dot.r, dot.g, dot.b, kSetOpaque);
  }
}

void DrawLine(Canvas& c, float x, float y, int32_t anchor, const std::string& text) {
  if (text.empty())
    return;
  const float s = c.scale;
  const float w = static_cast<float>(c.width);
  const float h = static_cast<float>(c.height);
  const float pad = 3.0f * s;
  const float bw = static_cast<float>(recomp::text::kGlyphAdvance) * static_cast<float>(text.size()) * s + 2.0f * pad;
  const float bh = static_cast<float>(recomp::text::kGlyphRows) * s + 2.0f * pad;

  float x0 = x * w;
  if (anchor == 0)
    x0 -= bw / 2.0f;
  else if (anchor > 0)
    x0 -= bw;
  x0 = x0 < 0.0f ? 0.0f : std::min(x0, std::max(0.0f, w - bw));
  float y0 = y * h;
  y0 = y0 < 0.0f ? 0.0f : std::min(y0, std::max(0.0f, h - bh));

  BlendRect(c, Clip(ToInt(x0), ToInt(x0 + bw), 0, c.width), Clip(ToInt(y0), ToInt(y0 + bh), 0, c.height), kPanelRed,
            kPanelGreen, kPanelBlue, kPanelWeight);

  float pen = x0 + pad;
  for (const char ch : text) {
    if (pen >= w)
      break; // the rest is cut at the right edge
    const uint8_t* glyph = recomp::text::Glyph(static_cast<unsigned char>(ch));
    for (int k = 0; k < recomp::text::kGlyphColumns; ++k) {
      const float left = pen + static_cast<float>(k) * s;
      const Span columns = Clip(ToInt(left), ToInt(left + s), 0, c.width);
      for (int r = 0; r < recomp::text::kGlyphRows; ++r) {
        if (!(glyph[k] >> r & 1))
          continue;
        const float top = y0 + pad + static_cast<float>(r) * s;
        FillRect(c, columns, Clip(ToInt(top), ToInt(top + s), 0, c.height), kTextWhite);
      }
    }
    pen += static_cast<float>(recomp::text::kGlyphAdvance) * s;
  }
}

} // namespace

void SetHudNote(const std::string& text) {
  if (text == g_note)
    return;
  g_note = text;
  ++g_noteSerial;
}

uint64_t HudShownSerial() { return vantor::HudSerial() + g_noteSerial; }

bool HudShows() {
  return !g_note.empty() || !vantor::Hud().empty() || !vantor::HudCircles().empty() ||
         vantor::TheHudDiagram().width > 0;
}

void DrawHud(uint32_t* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0)
    return;
  Canvas canvas = MakeCanvas(pixels, width, height);
  DrawCircles(canvas);
  DrawDiagram(canvas);
  for (const vantor::HudLine& line : vantor::Hud())
    DrawLine(canvas, line.x, line.y, line.anchor, line.text);
  DrawLine(canvas, 0.5f, 0.02f, 0, g_note);
}

void Port::UpdateHud() {
  if (!gpu)
    return;
  static uint64_t drawnSerial = ~uint64_t{0};
  static uint32_t drawnWidth = 0;
  static uint32_t drawnHeight = 0;
  static std::vector<uint32_t> layer;

  const uint64_t serial = HudShownSerial();
  const uint32_t width = gpu->outputWidth;
  const uint32_t height = gpu->outputHeight;
  if (serial == drawnSerial && width == drawnWidth && height == drawnHeight)
    return;
  drawnSerial = serial;
  drawnWidth = width;
  drawnHeight = height;

  if (HudShows() && width != 0 && height != 0) {
    // The layer is drawn at no more than 720 rows; the GPU scales it up.
    const uint32_t lh = std::min(height, kMaxLayerRows);
    const uint64_t across = uint64_t{width} * lh;
    const uint32_t lw = across < height ? 1 : static_cast<uint32_t>(across / height);
    layer.assign(size_t{lw} * lh, 0);
    DrawHud(layer.data(), static_cast<int>(lw), static_cast<int>(lh));
    gpu->SetHudLayer(layer.data(), lw, lh);
    return;
  }
  // Nothing to show: the output goes back to the picture without the HUD.
  if (gpu->hudPresent)
    gpu->hudChanged = 1;
  gpu->hudPresent = 0;
}

} // namespace port
