// The renderer inside the machine: a guest program that sets up a cell
// background and the pictures the frames hand over, a sprite pixel written
// through the bus into the framebuffer VDP1 draws into and shown after the
// swap, the command list of a VDP1 draw the machine starts, and a program
// that starts draws without end, whose GPU frames stay bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "support/guest.h"
#include "video/renderer.h"

using vantor::machine::Machine;
using vantor::video::Renderer;
using vantor::video::WidenRgb555;

namespace {

uint32_t Opaque555(uint32_t c) { return WidenRgb555(c) | 0xFF000000u; }

struct Picture {
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;
  uint32_t At(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class RendererInMachine : public ::testing::Test {
protected:
  void SetUp() override {
    machine = std::make_unique<Machine>();
    machine->renderer->SetMode(
        Renderer::kSoftware,
        [this](const uint32_t* p, uint32_t w, uint32_t h) {
          pictures.push_back({{p, p + static_cast<size_t>(w) * h}, w, h});
        },
        nullptr);
    machine->Reset(true);
  }
  Machine& m() { return *machine; }
  void Idle() { testing_support::IdleMaster(m()); }
  std::unique_ptr<Machine> machine;
  std::vector<Picture> pictures;
};

TEST_F(RendererInMachine, AGuestsCellBackgroundReachesThePicture) {
  const testing_support::GuestProgram program = testing_support::LoadGuest("renderer_cell_screen");
  ASSERT_FALSE(program.bytes.empty());
  program.PlaceIn(m());
  m().master.pc = program.Symbol("_start");
  // The display switched on in the first frame shows from the second on.
  for (int frame = 0; frame < 3; ++frame)
    m().RunFrame();
  ASSERT_EQ(pictures.size(), 3u) << "one picture per frame";
  const Picture& picture = pictures.back();
  ASSERT_EQ(picture.width, 320u);
  ASSERT_EQ(picture.height, 224u);
  const uint32_t back = Opaque555(0x7C00);
  for (uint32_t y = 0; y < 8; ++y) {
    EXPECT_EQ(picture.At(0, y), back) << "code 0 is transparent, row " << y;
    for (uint32_t x = 1; x < 8; ++x)
      EXPECT_EQ(picture.At(x, y), Opaque555(0x0421 * x)) << x << "," << y;
    EXPECT_EQ(picture.At(8, y), back) << "the next cell is character 0x2000, all zero";
  }
  EXPECT_EQ(picture.At(3, 8), back);
  EXPECT_EQ(picture.At(319, 223), back);
  EXPECT_EQ(pictures.front().At(3, 3), 0xFF000000u) << "the first frame is still blank";
}

TEST_F(RendererInMachine, ASpriteWrittenThroughTheBusShowsAfterTheSwap) {
  Idle();
  m().Vdp2WriteRegister(0x00, 0x8000);
  m().Vdp2WriteRegister(0xF0, 0x0005); // sprite priority 5
  m().colorRam[10] = 0x03;
  m().colorRam[11] = 0xE0;
  m().RunFrame();
  const uint32_t drawn = m().renderer->displayedFramebuffer ^ 1;
  m().BusWrite16(0x5C80000 + 2 * (512 * 10 + 20), 0x0005);
  ASSERT_EQ(m().framebuffers[drawn][2 * (512 * 10 + 20) + 1], 0x05);
  m().RunFrame();
  ASSERT_EQ(m().renderer->displayedFramebuffer, drawn);
  EXPECT_EQ(pictures.back().At(20, 10), Opaque555(0x03E0));
  EXPECT_EQ(pictures.back().At(21, 10), 0xFF000000u);
  m().RunFrame();
  EXPECT_EQ(pictures.back().At(20, 10), 0xFF000000u) << "the other framebuffer is shown again";
}

TEST_F(RendererInMachine, AVdp1DrawLeavesItsCommandList) {
  Idle();
  auto word = [&](uint32_t address, uint16_t value) {
    m().vdp1Ram[address] = static_cast<uint8_t>(value >> 8);
    m().vdp1Ram[address + 1] = static_cast<uint8_t>(value);
  };
  word(0x00, 0x0004);         // polygon
  word(0x06, 0x1234);         // its colour
  word(0x20, 0x4000);         // skipped
  word(0x40, 0x1000 | 0x000A); // local coordinates, then jump to the link
  word(0x42, 0x0100 / 8);
  word(0x100, 0x8000); // end
  m().Vdp1WriteRegister(0x04, 1);
  const std::vector<vantor::video::Command>& list = m().renderer->previousCommands;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].address, 0x00u);
  EXPECT_EQ(list[0].words[3], 0x1234);
  EXPECT_EQ(list[1].address, 0x40u);
  EXPECT_EQ(list[1].words[0], 0x100A);
  EXPECT_EQ(m().renderer->draws, 1u);
}

// A guest that changes a texel and writes PTMR = 1 in a loop starts tens of
// thousands of draws a frame. In GPU mode each frame holds no more than its
// most VRAM copies and quads (the quads past them dropped and counted),
// while the draws themselves go on exactly as in software mode.
TEST(RendererDrawLoop, GpuFramesStayBoundedWhateverTheProgramDraws) {
  const testing_support::GuestProgram program = testing_support::LoadGuest("vdp1_draw_loop");
  ASSERT_FALSE(program.bytes.empty());
  uint64_t draws[2] = {};
  for (const Renderer::Mode mode : {Renderer::kSoftware, Renderer::kGpu}) {
    SCOPED_TRACE(mode == Renderer::kGpu ? "GPU" : "software");
    auto machine = std::make_unique<Machine>();
    Renderer& r = *machine->renderer;
    r.SetMode(mode, nullptr, nullptr);
    size_t frames = 0, mostCopies = 0, mostQuads = 0;
    r.frameCallback = [&](const vantor::video::Frame& frame) {
      ++frames;
      mostCopies = std::max(mostCopies, frame.snapshots.size());
      mostQuads = std::max(mostQuads, frame.quads.size());
      for (const vantor::video::Vdp1Event& event : frame.events)
        ASSERT_LT(event.snapshot, std::max<size_t>(frame.snapshots.size(), 1));
    };
    machine->Reset(true);
    program.PlaceIn(*machine);
    machine->master.pc = program.Symbol("_start");
    for (int frame = 0; frame < 3; ++frame)
      machine->RunFrame();
    draws[mode == Renderer::kGpu] = r.draws;
    EXPECT_GT(r.draws, 10000u) << "the loop starts a draw every few cycles";
    if (mode == Renderer::kGpu) {
      EXPECT_EQ(frames, 3u);
      EXPECT_EQ(mostCopies, vantor::video::kMaxFrameSnapshots) << "every draw changed a texel";
      EXPECT_EQ(mostQuads, vantor::video::kMaxFrameQuads);
      EXPECT_GT(r.gpuDroppedQuads, 0u);
      EXPECT_LE(r.frame.quads.capacity(), 2 * size_t{vantor::video::kMaxFrameQuads});
    }
  }
  EXPECT_EQ(draws[0], draws[1]);
}

} // namespace
