/*
 * Builds a renderer on buffers the fixture itself owns, so a test can fill memory directly with
 * the pokes and set registers through the renderer's own write path.
 */
#pragma once
// A renderer over its own small set of video memories, with big-endian
// pokes for hand-built VRAM and colour RAM fixtures.

#include <cstdint>
#include <memory>
#include <vector>

#include "video/renderer.h"

namespace video_testing {

struct VideoRig {
  std::vector<uint8_t> vdp1Ram = std::vector<uint8_t>(512 * 1024);
  std::vector<uint8_t> framebuffer0 = std::vector<uint8_t>(256 * 1024);
  std::vector<uint8_t> framebuffer1 = std::vector<uint8_t>(256 * 1024);
  std::vector<uint8_t> vram = std::vector<uint8_t>(512 * 1024);
  std::vector<uint8_t> colorRam = std::vector<uint8_t>(4096);
  // Built on raw pointers into the vectors above, so those must never reallocate; declared last,
  // it is destroyed before them.
  std::unique_ptr<vantor::video::Renderer> renderer;

  VideoRig() {
    renderer = std::make_unique<vantor::video::Renderer>(vantor::video::Memory{
        vdp1Ram.data(), framebuffer0.data(), framebuffer1.data(), vram.data(), colorRam.data()});
    // Offsets are in bytes: 0 to 510 covers 256 registers of 16 bits.
    for (uint32_t offset = 0; offset < 512; offset += 2)
      renderer->WriteVdp2Reg(offset, 0);
  }

  vantor::video::Renderer& r() { return *renderer; }
  const vantor::video::Vdp2Regs& v() { return renderer->vdp2; }
  void Reg(uint32_t offset, uint16_t value) { renderer->WriteVdp2Reg(offset, value); }

  void Poke16(uint32_t address, uint16_t value) {
    vram[address] = static_cast<uint8_t>(value >> 8);
    vram[address + 1] = static_cast<uint8_t>(value);
  }
  // High half first: 0x00010000 is stored as 00 01 00 00.
  void Poke32(uint32_t address, uint32_t value) {
    Poke16(address, static_cast<uint16_t>(value >> 16));
    Poke16(address + 2, static_cast<uint16_t>(value));
  }
  // The index counts 16-bit entries, 0 to 2047; entry 3 fills bytes 6 and 7.
  void Cram16(uint32_t index, uint16_t value) {
    colorRam[2 * index] = static_cast<uint8_t>(value >> 8);
    colorRam[2 * index + 1] = static_cast<uint8_t>(value);
  }
};

} // namespace video_testing
