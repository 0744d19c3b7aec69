#pragma once
// The GPU renderer: replays each frame's VDP1 events into two 16-bit sprite
// framebuffers at an internal scale, composes sprites, layer images, floor
// and back screen into an RGBA output texture with the composition shader,
// keeps a HUD layer over the output and an overlay picture (the menu) shown
// instead of the game, presents the output letterboxed, and reads pictures
// back. Runs on the emulation thread, which is also the window thread; the
// one video file that uses SDL.

#include <SDL3/SDL_gpu.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor::video {

struct Frame;

// Where a picture of the given aspect sits in a window: centred, as large
// as fits.
struct Letterbox {
  uint32_t x, y, width, height;
};

// The largest texture side every device takes (Vulkan's least limit).
constexpr uint32_t kLeastTextureSide = 4096;
// The internal scale is bounded by this.
constexpr uint32_t kLargestSpriteScale = 8;

// gpu_limits.cpp: the largest texture side the device takes
uint32_t LargestTextureSide(SDL_GPUDevice* device);
// gpu.cpp: sizes the renderer derives from its settings and the frame
uint32_t SpriteScale(int32_t internalScale, uint32_t requestedHeight, uint32_t spriteHeight);
uint32_t SampleCount(uint32_t spriteHeight, uint32_t scale, uint32_t outputHeight);
Letterbox FitPicture(uint32_t windowWidth, uint32_t windowHeight, float aspect);
// gpu_draw.cpp: a whole texture from a transfer buffer, rows of `width` texels
void UploadTexture(SDL_GPUCopyPass* copy, SDL_GPUTransferBuffer* buffer, uint32_t offset, SDL_GPUTexture* texture,
                   uint32_t width, uint32_t height, bool cycle);

class Gpu {
public:
  // Sprite framebuffers, fixed textures.
  enum TextureIndex : uint32_t {
    kDisplaySprites = 0, kDrawSprites, kVdp1Vram, kColors, kBack, kWindow, kVdp2Vram, kFloorLines, kTextureCount
  };

  // gpu.cpp: start, shaders and the end
  bool Init(SDL_GPUDevice* device);
  SDL_GPUShader* Shader(SDL_GPUShaderStage stage, const unsigned char* spirv, size_t spirvSize, const char* msl, uint32_t samplers,
                        uint32_t uniformBuffers);
  void Shutdown();
  void SetOutputSize(uint32_t width, uint32_t height);
  SDL_GPUTexture* MakeTexture(SDL_GPUTextureFormat format, uint32_t width, uint32_t height,
                              SDL_GPUTextureUsageFlags usage);
  void ReleaseTexture(SDL_GPUTexture*& texture);

  // gpu_draw.cpp: one frame into the output
  bool Prepare(const Frame& frame);
  // False when a texture or buffer the picture needs can't be made.
  bool Draw(const Frame& frame);
  void ClearSprites();

  // gpu_present.cpp: read-back, HUD, overlay and presentation
  bool Download(SDL_GPUTexture* texture, uint32_t width, uint32_t height, uint32_t bytesPerPixel, void* out);
  bool Read(std::vector<uint32_t>& pixels);
  bool ReadShown(std::vector<uint32_t>& pixels);
  void SetOverlay(const uint32_t* pixels, uint32_t width, uint32_t height);
  void SetHudLayer(const uint32_t* pixels, uint32_t width, uint32_t height);
  void ApplyHud();
  void Present(SDL_Window* window);
  bool UploadPicture(SDL_GPUTexture*& texture, uint32_t& width, uint32_t& height, const uint32_t* pixels,
                     uint32_t newWidth, uint32_t newHeight);

  SDL_GPUGraphicsPipeline* hudPipeline = nullptr;
  SDL_GPUSampler* hudSampler = nullptr;
  SDL_GPUTexture* hudTexture = nullptr;
  uint32_t hudWidth = 0, hudHeight = 0;
  uint8_t hudPresent = 0;
  uint8_t hudApplied = 0; // the output carries the HUD; cleanOutput holds it without
  SDL_GPUTexture* cleanOutput = nullptr;
  uint32_t cleanWidth = 0, cleanHeight = 0;
  uint8_t hudChanged = 0;
  SDL_GPUDevice* device = nullptr; // not owned
  SDL_GPUGraphicsPipeline* quadPipeline = nullptr;
  SDL_GPUGraphicsPipeline* composePipeline = nullptr;
  SDL_GPUSampler* nearestSampler = nullptr;
  SDL_GPUTexture* textures[kTextureCount] = {};
  SDL_GPUTexture* layerTextures[5] = {}; // RBG0, NBG0-NBG3
  SDL_GPUTexture* output = nullptr;
  SDL_GPUBuffer* vertexBuffer = nullptr;
  SDL_GPUTransferBuffer* upload = nullptr;
  SDL_GPUTransferBuffer* download = nullptr;
  uint32_t vertexCapacity = 0, uploadCapacity = 0, downloadCapacity = 0;
  uint32_t spriteWidth = 0, spriteHeight = 0, scale = 0;
  int32_t internalScale = 0; // 0 = from the output height
  uint32_t layerWidth = 0, layerHeight = 0;
  uint32_t outputWidth = 0, outputHeight = 0;
  uint32_t requestedWidth = 640, requestedHeight = 480;
  uint32_t maxTextureSide = kLeastTextureSide; // the device's, asked by Init
  float aspect = 4.0f / 3.0f;
  SDL_GPUTexture* overlayTexture = nullptr;
  uint32_t overlayWidth = 0, overlayHeight = 0;
  uint8_t overlayShown = 0;
};

} // namespace vantor::video
