// The GPU renderer within the device's largest texture: the limit asked of
// the device at start, the output size and the sprite scale held to it, and
// a frame that can't fit refused instead of asking the device for it (SDL's
// Vulkan back end does not survive a texture it can't make). On Vulkan
// (lavapipe under Xvfb); skipped without a display.

#ifdef SKYREND_HAVE_GPU_RENDERER

#include <gtest/gtest.h>

#include <vector>

#include "gpu_device.h"
#include "gpu_rig.h"

using namespace vantor::video;

namespace {

class GpuLimits : public video_testing::GpuTest {
protected:
  video_testing::GpuRig rig;
  Renderer& r = rig.r();
  std::vector<bool> drawn; // Draw's answer per frame

  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    r.frameCallback = [this](const Frame& frame) { drawn.push_back(gpu.Draw(frame)); };
    rig.Reg(0x00, 0x8000); // TVMD: display on
    r.LatchDisplayMode();
    r.SetResolution(320, 224, false);
  }
  void RunFrame() {
    r.BeginFrame();
    for (uint32_t line = 0; line < 224; ++line)
      r.RenderLine(line);
    r.EndFrame();
  }
};

TEST_F(GpuLimits, TheDeviceTellsItsLargestTexture) {
  // Vulkan promises at least 4096; lavapipe takes 16384.
  EXPECT_GE(gpu.maxTextureSide, kLeastTextureSide);
  EXPECT_EQ(LargestTextureSide(device), gpu.maxTextureSide);
  EXPECT_EQ(LargestTextureSide(nullptr), kLeastTextureSide);
  gpu.SetOutputSize(100000, 0);
  EXPECT_EQ(gpu.requestedWidth, gpu.maxTextureSide);
  EXPECT_EQ(gpu.requestedHeight, 16u);
}

TEST_F(GpuLimits, SizesStayWithinTheDevice) {
  gpu.maxTextureSide = 1000;
  gpu.internalScale = 8;
  gpu.SetOutputSize(5000, 120);
  EXPECT_EQ(gpu.requestedWidth, 1000u);
  EXPECT_EQ(gpu.requestedHeight, 120u);
  RunFrame();
  ASSERT_EQ(drawn, std::vector<bool>{true});
  // 8 times 320 x 224 would be 2560 wide: the largest scale that fits is 3.
  EXPECT_EQ(gpu.scale, 3u);
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(gpu.Read(pixels));
  EXPECT_EQ(pixels.size(), 1000u * 120);
}

TEST_F(GpuLimits, AFrameLargerThanTheDeviceTakesIsNotDrawn) {
  gpu.maxTextureSide = 256; // the 320-dot sprite framebuffer can't be made
  testing::internal::CaptureStderr();
  RunFrame();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(drawn, std::vector<bool>{false});
  EXPECT_EQ(gpu.textures[Gpu::kDisplaySprites], nullptr);
  EXPECT_NE(err.find("video: a frame of 320 texels a side is more than the GPU takes (256)"), std::string::npos)
      << err;
}

} // namespace

#endif
