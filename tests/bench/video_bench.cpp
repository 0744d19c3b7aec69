// Software picture speed: a 320x224 frame of five layers composed on the CPU,
// the four normal backgrounds as cell layers (NBG0 256 colours with line
// scroll, NBG1 16 colours with 2x2 characters, NBG2 256 colours, NBG3 16
// colours, all scrolled and with transparent dots) over the sprite layer
// from the shown framebuffer. VRAM, colour RAM and the framebuffer hold
// pseudo-random data. The label is a hash of the last picture, so that two
// builds can be checked for the same pixels.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "video/video_rig.h"

namespace {

using vantor::video::Renderer;

using namespace vantor::video::vdp2reg;

struct Scene : video_testing::VideoRig {
  uint32_t hash = 0;
  uint32_t seed = 0x12345678;

  uint32_t Random() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }

  Scene() {
    renderer->SetMode(Renderer::kSoftware, [this](const uint32_t* pixels, uint32_t w, uint32_t h) {
      uint32_t x = 2166136261u;
      for (size_t i = 0; i < size_t{w} * h; ++i)
        x = (x ^ pixels[i]) * 16777619u;
      hash = x;
    }, nullptr);

    // Bank A0 holds the pattern names, bank B0 the characters: names of
    // NBG0-NBG3 in T0-T3 of A0, two character slots per layer in B0.
    Reg(kRamctl, 0x0300);
    Reg(kCycA0L, 0x0123);
    Reg(kCycA0U, 0xFFFF);
    Reg(kCycA1L, 0xFFFF);
    Reg(kCycA1U, 0xFFFF);
    Reg(kCycB0L, 0x4567);
    Reg(kCycB0U, 0x4567);
    Reg(kCycB1L, 0xFFFF);
    Reg(kCycB1U, 0xFFFF);
    Reg(kChctla, 0x0110 | 0x0000); // NBG0 256 colours 1x1; NBG1 16 colours 2x2
    Reg(kChctlb, 0x0012);          // NBG2 256 colours 1x1; NBG3 16 colours 2x2
    for (uint32_t k = 0; k < 4; ++k) {
      // One-word names whose supplement bits put the characters in bank B0.
      Reg(kPncn0 + 2 * k, 0x8008);
      const uint16_t map = static_cast<uint16_t>(0x0101 * (2 * k));
      Reg(kMpabn0 + 4 * k, map);
      Reg(kMpabn0 + 4 * k + 2, map);
    }
    Reg(kScxin0, 13);
    Reg(kScyin0, 7);
    Reg(kScxin1, 101);
    Reg(kScyin1, 45);
    Reg(kScxn2, 230);
    Reg(kScyn2, 3);
    Reg(kScxn3, 77);
    Reg(kScyn3, 190);
    // NBG0 line scroll X every line, from a table at 0x30000 (bank A1).
    Reg(kScrctl, 0x0002);
    Reg(kLsta0u, 0x0001);
    Reg(kLsta0l, 0x0000);
    for (uint32_t line = 0; line < 256; ++line)
      Poke16(0x20000 + 4 * line, static_cast<uint16_t>((line * 3) & 0x3F));
    Reg(kBktau, 0x0003);
    Reg(kBktal, 0xFF00);
    Reg(kPrina, 0x0304);
    Reg(kPrinb, 0x0506);
    Reg(kPrisa, 0x0207);
    Reg(kSpctl, 0x0003);
    Reg(kBgon, 0x000F);

    // Names: the four layers' pages in A0; characters anywhere in B0.
    for (uint32_t a = 0; a < 0x10000; a += 2)
      Poke16(a, static_cast<uint16_t>(Random()));
    for (uint32_t a = 0x40000; a < 0x60000; a += 2) {
      // About one dot in eight is transparent (code 0).
      uint16_t v = static_cast<uint16_t>(Random());
      if ((Random() & 7) == 0)
        v &= 0xF0F0;
      Poke16(a, v);
    }
    for (uint32_t i = 0; i < 2048; ++i)
      Cram16(i, static_cast<uint16_t>(Random()));
    // The sprite layer: half of the pixels transparent.
    for (uint32_t pixel = 0; pixel < 512 * 256; ++pixel) {
      const uint16_t value = (Random() & 1) ? static_cast<uint16_t>(Random() & 0x7FFF) : 0;
      framebuffer0[2 * pixel] = static_cast<uint8_t>(value >> 8);
      framebuffer0[2 * pixel + 1] = static_cast<uint8_t>(value);
    }
    renderer->displayedFramebuffer = 0;

    Reg(kTvmd, 0x8000);
    renderer->LatchDisplayMode();
  }

  void Frame() {
    renderer->BeginFrame();
    for (uint32_t line = 0; line < renderer->height; ++line)
      renderer->RenderLine(line);
    renderer->EndFrame();
  }
};

void BM_SoftwareFiveLayerFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state)
    scene.Frame();
  char label[32];
  std::snprintf(label, sizeof label, "picture %08X", scene.hash);
  state.SetLabel(label);
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftwareFiveLayerFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
