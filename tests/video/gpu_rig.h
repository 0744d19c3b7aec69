#pragma once
// A video rig in GPU mode: VDP1 commands written into its VDP1 VRAM and
// handed to the renderer the way the machine's command walk does.

#include <array>
#include <cstdint>

#include "raster_rig.h"
#include "video_rig.h"

namespace video_testing {

// Command entries are written as the rasteriser tests write them.
using CommandWords = raster_testing::Cmd;

inline void Vdp1Poke16(VideoRig& rig, uint32_t address, uint16_t value) {
  rig.vdp1Ram[address & 0x7FFFF] = static_cast<uint8_t>(value >> 8);
  rig.vdp1Ram[(address + 1) & 0x7FFFF] = static_cast<uint8_t>(value);
}

inline void PutCommand(VideoRig& rig, uint32_t address, const CommandWords& c) {
  raster_testing::PutEntry(rig.vdp1Ram.data(), address & 0x7FFE0, c);
}

// NBG0 as a 256-colour 512 x 256 bitmap at VDP2 VRAM 0x40000 (characters
// read from bank B0) at the given priority; the caller fills its dots.
inline void BitmapNbg0(VideoRig& rig, uint16_t priority) {
  rig.Reg(0x18, 0x4444); // CYCB0L
  rig.Reg(0x28, 0x0012); // CHCTLA: bitmap, 256 colours
  rig.Reg(0x3C, 0x0002); // MPOFN: bitmap at 0x40000
  rig.Reg(0xF8, priority);
  rig.Reg(0x20, 0x0001); // BGON: NBG0
}

struct GpuRig : VideoRig {
  GpuRig() { renderer->SetMode(vantor::video::Renderer::kGpu, nullptr, nullptr); }

  void Vdp1Poke16(uint32_t address, uint16_t value) { video_testing::Vdp1Poke16(*this, address, value); }
  void Put(uint32_t address, const CommandWords& c) { PutCommand(*this, address, c); }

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
