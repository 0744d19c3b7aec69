// Stands in for the GPU renderer until it is built: it never starts, so the
// front end falls back to drawing in software.

#include "video/gpu.h"

namespace vantor::video {

bool Gpu::Init(SDL_GPUDevice*) { return false; }
void Gpu::Shutdown() {}

void Gpu::SetOutputSize(uint32_t width, uint32_t height) {
  outputWidth = width;
  outputHeight = height;
}

void Gpu::Draw(const Frame&) {}
bool Gpu::Read(std::vector<uint32_t>&) { return false; }
bool Gpu::ReadShown(std::vector<uint32_t>&) { return false; }
void Gpu::SetOverlay(const uint32_t*, uint32_t, uint32_t) { overlayShown = true; }
void Gpu::SetHudLayer(const uint32_t*, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0)
    return;
  hudWidth = width;
  hudHeight = height;
  hudPresent = 1;
  hudChanged = 1;
}

void Gpu::Present(SDL_Window*) {}

} // namespace vantor::video
