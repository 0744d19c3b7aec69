// Software rasteriser speed: VDP1 commands drawn on the CPU into the
// framebuffer, one draw per iteration: a polygon that reaches far left of
// the framebuffer (most of its dots lie outside the system clip), the same
// polygon kept on screen, a Gouraud-shaded polygon and a distorted RGB
// sprite.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "video/video_rig.h"

namespace {

using vantor::video::Renderer;

struct Corners {
  int16_t x[4], y[4];
};

struct Rig : video_testing::VideoRig {
  Rig() {
    renderer->Reset(true);
    renderer->SetMode(Renderer::kSoftware, nullptr, nullptr);
    // An RGB texture of 64 x 64 at 0x10000 and a Gouraud table.
    for (uint32_t i = 0; i < 64 * 64; ++i)
      Vdp1Poke16(0x10000 + 2 * i, static_cast<uint16_t>(0x8000 | (i * 37 & 0x7FFF)));
    const uint16_t gouraud[4] = {0x7C00, 0x03E0, 0x001F, 0x4210};
    for (uint32_t i = 0; i < 4; ++i)
      Vdp1Poke16(0x20000 + 2 * i, gouraud[i]);
  }
  void Vdp1Poke16(uint32_t address, uint16_t value) {
    vdp1Ram[address] = static_cast<uint8_t>(value >> 8);
    vdp1Ram[address + 1] = static_cast<uint8_t>(value);
  }
  // One command table entry at 0 of the given type, mode and corners.
  void Put(uint16_t ctrl, uint16_t pmod, uint16_t colr, const Corners& c) {
    const uint16_t words[16] = {ctrl, 0, pmod, colr, 0x10000 / 8, 0x0840,
                                static_cast<uint16_t>(c.x[0]), static_cast<uint16_t>(c.y[0]),
                                static_cast<uint16_t>(c.x[1]), static_cast<uint16_t>(c.y[1]),
                                static_cast<uint16_t>(c.x[2]), static_cast<uint16_t>(c.y[2]),
                                static_cast<uint16_t>(c.x[3]), static_cast<uint16_t>(c.y[3]),
                                0x20000 / 8, 0};
    for (uint32_t i = 0; i < 16; ++i)
      Vdp1Poke16(2 * i, words[i]);
  }
};

void Draw(benchmark::State& state, uint16_t ctrl, uint16_t pmod, const Corners& corners) {
  Rig rig;
  Renderer& r = *rig.renderer;
  rig.Put(0x0009, 0, 0, {{0, 0, 319, 0}, {0, 0, 223, 0}}); // system clip 319 x 223
  r.BeginDrawing();
  r.DrawCommand(0);
  r.EndDrawing();
  rig.Put(ctrl, pmod, 0x801F, corners);
  for (auto _ : state) {
    r.BeginDrawing();
    r.DrawCommand(0);
    r.EndDrawing();
  }
  benchmark::DoNotOptimize(rig.framebuffer0.data());
  state.counters["draws_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A polygon from x = -4000 to 100 over 100 lines.
void BM_PolygonFarOffScreen(benchmark::State& state) {
  Draw(state, 4, 0, {{-4000, 100, 100, -4000}, {0, 0, 100, 100}});
}
BENCHMARK(BM_PolygonFarOffScreen);

// The visible part of the same polygon.
void BM_PolygonOnScreen(benchmark::State& state) {
  Draw(state, 4, 0, {{0, 100, 100, 0}, {0, 0, 100, 100}});
}
BENCHMARK(BM_PolygonOnScreen);

void BM_GouraudPolygon(benchmark::State& state) {
  Draw(state, 4, 0x0004, {{10, 300, 290, 30}, {10, 20, 200, 210}});
}
BENCHMARK(BM_GouraudPolygon);

void BM_DistortedSprite(benchmark::State& state) {
  Draw(state, 2, 0x0028, {{20, 250, 300, 40}, {30, 10, 200, 180}});
}
BENCHMARK(BM_DistortedSprite);

} // namespace

BENCHMARK_MAIN();
