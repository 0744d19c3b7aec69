#pragma once
// A renderer in software mode over the video rig's memories, with the
// pictures its present callback receives and a frame driven the way the
// machine drives one.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "video_rig.h"

namespace video_testing {

struct Picture {
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Rows from `firstRow` on in which two pictures of one size differ.
inline uint32_t DifferentRows(const Picture& a, const Picture& b, uint32_t firstRow) {
  uint32_t rows = 0;
  for (uint32_t y = firstRow; y < a.height; ++y)
    rows += !std::equal(a.pixels.begin() + size_t{y} * a.width, a.pixels.begin() + size_t{y + 1} * a.width,
                        b.pixels.begin() + size_t{y} * b.width);
  return rows;
}

// A present callback that keeps every picture it is handed.
inline vantor::video::Renderer::PresentCallback CollectPictures(std::vector<Picture>& into) {
  return [&into](const uint32_t* pixels, uint32_t w, uint32_t h) {
    into.push_back({{pixels, pixels + static_cast<size_t>(w) * h}, w, h});
  };
}

struct SoftwareRig : VideoRig {
  std::vector<Picture> presented;

  SoftwareRig() { r().SetMode(vantor::video::Renderer::kSoftware, CollectPictures(presented), nullptr); }

  // Turns the display on and latches it, as the frame boundary does.
  void DisplayOn(uint16_t tvmd = 0x8000) {
    Reg(0x00, tvmd);
    r().LatchDisplayMode();
  }

  // One frame of `lines` display lines (the renderer's height by default);
  // returns the picture handed over at its end.
  const Picture& Frame(uint32_t lines = 0) {
    r().BeginFrame();
    const uint32_t count = lines != 0 ? lines : r().height;
    for (uint32_t line = 0; line < count; ++line)
      r().RenderLine(line);
    r().EndFrame();
    return presented.back();
  }

  void Fb16(uint32_t framebuffer, uint32_t pixel, uint16_t value) {
    std::vector<uint8_t>& fb = framebuffer == 0 ? framebuffer0 : framebuffer1;
    fb[2 * pixel] = static_cast<uint8_t>(value >> 8);
    fb[2 * pixel + 1] = static_cast<uint8_t>(value);
  }
};

// A 15-bit colour as it comes out in the finished picture.
inline uint32_t Opaque555(uint32_t c) { return vantor::video::WidenRgb555(c) | 0xFF000000u; }

} // namespace video_testing
