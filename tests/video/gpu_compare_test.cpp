// The GPU picture against the software picture of the same scene at
// internal scale 1: both renderers get the same registers, VRAM and VDP1
// commands, and the pictures must agree dot for dot. Skipped without a
// display (scripts/test starts one).

#ifdef SKYREND_HAVE_GPU_RENDERER

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gpu_device.h"
#include "gpu_rig.h"

using namespace vantor::video;
using video_testing::CommandWords;
using video_testing::GpuRig;
using video_testing::VideoRig;

namespace {

enum : uint32_t { kTvmd = 0x00, kScxin0 = 0x70, kBktau = 0xAC, kSpctl = 0xE0, kSdctl = 0xE2, kPrisa = 0xF0,
                  kClofen = 0x110, kCoar = 0x114 };

// One scene: registers and memories, then the VDP1 commands of one draw.
struct Scene {
  const char* name;
  std::function<void(VideoRig&)> setup;
  std::vector<CommandWords> commands;
};

// NBG0: a 256-colour bitmap with a diagonal pattern and transparent holes;
// back colour per line; colour RAM a gradient.
void Backgrounds(VideoRig& rig) {
  rig.Reg(kTvmd, 0x8000);
  rig.r().LatchDisplayMode();
  rig.r().SetResolution(320, 224, false);
  video_testing::BitmapNbg0(rig, 3);
  rig.Reg(kScxin0, 7);
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 512; ++x)
      rig.vram[0x40000 + 512 * y + x] = static_cast<uint8_t>(((x / 8 + y / 8) & 3) == 0 ? 0 : (x + 2 * y) & 0xFF);
  rig.Reg(kBktau, 0x8000);
  for (uint32_t y = 0; y < 224; ++y)
    rig.Poke16(2 * y, static_cast<uint16_t>(y * 0x21));
  for (uint32_t i = 0; i < 2048; ++i)
    rig.Cram16(i, static_cast<uint16_t>((i * 37) & 0x7FFF));
}

// A 16 x 16 RGB texture at 0x1000 with transparent and opaque texels, and
// a 4-bit one at 0x2000. Neither holds end codes: the software rasteriser
// ends a line at one, the GPU drops only that texel.
void Textures(VideoRig& rig) {
  for (uint32_t i = 0; i < 256; ++i)
    video_testing::Vdp1Poke16(rig, 0x1000 + 2 * i, static_cast<uint16_t>((i % 7) == 0 ? 0 : 0x8000 | ((i * 131) & 0x7FFE)));
  for (uint32_t i = 0; i < 64; ++i)
    rig.vdp1Ram[0x2000 + i] = static_cast<uint8_t>((i * 29) & 0xEE);
}

const Scene kScenes[] = {
    {"backgrounds only", Backgrounds, {}},
    {"RGB sprites over the background",
     [](VideoRig& rig) {
       Backgrounds(rig);
       Textures(rig);
       rig.Reg(kSpctl, 0x0020);
       rig.Reg(kPrisa, 0x0005);
     },
     {CommandWords{.ctrl = 0, .pmod = 0x28, .srca = 0x200, .size = 0x0210, .xa = 10, .ya = 20},
      CommandWords{.ctrl = 0, .pmod = 0x28, .srca = 0x200, .size = 0x0210, .xa = 300, .ya = 210},
      CommandWords{.ctrl = 0x10, .pmod = 0x28, .srca = 0x200, .size = 0x0210, .xa = 100, .ya = 100},
      CommandWords{.ctrl = 4, .colr = 0xFC1F, .xa = 40, .ya = 60, .xb = 80, .yb = 60, .xc = 80, .yc = 90, .xd = 40,
                   .yd = 90}}},
    {"palette sprites with priorities and shadow",
     [](VideoRig& rig) {
       Backgrounds(rig);
       Textures(rig);
       rig.Reg(kSpctl, 0x0003); // type 3: 11-bit codes, 2 priority bits, bit 15 shadow
       rig.Reg(kPrisa, 0x0602);
       rig.Reg(kPrisa + 2, 0x0001);
       rig.Reg(kSdctl, 0x0021);
     },
     {CommandWords{.ctrl = 0, .pmod = 0x00, .colr = 0x2100, .srca = 0x400, .size = 0x0108, .xa = 5, .ya = 5},
      CommandWords{.ctrl = 4, .colr = 0x07FE, .xa = 30, .ya = 30, .xb = 90, .yb = 30, .xc = 90, .yc = 50, .xd = 30,
                   .yd = 50},
      CommandWords{.ctrl = 4, .colr = 0x4123, .xa = 120, .ya = 10, .xb = 200, .yb = 10, .xc = 200, .yc = 40,
                   .xd = 120, .yd = 40},
      CommandWords{.ctrl = 4, .colr = 0x8000, .xa = 150, .ya = 100, .xb = 250, .yb = 100, .xc = 250, .yc = 150,
                   .xd = 150, .yd = 150}}},
    {"colour offset and clipping",
     [](VideoRig& rig) {
       Backgrounds(rig);
       rig.Reg(kSpctl, 0x0020);
       rig.Reg(kPrisa, 0x0007);
       rig.Reg(kClofen, 0x0041);
       rig.Reg(kCoar, 0x030);
       rig.Reg(kCoar + 2, 0x1D0);
       rig.Reg(kCoar + 4, 0x0FF);
     },
     {CommandWords{.ctrl = 9, .xc = 200, .yc = 150}, CommandWords{.ctrl = 8, .xa = 20, .ya = 20, .xc = 60, .yc = 40},
      CommandWords{.ctrl = 4, .pmod = 0x600, .colr = 0x83E0, .xa = 0, .ya = 0, .xb = 319, .yb = 0, .xc = 319,
                   .yc = 223, .xd = 0, .yd = 223}}},
};

class GpuCompare : public video_testing::GpuTest {};

// The machine's order: a draw, the swap that shows it, then the frame.
template <typename Rig>
void Play(Rig& rig, const Scene& scene) {
  Renderer& r = rig.r();
  r.BeginDrawing();
  for (size_t i = 0; i < scene.commands.size(); ++i) {
    const uint32_t at = static_cast<uint32_t>(0x70000 + 32 * i);
    video_testing::PutCommand(rig, at, scene.commands[i]);
    r.DrawCommand(at);
  }
  r.EndDrawing();
  r.SwapFramebuffer();
  r.BeginFrame();
  for (uint32_t line = 0; line < 224; ++line)
    r.RenderLine(line);
  r.EndFrame();
}

TEST_F(GpuCompare, GpuPictureMatchesTheSoftwarePicture) {
  for (const Scene& scene : kScenes) {
    SCOPED_TRACE(scene.name);
    VideoRig software;
    std::vector<uint32_t> expected;
    software.r().SetMode(Renderer::kSoftware,
                         [&](const uint32_t* pixels, uint32_t width, uint32_t height) {
                           expected.assign(pixels, pixels + static_cast<size_t>(width) * height);
                         },
                         nullptr);
    scene.setup(software);
    Play(software, scene);
    ASSERT_EQ(expected.size(), 320u * 224);

    GpuRig hardware;
    std::vector<uint32_t> actual;
    hardware.r().frameCallback = [&](const Frame& frame) {
      gpu.Draw(frame);
      ASSERT_TRUE(gpu.Read(actual));
    };
    scene.setup(hardware);
    hardware.r().frame.reset = 1; // blank sprite framebuffers, like the fresh software rig
    Play(hardware, scene);
    ASSERT_EQ(actual.size(), expected.size());

    uint32_t wrong = 0;
    for (uint32_t i = 0; i < actual.size(); ++i) {
      if (actual[i] != expected[i] && wrong++ < 5)
        ADD_FAILURE() << "dot " << i % 320 << "," << i / 320 << ": GPU " << std::hex << actual[i] << " software "
                      << expected[i];
    }
    EXPECT_EQ(wrong, 0u);
  }
}

} // namespace

#endif
