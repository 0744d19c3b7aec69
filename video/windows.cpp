// Window masks: per dot of a line, whether a layer is hidden by its windows
// W0 and W1 (rectangles, optionally shaped per line by a VRAM table) and the
// sprite window (the sprite pixels whose MSB is set; in GPU mode the
// composition applies it where the masks say it decides).

#include <algorithm>
#include <cstring>

#include "video/renderer.h"

namespace vantor::video {

namespace {

// Continues a mask of `width` entries by `margin` entries at both edges of
// the widescreen line.
void WidenMask(uint8_t* mask, uint32_t width, uint32_t margin) {
  if (!margin || !width)
    return;
  std::memmove(mask + margin, mask, width);
  std::memset(mask, mask[margin], margin);
  std::memset(mask + margin + width, mask[margin + width - 1], margin);
}

} // namespace

template <int N>
void Renderer::WindowLine(uint32_t row, const WindowSet<N>& set, uint8_t* mask) {
  const uint32_t lineWidth = std::min(width, kLineDots);
  bool any = false;
  for (int n = 0; n < N; ++n)
    any |= set.enable[n] != 0;
  if (!any) {
    std::memset(mask, 0, lineWidth);
    return;
  }
  // OR hides a dot that any window's area covers, AND one that every
  // window's area covers: start from "shown" or "hidden" and let each window
  // write the other value where its area does not decide the opposite.
  const uint8_t v = set.logic ? 0 : 1;
  std::memset(mask, set.logic ? 1 : 0, lineWidth);
  const int w = static_cast<int>(lineWidth);
  const int r = static_cast<int>(row);
  const int shift = vdp2.interlace == 2 ? 1 : 0; // window Y counts field lines
  for (int n = 0; n < 2; ++n) {
    if (!set.enable[n])
      continue;
    const WindowRegs& window = vdp2.windows[n];
    const uint8_t area = set.area[n];
    const int top = static_cast<int16_t>(window.startY) * (1 << shift);
    const int bottom = static_cast<int16_t>(window.endY) * (1 << shift);
    if (r < top || r > bottom) {
      if (area == v) {
        std::memset(mask, v, lineWidth);
        return; // nothing further can change the mask
      }
      continue;
    }
    int start = static_cast<int16_t>(window.startX);
    int end = static_cast<int16_t>(window.endX);
    if (window.lineEnable) {
      const uint32_t at = window.lineTable + 4 * row;
      start = static_cast<int16_t>(Load16(memory.vdp2Ram + (at & 0x7FFFE)));
      end = static_cast<int16_t>(Load16(memory.vdp2Ram + ((at + 2) & 0x7FFFE)));
    }
    if (end < 0) {
      start = 1023;
      end = 0;
    } else if (start < 0) {
      start = 0;
    }
    if (vdp2.horizontalRes < 2) { // X is in high-resolution dots
      start >>= 1;
      end >>= 1;
    }
    if (area == v) {
      std::fill(mask, mask + std::min(w, start), v);
      if (end + 1 < w)
        std::fill(mask + end + 1, mask + w, v);
    } else if (start < w && start <= end) {
      std::fill(mask + start, mask + std::min(end, w - 1) + 1, v);
    }
  }
  if constexpr (N == 3) {
    if (set.enable[2]) {
      const uint8_t area = set.area[2];
      const uint32_t flags = std::min<uint32_t>(lineWidth, static_cast<uint32_t>(spriteMsb.size()));
      for (uint32_t i = 0; i < lineWidth; ++i) {
        const uint8_t covered = area ^ (i < flags ? spriteMsb[i] : 0);
        mask[i] = set.logic ? mask[i] & covered : mask[i] | covered;
      }
    }
  }
}

template void Renderer::WindowLine<2>(uint32_t, const WindowSet<2>&, uint8_t*);
template void Renderer::WindowLine<3>(uint32_t, const WindowSet<3>&, uint8_t*);

void Renderer::WindowLines(uint32_t row) {
  const uint32_t lineWidth = std::min(width, kLineDots);
  const uint32_t margin = LineMargin();
  for (uint32_t layer = 0; layer < 5; ++layer) {
    const WindowSet<3>& set = vdp2.layers[layer].window;
    uint8_t* mask = windowMasks[layer];
    if (gpu && set.enable[2]) {
      // The sprites are drawn on the GPU, so the sprite window is applied
      // there, per sample: the mask holds what W0 and W1 decide alone, and
      // the dots where the sprite window has the last word are marked.
      uint8_t* decides = spriteWindowDots[layer];
      WindowSet<3> windows = set;
      windows.enable[2] = 0;
      if (!windows.enable[0] && !windows.enable[1]) {
        std::memset(mask, 0, lineWidth);
        std::memset(decides, 1, lineWidth);
      } else {
        WindowLine(row, windows, mask);
        // AND: hidden where W0 and W1 hide and the sprite window does too;
        // OR: hidden where they hide or the sprite window does.
        for (uint32_t i = 0; i < lineWidth; ++i) {
          decides[i] = set.logic ? mask[i] : !mask[i];
          if (set.logic)
            mask[i] = 0;
        }
      }
      WidenMask(decides, lineWidth, margin);
    } else {
      WindowLine(row, set, mask);
    }
    WidenMask(mask, lineWidth, margin);
  }
  WindowLine(row, vdp2.parameterWindow, windowMasks[5]);
}

void Renderer::SpriteWindowLine(uint32_t row) {
  WindowLine(row, vdp2.spriteWindows, windowMasks[6]);
  WidenMask(windowMasks[6], std::min(width, kLineDots), LineMargin());
}

} // namespace vantor::video
