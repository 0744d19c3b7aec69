// Software picture speed: whole 320 x 224 frames composed on the CPU from
// four cell backgrounds (16 and 256 colours), a rotated RBG0 bitmap, a
// framebuffer of palette and RGB sprite pixels, window W0 on NBG0 and the
// sprite window on NBG1. The machine needs 60 such frames per second.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "video/video_rig.h"

namespace {

using vantor::video::Renderer;

struct Rig : video_testing::VideoRig {
  uint64_t pictures = 0;
  Rig() {
    renderer->SetMode(Renderer::kSoftware, [this](const uint32_t*, uint32_t, uint32_t) { ++pictures; }, nullptr);
  }
};

void Scene(Rig& rig) {
  rig.Reg(0x00, 0x8000); // TVMD: display on, 320 x 224
  rig.renderer->LatchDisplayMode();
  rig.renderer->SetResolution(320, 224, false);
  rig.Reg(0x0E, 0x030C);             // RAMCTL: banks partitioned, A1 holds RBG0's bitmap
  rig.Reg(0x10, 0x0123);             // CYCA0L: NBG0-NBG3 names in A0
  rig.Reg(0x12, 0xFFFF);
  rig.Reg(0x18, 0x4567);             // CYCB0L, CYCB0U: their characters in B0
  rig.Reg(0x1A, 0x4567);
  rig.Reg(0x28, 0x1000);             // CHCTLA: NBG1 in 256 colours
  rig.Reg(0x2A, 0x3200);             // CHCTLB: RBG0 a 32,768-colour bitmap
  for (uint32_t k = 0; k < 4; ++k) {
    rig.Reg(0x30 + 2 * k, 0x8008);   // PNCNk: one-word names, characters from 0x40000
    rig.Reg(0x40 + 4 * k, static_cast<uint16_t>(0x0101 * k));
    rig.Reg(0x42 + 4 * k, static_cast<uint16_t>(0x0101 * k));
  }
  rig.Reg(0x3E, 0x0001);             // MPOFR: RBG0's bitmap at 0x20000
  rig.Reg(0x70, 3);                  // NBG0 scrolled
  rig.Reg(0x80, 5);                  // NBG1 scrolled
  rig.Reg(0xBC, 0x0003);             // RPTAU: rotation table at 0x7F000
  rig.Reg(0xBE, 0xF000 / 2);
  rig.Reg(0xF8, 0x0403);             // PRINA
  rig.Reg(0xFA, 0x0605);             // PRINB
  rig.Reg(0xFC, 0x0002);             // PRIR
  rig.Reg(0xE0, 0x0033);             // SPCTL: type 3, sprite window, mixed
  rig.Reg(0xF0, 0x0705);             // PRISA
  rig.Reg(0xF2, 0x0301);             // PRISB
  rig.Reg(0xC0, 40);                 // W0: dots 20-139, rows 10-200
  rig.Reg(0xC2, 10);
  rig.Reg(0xC4, 279);
  rig.Reg(0xC6, 200);
  rig.Reg(0xD0, 0x2002);             // WCTLA: NBG0 by W0, NBG1 by the sprite window
  rig.Reg(0x20, 0x001F);             // BGON: NBG0-NBG3 and RBG0

  // Names of the four maps and noisy characters.
  for (uint32_t k = 0; k < 4; ++k)
    for (uint32_t i = 0; i < 64 * 64; ++i)
      rig.Poke16(0x2000 * k + 2 * i, static_cast<uint16_t>(((i * 7 + k) & 0x3FF) | (i & 0xF) << 12));
  for (uint32_t i = 0; i < 0x20000; i += 4)
    rig.Poke32(0x40000 + i, i * 2654435761u);
  for (uint32_t i = 0; i < 0x20000; i += 2)
    rig.Poke16(0x20000 + i, static_cast<uint16_t>(0x8000 | i * 13));
  // Rotation by a small angle, scale 1.
  const uint32_t table = 0x7F000;
  auto fixed = [&](uint32_t offset, int32_t value) { rig.Poke32(table + offset, static_cast<uint32_t>(value) << 6); };
  fixed(16, 1024);  // delta Yst
  fixed(20, 1024);  // delta X
  fixed(28, 1019);  // A = cos
  fixed(32, -102);  // B = -sin
  fixed(40, 102);   // D = sin
  fixed(44, 1019);  // E = cos
  rig.Poke32(table + 76, 0x10000);
  rig.Poke32(table + 80, 0x10000);
  for (uint32_t i = 0; i < 2048; ++i)
    rig.Cram16(i, static_cast<uint16_t>(i * 37));
  // Sprites: palette pixels with every priority and MSB, RGB pixels, holes.
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 512; ++x) {
      const uint32_t v = (x * 31 + y * 17) & 0xFFFF;
      const uint16_t word = static_cast<uint16_t>((x / 16 + y / 16) % 5 == 0 ? 0 : v);
      rig.framebuffer1[2 * (512 * y + x)] = static_cast<uint8_t>(word >> 8);
      rig.framebuffer1[2 * (512 * y + x) + 1] = static_cast<uint8_t>(word);
    }
}

void BM_SoftwarePicture(benchmark::State& state) {
  Rig rig;
  Scene(rig);
  Renderer& r = *rig.renderer;
  for (auto _ : state) {
    r.BeginFrame();
    for (uint32_t line = 0; line < 224; ++line)
      r.RenderLine(line);
    r.EndFrame();
  }
  benchmark::DoNotOptimize(r.picture.data());
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(rig.pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftwarePicture);

} // namespace

BENCHMARK_MAIN();
