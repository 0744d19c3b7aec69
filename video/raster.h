#pragma once
// Types and small helpers of the VDP1 software rasteriser: points, colour
// words, the Gouraud shading of a colour, and the per-command drawing target
// that every dot of a line is clipped against and written through. The
// rasteriser itself is a set of renderer operations (raster.cpp: commands,
// quads and the erase; raster_line.cpp: the dot walk of a line).

#include <cstdint>

namespace vantor::video {

// A VDP1 point after the local offset is added.
struct CoordS32 {
  int32_t x;
  int32_t y;
};

// A VDP1 colour word: bit 15 MSB, blue 14-10, green 9-5, red 4-0.
using Color555 = uint16_t;

// A big-endian word of VDP1 VRAM, each byte's address wrapped at 512 KiB.
inline uint16_t Vdp1Word(const uint8_t* vram, uint32_t address) {
  return static_cast<uint16_t>(vram[address & 0x7FFFF] << 8 | vram[(address + 1) & 0x7FFFF]);
}

// VDP1 coordinates and error counters are 13-bit two's-complement values.
inline int32_t SignExtend13(uint32_t v) { return static_cast<int32_t>((v & 0x1FFF) ^ 0x1000) - 0x1000; }

// The span of a scaled sprite on one axis from its zoom point: 0 from the
// corner to the far corner, 1-3 a size after, around or before the point.
inline void ZoomSpan(uint32_t zoom, int32_t a, int32_t b, int32_t c, int32_t& first, int32_t& last) {
  switch (zoom) {
  case 0: first = a; last = c; break;
  case 1: first = a; last = a + b; break;
  case 2: first = a - (b >> 1); last = a + ((b + 1) >> 1); break;
  default: first = a - b; last = a; break;
  }
}

// Gouraud shading: each channel moves by the Gouraud channel minus 16,
// clamped to 0..31; bits 15 and up of the colour stay.
inline uint16_t Shade(uint16_t color, Color555 gouraud) {
  uint32_t out = color & 0x8000u;
  for (uint32_t shift = 0; shift < 15; shift += 5) {
    int32_t c = static_cast<int32_t>((color >> shift & 0x1F) + (gouraud >> shift & 0x1F)) - 16;
    c = c < 0 ? 0 : c > 31 ? 31 : c;
    out |= static_cast<uint32_t>(c) << shift;
  }
  return static_cast<uint16_t>(out);
}

// A Gouraud colour running from one colour to another over `steps` steps
// (the edge steps of a quad side, the dots after the first of a line),
// channel by channel. A channel whose difference is below steps + 1 moves one
// unit on some steps; a steeper one moves a whole share each step plus a unit
// whenever its remainder carries over, as the VDP1 counts them. Errors start
// half a denominator in, so the moves fall evenly.
struct GouraudWalk {
  struct Channel {
    int32_t value, step, unit, fraction, denominator, error;
  };
  Channel channels[3];

  void Start(Color555 from, Color555 to, int32_t steps) {
    for (int i = 0; i < 3; ++i) {
      Channel& ch = channels[i];
      const int32_t a = from >> (5 * i) & 0x1F, b = to >> (5 * i) & 0x1F;
      const int32_t d = b - a, size = d < 0 ? -d : d;
      ch.value = a;
      ch.unit = d < 0 ? -1 : d > 0 ? 1 : 0;
      if (size < steps + 1) {
        ch.step = 0;
        ch.fraction = 2 * size;
        ch.denominator = 2 * steps;
      } else {
        ch.denominator = 2 * steps + 2;
        ch.step = ch.unit * ((2 * size + 2) / ch.denominator);
        ch.fraction = (2 * size + 2) % ch.denominator;
      }
      ch.error = ch.denominator / 2;
    }
  }
  void Step() {
    for (Channel& ch : channels) {
      ch.value += ch.step;
      ch.error += ch.fraction;
      if (ch.error >= ch.denominator && ch.denominator > 0) {
        ch.value += ch.unit;
        ch.error -= ch.denominator;
      }
    }
  }
  // `count` steps at once, with the same result as that many Step calls:
  // the error stays below its denominator after every step, so the carries
  // are the whole multiples of it.
  void Skip(int64_t count) {
    for (Channel& ch : channels) {
      if (ch.denominator <= 0) {
        ch.value += static_cast<int32_t>(count * ch.step);
        continue;
      }
      const int64_t total = ch.error + count * ch.fraction;
      ch.value += static_cast<int32_t>(count * ch.step + total / ch.denominator * ch.unit);
      ch.error = static_cast<int32_t>(total % ch.denominator);
    }
  }
  Color555 Color() const {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const int32_t v = channels[i].value;
      out |= static_cast<uint32_t>(v < 0 ? 0 : v > 31 ? 31 : v) << (5 * i);
    }
    return static_cast<Color555>(out);
  }
};

// Where one command's dots go and which of them may be written: the
// framebuffer being drawn, the clip windows and the mode bits that act per
// dot. Built once per line from the renderer's state.
struct RasterTarget {
  uint8_t* framebuffer;
  uint32_t framebufferWidth;
  uint8_t eightBit;
  int32_t systemX, systemY; // inclusive
  uint8_t userClip;         // CMDPMOD bit 10
  uint8_t clipOutside;      // CMDPMOD bit 9: draw only outside the user window
  int32_t userX1, userY1, userX2, userY2;
  uint8_t doubleInterlace; // framebuffer rows hold one field's lines
  uint8_t fieldOnly;       // dots of the other field are not written
  uint8_t field;           // parity of the lines being drawn
  uint16_t mode;           // CMDPMOD
};

} // namespace vantor::video
