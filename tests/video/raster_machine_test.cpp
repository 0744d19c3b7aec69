// A command table in VDP1 VRAM walked by the machine when the program
// writes PTMR, drawn in software into the framebuffer that the bus's
// framebuffer window shows.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

#include "machine/machine.h"
#include "raster_rig.h"

namespace {

constexpr uint32_t kPtmr = 0x5D00004, kFramebufferWindow = 0x5C80000;

using raster_testing::Cmd;

// A command entry at `address` with its corners A-D.
struct Entry {
  uint32_t address;
  Cmd cmd;
};

Cmd Command(uint16_t ctrl, uint32_t link, uint16_t colr, std::initializer_list<int16_t> corners) {
  Cmd c;
  c.ctrl = ctrl;
  c.link = link;
  c.colr = colr;
  int16_t* xy[8] = {&c.xa, &c.ya, &c.xb, &c.yb, &c.xc, &c.yc, &c.xd, &c.yd};
  int i = 0;
  for (int16_t v : corners)
    *xy[i++] = v;
  return c;
}

TEST(RasterMachine, AWalkedCommandTableDrawsIntoTheFramebufferWindow) {
  auto m = std::make_unique<vantor::machine::Machine>();
  m->Reset(true);
  m->renderer->SetMode(vantor::video::Renderer::kSoftware, nullptr, nullptr);
  const Entry table[] = {
      {0x000, Command(0x0009, 0, 0, {0, 0, 0, 0, 319, 223})},                     // system clip
      {0x020, Command(0x000A, 0, 0, {10, 20})},                                   // local coordinates
      {0x040, Command(0x4004, 0, 0x801F, {90, 90, 99, 90, 99, 99, 90, 99})},      // skipped polygon
      {0x060, Command(0x1004, 0x100, 0x801F, {0, 0, 1, 0, 1, 1, 0, 1})},          // polygon, then jump
      {0x100, Command(0x2006, 0x200, 0x83E0, {0, 5, 3, 5})},                      // line, then call
      {0x200, Command(0x3006, 0, 0xFC00, {5, 0, 5, 2})},                          // line, then return
      {0x120, Command(0x8000, 0, 0, {})},                                         // end
  };
  for (const Entry& e : table)
    raster_testing::PutEntry(m->vdp1Ram.data(), e.address, e.cmd);
  m->BusWrite16(kPtmr, 1);

  std::map<std::pair<int, int>, uint16_t> expected = {
      {{10, 20}, 0x801F}, {{11, 20}, 0x801F}, {{10, 21}, 0x801F}, {{11, 21}, 0x801F},
      {{10, 25}, 0x83E0}, {{11, 25}, 0x83E0}, {{12, 25}, 0x83E0}, {{13, 25}, 0x83E0},
      {{15, 20}, 0xFC00}, {{15, 21}, 0xFC00}, {{15, 22}, 0xFC00},
  };
  std::map<std::pair<int, int>, uint16_t> seen;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; ++x)
      if (const uint16_t v = m->BusRead16(kFramebufferWindow + 2 * (y * 512 + x)))
        seen[{x, y}] = v;
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(m->renderer->previousCommands.size(), 5u) << "the skipped entry and the end are not drawing commands";
  EXPECT_EQ(m->renderer->systemClip[0], 319);
  EXPECT_EQ(m->renderer->local[1], 20);
}

} // namespace
