// The GPU frame record built from hand-built registers and VRAM: sizes per
// display mode and widescreen margin, interlaced rows, layer image rows,
// back colours while the display is off, the widescreen split and the VDP2
// settings copied at the frame end.

#include <gtest/gtest.h>

#include <vector>

#include "gpu_rig.h"

using namespace vantor::video;

namespace {

using namespace vantor::video::vdp2reg;

constexpr uint32_t kBitmap = 0x40000;

// What a test keeps of a delivered frame.
struct Seen {
  uint32_t frames = 0;
  Frame f;                  // scalars and arrays only; pointers are not kept
  std::vector<uint32_t> nbg0;
  std::vector<uint32_t> back;
  std::vector<uint32_t> colors;
};

class GpuFrames : public ::testing::Test {
protected:
  video_testing::GpuRig rig;
  Renderer& r = rig.r();
  Seen seen;

  void SetUp() override {
    r.frameCallback = [this](const Frame& frame) {
      ++seen.frames;
      seen.f.spriteWidth = frame.spriteWidth;
      seen.f.spriteHeight = frame.spriteHeight;
      seen.f.layerWidth = frame.layerWidth;
      seen.f.layerHeight = frame.layerHeight;
      seen.f.margin = frame.margin;
      seen.f.floorRows = frame.floorRows;
      seen.f.floorDots = frame.floorDots;
      seen.f.spriteType = frame.spriteType;
      seen.f.spriteMixed = frame.spriteMixed;
      seen.f.spriteShown = frame.spriteShown;
      seen.f.spriteColorRamOffset = frame.spriteColorRamOffset;
      std::copy(frame.spritePriority, frame.spritePriority + 8, seen.f.spritePriority);
      std::copy(frame.shadow, frame.shadow + 7, seen.f.shadow);
      std::copy(&frame.colorOffset[0][0], &frame.colorOffset[0][0] + 21, &seen.f.colorOffset[0][0]);
      const size_t dots = static_cast<size_t>(frame.layerWidth) * frame.layerHeight;
      seen.nbg0.assign(frame.layers[1], frame.layers[1] + dots);
      seen.back.assign(frame.back, frame.back + 512);
      seen.colors.assign(frame.colors, frame.colors + 2048);
    };
  }

  void Display(uint16_t tvmd, uint32_t width, uint32_t height) {
    rig.Reg(kTvmd, tvmd);
    r.LatchDisplayMode();
    r.SetResolution(width, height, false);
  }

  // NBG0 as a 256-colour 512 x 256 bitmap at 0x40000 whose dot (x, y) is
  // colour code (x + 3y) | 1, at priority 3; colour RAM entry i holds i.
  void BitmapNbg0() {
    video_testing::BitmapNbg0(rig, 3);
    for (uint32_t y = 0; y < 256; ++y)
      for (uint32_t x = 0; x < 512; ++x)
        rig.vram[kBitmap + 512 * y + x] = static_cast<uint8_t>((x + 3 * y) | 1);
    for (uint32_t i = 0; i < 2048; ++i)
      rig.Cram16(i, static_cast<uint16_t>(i));
  }
  static uint32_t Dot(uint32_t x, uint32_t y) {
    return 3u << 24 | (WidenRgb555(((x + 3 * y) & 0xFF) | 1) & 0xFFFFFF);
  }

  void RunFrame(uint32_t lines) {
    r.BeginFrame();
    for (uint32_t line = 0; line < lines; ++line)
      r.RenderLine(line);
    r.EndFrame();
  }
};

TEST_F(GpuFrames, SizesFollowTheDisplayModeAndMargin) {
  struct Case {
    const char* name;
    uint16_t tvmd, bgon, tvmr;
    uint32_t width, height, margin;
    uint32_t layerWidth, spriteWidth, spriteHeight, floorDots, shownMargin;
  };
  const Case cases[] = {
      {"320 x 224, no margin", 0x8000, 0x0001, 0, 320, 224, 0, 320, 320, 224, 320, 0},
      {"352 x 224, margin 59", 0x8001, 0x0001, 0, 352, 224, 59, 470, 470, 224, 470, 59},
      {"352 x 224, margin 59, RBG0 shown: no black margin", 0x8001, 0x0010, 0, 352, 224, 59, 470, 470, 224, 470, 0},
      {"704 x 480 double density, 16-bit sprites", 0x80C3, 0x0001, 0, 704, 480, 59, 940, 470, 240, 470, 118},
      {"640 x 224, 8-bit sprites are full width", 0x8002, 0x0001, 1, 640, 224, 0, 640, 640, 224, 320, 0},
      {"exclusive 640 x 480 halves the sprite area", 0x8004, 0x0001, 0, 640, 480, 0, 640, 320, 480, 320, 0},
      // Layers, sprites and floor take the same margin at every shape: the
      // layer images stay twice as wide as the sprite area above 352 dots.
      {"704 x 224, 21:9", 0x8003, 0x0001, 0, 704, 224, 132, 1232, 616, 224, 616, 264},
      {"704 x 224, 32:9", 0x8003, 0x0001, 0, 704, 224, 293, 1876, 938, 224, 938, 586},
      {"704 x 224, past the widest margin", 0x8003, 0x0001, 0, 704, 224, 1000, 1920, 960, 224, 960, 608},
      {"320 x 224, past the widest margin", 0x8000, 0x0001, 0, 320, 224, 1000, 928, 928, 224, 928, 304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen = {};
    Display(c.tvmd, c.width, c.height);
    rig.Reg(kBgon, c.bgon);
    r.WriteVdp1Reg(0, c.tvmr);
    r.wideMargin = c.margin;
    RunFrame(c.spriteHeight);
    ASSERT_EQ(seen.frames, 1u);
    EXPECT_EQ(seen.f.layerWidth, c.layerWidth);
    EXPECT_EQ(seen.f.layerHeight, c.height);
    EXPECT_EQ(seen.f.spriteWidth, c.spriteWidth);
    EXPECT_EQ(seen.f.spriteHeight, c.spriteHeight);
    EXPECT_EQ(seen.f.floorRows, c.spriteHeight);
    EXPECT_EQ(seen.f.floorDots, c.floorDots);
    EXPECT_EQ(seen.f.margin, c.shownMargin);
  }
}

TEST_F(GpuFrames, ResolutionChangeInsideAFrameDropsIt) {
  Display(0x8000, 320, 224);
  r.BeginFrame();
  r.RenderLine(0);
  r.SetResolution(352, 224, false);
  rig.Draw(video_testing::CommandWords{.ctrl = 0, .size = 0x0101});
  r.EndFrame();
  EXPECT_EQ(seen.frames, 0u);
  EXPECT_TRUE(r.frame.quads.empty());
  EXPECT_TRUE(r.frame.events.empty());
  RunFrame(224); // the next frame's lines rebuild the images at the new size
  EXPECT_EQ(seen.frames, 1u);
  EXPECT_EQ(seen.f.layerWidth, 352u);
}

TEST_F(GpuFrames, InterlacedFieldLinesFillTheirRows) {
  struct Case {
    uint8_t field;
    uint8_t bothRows;
    bool even, odd; // rows filled
  };
  const Case cases[] = {{0, 0, true, false}, {1, 0, false, true}, {0, 1, true, true}, {1, 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << int(c.field) << " both rows " << int(c.bothRows));
    video_testing::GpuRig fresh;
    Renderer& rr = fresh.r();
    std::vector<uint32_t> back;
    rr.frameCallback = [&](const Frame& frame) { back.assign(frame.back, frame.back + 512); };
    fresh.Reg(kTvmd, 0x80C0);
    rr.LatchDisplayMode();
    rr.SetResolution(320, 448, false);
    rr.SetField(c.field);
    rr.bothRows = c.bothRows;
    rr.BeginFrame();
    for (uint32_t line = 0; line < 224; ++line)
      rr.RenderLine(line);
    rr.EndFrame();
    ASSERT_EQ(back.size(), 512u);
    for (uint32_t row = 0; row < 448; ++row)
      EXPECT_EQ(back[row] >> 24, ((row & 1) ? c.odd : c.even) ? 0xFFu : 0u) << "row " << row;
    EXPECT_EQ(back[448], 0u);
  }
}

TEST_F(GpuFrames, BackColoursPerRow) {
  // Back screen per line from a table: row y has colour y.
  rig.Reg(kBktau, 0x8000 | 0x0002); // one entry per line
  rig.Reg(kBktal, 0x0000);
  const uint32_t table = r.vdp2.backTable;
  for (uint32_t y = 0; y < 224; ++y)
    rig.Poke16((table + 2 * y) & 0x7FFFE, static_cast<uint16_t>(y));
  Display(0x8000, 320, 224);
  RunFrame(224);
  ASSERT_EQ(seen.frames, 1u);
  for (uint32_t y : {0u, 1u, 31u, 223u})
    EXPECT_EQ(seen.back[y], 0xFF000000u | (WidenRgb555(y) & 0xFFFFFF)) << y;

  struct Case {
    uint16_t tvmd;
    uint32_t want;
  };
  // Display off: the row is the back colour alone (top byte 0) in border
  // mode, black otherwise.
  const Case off[] = {{0x0100, WidenRgb555(0x1234) & 0xFFFFFF}, {0x0000, 0}};
  for (const Case& c : off) {
    seen = {};
    Display(c.tvmd, 320, 224);
    r.backColor = WidenRgb555(0x1234);
    RunFrame(224);
    ASSERT_EQ(seen.frames, 1u);
    EXPECT_EQ(seen.back[5], c.want);
  }
}

TEST_F(GpuFrames, LayerRowsCarryColourAndPriorityAcrossTheMargins) {
  BitmapNbg0();
  Display(0x8000, 320, 224);
  r.wideMargin = 16;
  RunFrame(224);
  ASSERT_EQ(seen.frames, 1u);
  ASSERT_EQ(seen.f.layerWidth, 352u);
  for (uint32_t y : {0u, 7u, 223u}) {
    const uint32_t* row = seen.nbg0.data() + 352 * y;
    EXPECT_EQ(row[16], Dot(0, y)) << y;
    EXPECT_EQ(row[16 + 319], Dot(319, y)) << y;
    // The margins show what lies beside the 4:3 picture.
    EXPECT_EQ(row[0], Dot(512 - 16, y)) << y;
    EXPECT_EQ(row[351], Dot(335, y)) << y;
  }
}

TEST_F(GpuFrames, HiddenAndSkippedLayersLeaveTransparentRows) {
  BitmapNbg0();
  rig.Reg(kBgon, 0x0021); // R1ON takes NBG0's slot
  Display(0x8000, 320, 224);
  RunFrame(224);
  ASSERT_EQ(seen.frames, 1u);
  for (uint32_t v : seen.nbg0)
    ASSERT_EQ(v, 0u);
}

TEST_F(GpuFrames, WidescreenSplitMovesTheRightPartToTheEdge) {
  BitmapNbg0();
  Display(0x8001, 352, 224);
  r.wideMargin = 59;
  r.wideSplits = {{1, 0, 224, 10, 20}, {0, 0, 100, 40, 300}, {0, 0, 224, 0, 0}};
  RunFrame(224);
  ASSERT_EQ(seen.frames, 1u);
  ASSERT_EQ(seen.f.layerWidth, 470u);
  // Lines 0-99 use the first NBG0 rule only.
  const uint32_t* row = seen.nbg0.data() + 470 * 50;
  for (uint32_t d = 0; d < 470; ++d) {
    uint32_t want = 0;
    if (d < 40)
      want = Dot(d, 50);
    else if (d >= 418)
      want = Dot(d - 118, 50);
    else if (d >= 99 && d < 359)
      want = Dot(d - 59, 50);
    ASSERT_EQ(row[d], want) << "dot " << d;
  }
  // From line 100 on the second NBG0 rule (keep nothing, move from 0)
  // leaves only the right edge's copy of the picture.
  const uint32_t* late = seen.nbg0.data() + 470 * 150;
  EXPECT_EQ(late[0], 0u);
  EXPECT_EQ(late[58], 0u);
  EXPECT_EQ(late[118], Dot(0, 150));
}

TEST_F(GpuFrames, SpriteSettingsShadowAndColourOffsetsAreCopied) {
  Display(0x8000, 320, 224);
  rig.Reg(kSpctl, 0x0035);   // type 5, window enable, mixed
  rig.Reg(kCraofb, 0x0030);  // sprite colour RAM offset 3 x 256
  for (uint32_t i = 0; i < 4; ++i)
    rig.Reg(kPrisa + 2 * i, static_cast<uint16_t>((2 * i + 1) << 8 | (2 * i)));
  rig.Reg(kSdctl, 0x0021);   // NBG0 and the back screen cast shadows
  rig.Reg(kClofen, 0x0041);  // sprite and NBG0
  rig.Reg(kClofsl, 0x0040);  // the sprite uses offset B
  rig.Reg(kCoar, 0x1FF);     // -1
  rig.Reg(kCoar + 2, 0x100); // -256
  rig.Reg(kCoar + 4, 0x0FF); // +255
  rig.Reg(kCobr + 2, 0x010);
  for (uint32_t i = 0; i < 2048; ++i)
    rig.Cram16(i, static_cast<uint16_t>(i ^ 0x5555));
  RunFrame(224);
  ASSERT_EQ(seen.frames, 1u);
  EXPECT_EQ(seen.f.spriteType, 5u);
  EXPECT_EQ(seen.f.spriteMixed, 1);
  EXPECT_EQ(seen.f.spriteShown, 1);
  EXPECT_EQ(seen.f.spriteColorRamOffset, r.vdp2.spriteColorRamOffset);
  EXPECT_NE(seen.f.spriteColorRamOffset, 0u);
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(seen.f.spritePriority[i], i & 7) << i;
  const uint8_t shadow[7] = {0, 0, 1, 0, 0, 0, 1};
  for (uint32_t c = 0; c < 7; ++c)
    EXPECT_EQ(seen.f.shadow[c], shadow[c]) << c;
  const int16_t offsets[7][3] = {{0, 16, 0}, {0, 0, 0}, {-1, -256, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (uint32_t c = 0; c < 7; ++c)
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(seen.f.colorOffset[c][i], offsets[c][i]) << c << "," << i;
  ASSERT_EQ(seen.colors.size(), 2048u);
  EXPECT_EQ(seen.colors[7], 0xFF000000u | (WidenRgb555(7 ^ 0x5555) & 0xFFFFFF));
}

} // namespace
