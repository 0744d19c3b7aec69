#pragma once
// The GPU picture against the software picture of the same scene at
// internal scale 1: both renderers get the same registers, VRAM and VDP1
// commands, the GPU one draws at the picture's own size, and the pictures
// are compared dot by dot. A scene states how far they may stray where the
// GPU samples differently from the VDP1's own walk (none by default).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gpu_device.h"
#include "gpu_rig.h"

namespace video_testing {

struct Scene {
  const char* name;
  std::function<void(VideoRig&)> setup;
  std::vector<CommandWords> commands; // one draw, shown by the swap before the frame
  uint32_t looseDots = 0;             // dots that may differ
  uint32_t looseBy = 0;               // by at most this much in any channel (0-255)
  uint32_t margin = 0;                // GPU wide margin: the 4:3 part is compared
  // Dots where the two colours are near each other in the scene's own terms
  // (say, texels one apart) are counted apart: of the differing dots, at
  // most `looseFar` may be other than near.
  std::function<bool(uint32_t gpu, uint32_t software)> near = nullptr;
  uint32_t looseFar = 0;
  std::function<void(const vantor::video::Frame&)> inspect = nullptr; // sees the GPU frame
};

// How a GPU picture differs from the software one.
struct Difference {
  uint32_t dots = 0;
  uint32_t most = 0; // largest channel difference
  uint32_t far = 0;  // differing dots that are not near
  std::string first; // the first few differing dots
};

inline Difference Compare(const std::vector<uint32_t>& gpu, uint32_t gpuWidth, uint32_t offset,
                          const std::vector<uint32_t>& software, uint32_t width, uint32_t height,
                          const std::function<bool(uint32_t, uint32_t)>& near = nullptr) {
  Difference d;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t a = gpu[static_cast<size_t>(y) * gpuWidth + offset + x];
      const uint32_t b = software[static_cast<size_t>(y) * width + x];
      if (a == b)
        continue;
      uint32_t channel = 0;
      for (uint32_t shift = 0; shift < 24; shift += 8)
        channel = std::max(channel, static_cast<uint32_t>(std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                                   static_cast<int>((b >> shift) & 0xFF))));
      d.most = std::max(d.most, channel);
      d.far += !near || !near(a, b);
      if (d.dots++ < 4) {
        char text[80];
        std::snprintf(text, sizeof text, " %u,%u GPU %06X software %06X;", x, y, a & 0xFFFFFF, b & 0xFFFFFF);
        d.first += text;
      }
    }
  }
  return d;
}

// The display switched on in the given mode and size, latched as at a
// frame boundary.
inline void ShowDisplay(VideoRig& rig, uint16_t tvmd, uint32_t width, uint32_t height) {
  rig.Reg(0x00, tvmd);
  rig.r().LatchDisplayMode();
  rig.r().SetResolution(width, height, false);
}

// The machine's order: a draw, the swap that shows it, then the frame.
inline void Play(VideoRig& rig, const Scene& scene) {
  vantor::video::Renderer& r = rig.r();
  r.BeginDrawing();
  for (size_t i = 0; i < scene.commands.size(); ++i) {
    const uint32_t at = static_cast<uint32_t>(0x70000 + 32 * i);
    PutCommand(rig, at, scene.commands[i]);
    r.DrawCommand(at);
  }
  r.EndDrawing();
  r.SwapFramebuffer();
  r.BeginFrame();
  for (uint32_t line = 0; line < r.height; ++line)
    r.RenderLine(line);
  r.EndFrame();
}

class GpuCompareTest : public GpuTest {
protected:
  // Draws the scene both ways and checks the pictures against its bounds.
  Difference Expect(const Scene& scene) {
    SCOPED_TRACE(scene.name);
    VideoRig software;
    std::vector<uint32_t> expected;
    uint32_t width = 0, height = 0;
    software.r().SetMode(vantor::video::Renderer::kSoftware,
                         [&](const uint32_t* pixels, uint32_t w, uint32_t h) {
                           expected.assign(pixels, pixels + static_cast<size_t>(w) * h);
                           width = w;
                           height = h;
                         },
                         nullptr);
    scene.setup(software);
    Play(software, scene);
    EXPECT_FALSE(expected.empty());

    GpuRig hardware;
    hardware.r().wideMargin = scene.margin;
    std::vector<uint32_t> actual;
    uint32_t gpuWidth = 0, offset = 0;
    hardware.r().frameCallback = [&](const vantor::video::Frame& frame) {
      gpuWidth = frame.layerWidth;
      offset = hardware.r().LineMargin();
      if (scene.inspect)
        scene.inspect(frame);
      gpu.SetOutputSize(frame.layerWidth, frame.layerHeight);
      gpu.Draw(frame);
      EXPECT_TRUE(gpu.Read(actual));
    };
    scene.setup(hardware);
    hardware.r().frame.reset = 1; // blank sprite framebuffers, like the fresh software rig
    Play(hardware, scene);
    Difference d;
    if (expected.empty() || actual.size() != static_cast<size_t>(gpuWidth) * height || gpuWidth < width + offset) {
      ADD_FAILURE() << "GPU picture " << gpuWidth << " wide, " << actual.size() << " dots";
      return d;
    }
    d = Compare(actual, gpuWidth, offset, expected, width, height, scene.near);
    EXPECT_LE(d.dots, scene.looseDots) << d.first;
    EXPECT_LE(d.most, d.dots ? scene.looseBy : 0) << d.first;
    if (scene.near) {
      EXPECT_LE(d.far, scene.looseFar) << d.first;
    }
    return d;
  }
};

} // namespace video_testing
