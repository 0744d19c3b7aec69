#pragma once
// The GPU renderer as the front end drives it: made over an SDL GPU device,
// it draws each finished frame at the chosen output size and reads the
// picture back when asked.

#include <cstdint>
#include <vector>

struct SDL_GPUDevice;
struct SDL_Window;

namespace vantor::video {

struct Frame;

class Gpu {
public:
  // gpu.cpp: start, frames, read-back and the end
  bool Init(SDL_GPUDevice* device);
  void Shutdown();
  void SetOutputSize(uint32_t width, uint32_t height);
  void Draw(const Frame& frame);
  bool Read(std::vector<uint32_t>& pixels);
  bool ReadShown(std::vector<uint32_t>& pixels);
  // The in-game menu's picture, shown instead of the game while overlayShown.
  void SetOverlay(const uint32_t* pixels, uint32_t width, uint32_t height);
  // The HUD layer, scaled over the output before it is shown or read for a shot.
  void SetHudLayer(const uint32_t* pixels, uint32_t width, uint32_t height);
  void Present(SDL_Window* window);

  float pictureAspect = 4.0f / 3.0f;
  int32_t internalScale = 0;
  uint32_t outputWidth = 0;
  uint32_t outputHeight = 0;
  bool overlayShown = false;
  uint32_t hudWidth = 0;
  uint32_t hudHeight = 0;
  uint8_t hudPresent = 0; // a HUD layer has been uploaded
  uint8_t hudChanged = 0; // the HUD changed since it was last applied to the output
};

} // namespace vantor::video
