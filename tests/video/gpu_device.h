#pragma once
// A test fixture with an SDL GPU device on Vulkan and a GPU renderer over it
// at internal scale 1 and a 320 x 224 output; skipped without a display
// (scripts/test starts one).

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "video/gpu.h"

namespace video_testing {

class GpuTest : public ::testing::Test {
protected:
  SDL_GPUDevice* device = nullptr;
  vantor::video::Gpu gpu;

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
      GTEST_SKIP() << "no display; run the suite through scripts/test";
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, false, "vulkan");
    ASSERT_NE(device, nullptr) << SDL_GetError();
    gpu.internalScale = 1;
    ASSERT_TRUE(gpu.Init(device));
    gpu.SetOutputSize(320, 224);
  }
  void TearDown() override {
    gpu.Shutdown();
    if (device)
      SDL_DestroyGPUDevice(device);
    SDL_Quit();
  }
};

} // namespace video_testing
