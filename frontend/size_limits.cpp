/*
 * Brings the sizes a player asks for within what the GPU and the display take, reporting each
 * reduction on standard error and carrying on. BoundGpuOptions rewrites the options in place,
 * while the window functions return a factor. WindowScale asks SDL for the display and leaves the
 * arithmetic to BoundWindowScale, which makes no SDL calls.
 */
#include "frontend/size_limits.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>

#include "frontend/frontend_sdl.h"
#include "video/layers.h"

namespace port {

namespace {

constexpr int32_t kWindowWidth = 320;   // the window at scale 1
constexpr int32_t kWindowHeight = 240;
// Without a display to ask: the largest window the window systems take
// (X11 sizes are 16-bit).
constexpr int32_t kLargestWindowSide = 32767;

} // namespace

uint32_t LargestWideColumns() { return vantor::video::kMaxWideMargin; }

void BoundGpuOptions(Options& options, uint32_t maxTextureSide) {
  const uint32_t columns = WideColumns(options.aspect);
  if (const float widest = WidePictureAspect(LargestWideColumns()); options.aspect > widest) {
    std::fprintf(stderr, "video: an aspect of %.2f:1 is wider than the widest picture drawn (%.2f:1): drawing that\n",
                 static_cast<double>(options.aspect), static_cast<double>(widest));
    options.aspect = widest;
  }

  // In a window the output follows the window instead.
  const uint32_t side = std::min(maxTextureSide, kLargestOutputSide);
  if (options.headless && (options.outputWidth > side || options.outputHeight > side)) {
    // Each side is cut on its own, so the shape can change: with a limit of 8192, 10000x4000
    // becomes 8192x4000.
    const uint32_t width = std::min(options.outputWidth, side);
    const uint32_t height = std::min(options.outputHeight, side);
    std::fprintf(stderr, "video: --output %ux%u is larger than the GPU draws (%u a side): drawing at %ux%u\n",
                 options.outputWidth, options.outputHeight, side, width, height);
    options.outputWidth = width;
    options.outputHeight = height;
  }

  // The widest sprite framebuffer: the console's widest line with the extra
  // columns, times the scale.
  const uint32_t sprites = std::max(vantor::video::Renderer::kLargestWidth + 2 * columns,
                                    vantor::video::Renderer::kLargestHeight);
  // The division rounds down so that the scaled framebuffer still fits the texture; the lower
  // bound keeps a scale of 1 even when the quotient is 0.
  const uint32_t scale = std::clamp(maxTextureSide / sprites, 1u, vantor::video::kLargestSpriteScale);
  if (options.internalScale > 0 && static_cast<uint32_t>(options.internalScale) > scale) {
    std::fprintf(stderr, "video: --internal-scale %d is more than the GPU draws (%u): drawing at %u\n",
                 options.internalScale, scale, scale);
    options.internalScale = static_cast<int32_t>(scale);
  }
}

int32_t BoundWindowScale(int32_t scale, int32_t displayWidth, int32_t displayHeight) {
  const bool known = displayWidth > 0 && displayHeight > 0;
  const int32_t width = known ? displayWidth : kLargestWindowSide;
  const int32_t height = known ? displayHeight : kLargestWindowSide;
  // On a 1920x1080 display the width allows 6 and the height 4, so --scale 5 opens at 4. Without a
  // known display the limit is 102, from 32767 / 320. A display smaller than 320x240 still gives
  // 1.
  const int32_t largest = std::max(1, std::min(width / kWindowWidth, height / kWindowHeight));
  if (scale <= largest)
    return std::max(scale, 1);
  if (known)
    std::fprintf(stderr, "window: --scale %d is larger than the display (%dx%d): opening at %d\n", scale, width,
                 height, largest);
  else
    std::fprintf(stderr, "window: --scale %d is larger than a window can be: opening at %d\n", scale, largest);
  return largest;
}

int32_t WindowScale(int32_t scale) {
  SDL_Rect bounds{};
  const SDL_DisplayID display = SDL_GetPrimaryDisplay();
  // The usable bounds leave out areas such as a task bar; the full bounds are second choice, and
  // zeros tell BoundWindowScale that the display isn't known.
  if (display == 0 || !(SDL_GetDisplayUsableBounds(display, &bounds) || SDL_GetDisplayBounds(display, &bounds)))
    bounds = {};
  return BoundWindowScale(scale, bounds.w, bounds.h);
}

} // namespace port
