// SDL3's GPU API on Vulkan: clear a texture in a render pass, download it
// and check the colour; load a shader compiled by the build's shader chain.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "display.h"
#include "smoke_tests_shaders.h"

namespace {

constexpr Uint32 kSize = 8;

// Cleans up on every way out of a test, since a failed ASSERT returns from the function at once.
// The device has to go before SDL_Quit shuts down the video subsystem it was created under.
struct GpuSession {
  SDL_GPUDevice* device = nullptr;
  ~GpuSession() {
    if (device) SDL_DestroyGPUDevice(device);
    SDL_Quit();
  }
};

TEST(GpuSmoke, ClearsTextureAndReadsItBack) {
  if (!smoke::HaveDisplay()) GTEST_SKIP() << "no display; run the suite through scripts/test";
  // Declared before SDL_Init so that SDL_Quit also runs when initialisation fails; the device is
  // still null then and is skipped.
  GpuSession session;
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  session.device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, false, "vulkan");
  ASSERT_NE(session.device, nullptr) << SDL_GetError();
  SDL_GPUDevice* device = session.device;
  EXPECT_STREQ(SDL_GetGPUDeviceDriver(device), "vulkan");

  SDL_GPUTextureCreateInfo textureInfo{};
  textureInfo.type = SDL_GPU_TEXTURETYPE_2D;
  textureInfo.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
  textureInfo.usage = SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
  textureInfo.width = kSize;
  textureInfo.height = kSize;
  textureInfo.layer_count_or_depth = 1;
  textureInfo.num_levels = 1;
  SDL_GPUTexture* texture = SDL_CreateGPUTexture(device, &textureInfo);
  ASSERT_NE(texture, nullptr) << SDL_GetError();

  SDL_GPUTransferBufferCreateInfo bufferInfo{};
  bufferInfo.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
  // Four bytes per RGBA8 pixel: 8 x 8 x 4 = 256 bytes.
  bufferInfo.size = kSize * kSize * 4;
  SDL_GPUTransferBuffer* buffer = SDL_CreateGPUTransferBuffer(device, &bufferInfo);
  ASSERT_NE(buffer, nullptr) << SDL_GetError();

  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
  ASSERT_NE(commands, nullptr) << SDL_GetError();
  SDL_GPUColorTargetInfo target{};
  target.texture = texture;
  target.clear_color = SDL_FColor{0.25f, 0.5f, 0.75f, 1.0f};
  // Nothing is drawn in the pass. The clear on load is what fills the texture, and the store op
  // keeps the result for the copy that follows.
  target.load_op = SDL_GPU_LOADOP_CLEAR;
  target.store_op = SDL_GPU_STOREOP_STORE;
  SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands, &target, 1, nullptr);
  ASSERT_NE(pass, nullptr) << SDL_GetError();
  SDL_EndGPURenderPass(pass);

  // SDL allows one open pass per command buffer, so the render pass has to end before the copy
  // pass begins.
  SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
  SDL_GPUTextureRegion source{};
  source.texture = texture;
  source.w = kSize;
  source.h = kSize;
  source.d = 1;
  SDL_GPUTextureTransferInfo destination{};
  destination.transfer_buffer = buffer;
  // Rows are packed without padding, which lets the check below find pixel i at byte i * 4.
  destination.pixels_per_row = kSize;
  destination.rows_per_layer = kSize;
  SDL_DownloadFromGPUTexture(copy, &source, &destination);
  SDL_EndGPUCopyPass(copy);

  // Recording the download moves no data. The fence tells when the GPU has run the commands, and
  // the buffer's contents mean nothing before that.
  SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
  ASSERT_NE(fence, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_WaitForGPUFences(device, true, &fence, 1)) << SDL_GetError();
  SDL_ReleaseGPUFence(device, fence);

  auto* pixels = static_cast<const Uint8*>(SDL_MapGPUTransferBuffer(device, buffer, false));
  ASSERT_NE(pixels, nullptr) << SDL_GetError();
  // 0.25, 0.5 and 0.75 of 255, rounded either way.
  const int expected[4] = {64, 128, 191, 255};
  // Counts bad channels so that a wrong clear gives one message with the first pixel, not up to
  // 256 failures. The tolerance of 1 is for values such as 0.5 x 255 = 127.5, which may become 127
  // or 128.
  int wrong = 0;
  for (Uint32 i = 0; i < kSize * kSize; ++i)
    for (int c = 0; c < 4; ++c)
      if (std::abs(pixels[i * 4 + c] - expected[c]) > 1) ++wrong;
  EXPECT_EQ(wrong, 0) << "first pixel " << int(pixels[0]) << "," << int(pixels[1]) << ","
                      << int(pixels[2]) << "," << int(pixels[3]);
  // Must come after the message above, which still reads the mapped pixels.
  SDL_UnmapGPUTransferBuffer(device, buffer);
  SDL_ReleaseGPUTransferBuffer(device, buffer);
  SDL_ReleaseGPUTexture(device, texture);
}

// The checks on the embedded arrays need no GPU, so they come before the display check and run
// even where the rest is skipped. The 20 bytes are the five-word header that starts a SPIR-V
// module.
TEST(GpuSmoke, LoadsShaderFromTheBuildsShaderChain) {
  // SPIR-V magic number, little-endian, and the Metal entry point.
  ASSERT_GE(smoke::k_fill_frag_spirv_size, 20u);
  const unsigned char magic[4] = {0x03, 0x02, 0x23, 0x07};
  EXPECT_EQ(std::memcmp(smoke::k_fill_frag_spirv, magic, 4), 0);
  // strstr stops at a null byte, so the Metal source has to be embedded with a terminator.
  EXPECT_NE(std::strstr(smoke::k_fill_frag_msl, "main0"), nullptr);

  if (!smoke::HaveDisplay()) GTEST_SKIP() << "no display; run the suite through scripts/test";
  GpuSession session;
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  session.device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, false, "vulkan");
  ASSERT_NE(session.device, nullptr) << SDL_GetError();

  SDL_GPUShaderCreateInfo info{};
  info.code = smoke::k_fill_frag_spirv;
  info.code_size = smoke::k_fill_frag_spirv_size;
  info.entrypoint = "main";
  info.format = SDL_GPU_SHADERFORMAT_SPIRV;
  info.stage = SDL_GPU_SHADERSTAGE_FRAGMENT;
  // SDL doesn't work the resource counts out from the bytecode; this has to agree with what the
  // shader declares.
  info.num_uniform_buffers = 1;
  SDL_GPUShader* shader = SDL_CreateGPUShader(session.device, &info);
  ASSERT_NE(shader, nullptr) << SDL_GetError();
  // Released here because the session's destructor destroys the device, and the shader belongs to
  // it.
  SDL_ReleaseGPUShader(session.device, shader);
}

} // namespace
