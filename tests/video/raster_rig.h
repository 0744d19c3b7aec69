#pragma once
// A software-mode renderer whose framebuffers sit between guard words, with
// VDP1 command entries and textures poked into VRAM and the drawn
// framebuffer read back pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "video/renderer.h"

namespace raster_testing {

constexpr uint32_t kFramebufferBytes = 256 * 1024;
constexpr uint32_t kGuardBytes = 4096;
constexpr uint8_t kGuard = 0xA5;

// Command words by name; `at` is the entry's VRAM address.
struct Cmd {
  uint16_t ctrl = 0, pmod = 0, colr = 0, srca = 0, size = 0;
  int16_t xa = 0, ya = 0, xb = 0, yb = 0, xc = 0, yc = 0, xd = 0, yd = 0;
  uint16_t grda = 0;
  uint32_t link = 0; // VRAM address of the next entry for jumps and calls
};

// Writes a command table entry into VDP1 VRAM.
inline void PutEntry(uint8_t* vram, uint32_t at, const Cmd& c) {
  const uint16_t words[16] = {c.ctrl,
                              static_cast<uint16_t>(c.link / 8),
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
  for (uint32_t i = 0; i < 16; ++i) {
    vram[at + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
    vram[at + 2 * i + 1] = static_cast<uint8_t>(words[i]);
  }
}

using Dot = std::pair<int, int>; // x, y

struct RasterRig {
  std::vector<uint8_t> vram = std::vector<uint8_t>(512 * 1024);
  // Both framebuffers in one block, each with a guard region before and after.
  std::vector<uint8_t> block = std::vector<uint8_t>(2 * (kFramebufferBytes + 2 * kGuardBytes), kGuard);
  std::vector<uint8_t> vdp2Ram = std::vector<uint8_t>(512 * 1024);
  std::vector<uint8_t> colorRam = std::vector<uint8_t>(4096);
  std::unique_ptr<vantor::video::Renderer> renderer;
  uint32_t next = 0; // VRAM address of the next command entry

  uint8_t* Framebuffer(int i) { return block.data() + kGuardBytes + i * (kFramebufferBytes + 2 * kGuardBytes); }

  RasterRig() {
    for (int i = 0; i < 2; ++i)
      std::fill(Framebuffer(i), Framebuffer(i) + kFramebufferBytes, 0);
    renderer = std::make_unique<vantor::video::Renderer>(
        vantor::video::Memory{vram.data(), Framebuffer(0), Framebuffer(1), vdp2Ram.data(), colorRam.data()});
    renderer->Reset(true);
    renderer->SetMode(vantor::video::Renderer::kSoftware, nullptr, nullptr);
  }

  vantor::video::Renderer& r() { return *renderer; }

  void Poke16(uint32_t address, uint16_t value) {
    vram[address] = static_cast<uint8_t>(value >> 8);
    vram[address + 1] = static_cast<uint8_t>(value);
  }
  void PokeBytes(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
      vram[address++] = b;
  }
  // Writes the entry at `at` and hands it to the renderer as the machine would.
  void Draw(const Cmd& c, uint32_t at) {
    PutEntry(vram.data(), at, c);
    renderer->DrawCommand(at);
  }
  void Draw(const Cmd& c) {
    Draw(c, next);
    next += 32;
  }

  // The framebuffer being drawn (not displayed), 16-bit pixels.
  uint8_t* Drawn() { return renderer->displayedFramebuffer ? Framebuffer(0) : Framebuffer(1); }
  uint32_t Width() const { return renderer->vdp1.width; }
  uint16_t Pixel(int x, int y) {
    const uint8_t* p = Drawn() + 2 * (static_cast<uint32_t>(y) * Width() + static_cast<uint32_t>(x));
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  void SetPixel(int x, int y, uint16_t value) {
    uint8_t* p = Drawn() + 2 * (static_cast<uint32_t>(y) * Width() + static_cast<uint32_t>(x));
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
  }
  // Every non-zero 16-bit pixel of the drawn framebuffer, as dots.
  std::set<Dot> Written() {
    std::set<Dot> dots;
    const uint8_t* fb = Drawn();
    for (uint32_t i = 0; i < kFramebufferBytes / 2; ++i)
      if (fb[2 * i] | fb[2 * i + 1])
        dots.insert({static_cast<int>(i % Width()), static_cast<int>(i / Width())});
    return dots;
  }
  bool GuardsIntact() const {
    for (int i = 0; i < 2; ++i) {
      const uint8_t* base = block.data() + i * (kFramebufferBytes + 2 * kGuardBytes);
      for (uint32_t j = 0; j < kGuardBytes; ++j)
        if (base[j] != kGuard || base[kGuardBytes + kFramebufferBytes + j] != kGuard)
          return false;
    }
    return true;
  }
};

// The dots of a rectangle, corners included.
inline std::set<Dot> Box(int x0, int y0, int x1, int y1) {
  std::set<Dot> dots;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      dots.insert({x, y});
  return dots;
}

} // namespace raster_testing
