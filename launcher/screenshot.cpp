#include "launcher/screenshot.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "settings/png.h"

namespace launcher {

bool save_screenshot(SDL_Renderer* renderer, const std::string& path) {
  SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
  if (shot == nullptr)
    return false;
  // Bytes red, green, blue, alpha: as a little-endian 32-bit pixel, red in
  // the lowest byte, as the PNG writer takes it.
  SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
  SDL_DestroySurface(shot);
  if (rgba == nullptr)
    return false;
  const int width = rgba->w, height = rgba->h;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * width], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(width) * 4);
  SDL_DestroySurface(rgba);
  return recomp::WritePng(path.c_str(), pixels.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

} // namespace launcher
