#pragma once
// A video rig in GPU mode: VDP1 commands written into its VDP1 VRAM and
// handed to the renderer the way the machine's command walk does.

#include <array>
#include <cstdint>

#include "video_rig.h"

namespace video_testing {

struct CommandWords {
  uint16_t ctrl = 0, link = 0, pmod = 0, colr = 0, srca = 0, size = 0;
  int16_t xa = 0, ya = 0, xb = 0, yb = 0, xc = 0, yc = 0, xd = 0, yd = 0;
  uint16_t grda = 0;
};

struct GpuRig : VideoRig {
  GpuRig() { renderer->SetMode(vantor::video::Renderer::kGpu, nullptr, nullptr); }

  void Vdp1Poke16(uint32_t address, uint16_t value) {
    vdp1Ram[address & 0x7FFFF] = static_cast<uint8_t>(value >> 8);
    vdp1Ram[(address + 1) & 0x7FFFF] = static_cast<uint8_t>(value);
  }

  void Put(uint32_t address, const CommandWords& c) {
    const uint16_t words[16] = {c.ctrl,
                                c.link,
                                c.pmod,
                                c.colr,
                                c.srca,
                                c.size,
                                static_cast<uint16_t>(c.xa),
                                static_cast<uint16_t>(c.ya),
                                static_cast<uint16_t>(c.xb),
                                static_cast<uint16_t>(c.yb),
                                static_cast<uint16_t>(c.xc),
                                static_cast<uint16_t>(c.yc),
                                static_cast<uint16_t>(c.xd),
                                static_cast<uint16_t>(c.yd),
                                c.grda,
                                0};
    for (uint32_t i = 0; i < 16; ++i)
      Vdp1Poke16(address + 2 * i, words[i]);
  }

  // One draw of the given commands, placed one after another from address 0.
  template <size_t N>
  void Draw(const std::array<CommandWords, N>& list) {
    renderer->BeginDrawing();
    for (size_t i = 0; i < N; ++i) {
      Put(static_cast<uint32_t>(32 * i), list[i]);
      renderer->DrawCommand(static_cast<uint32_t>(32 * i));
    }
    renderer->EndDrawing();
  }
  void Draw(const CommandWords& one) { Draw(std::array<CommandWords, 1>{one}); }
};

} // namespace video_testing
