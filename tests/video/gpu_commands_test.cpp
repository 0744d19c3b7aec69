// VDP1 commands turned into GPU quads and framebuffer events: corner
// positions, texture fields, colour modes, clipping, widescreen widening,
// erases and the frame's event order.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "gpu_rig.h"

namespace {

using video_testing::CommandWords;
using video_testing::GpuRig;
using vantor::video::Quad;
using vantor::video::kMaxFrameQuads;
using vantor::video::kMaxFrameSnapshots;
using vantor::video::Vdp1Event;

// Holds x, y pairs in the order of Quad::corners. For an upright shape that is top left, top
// right, bottom right, bottom left, with the right and bottom edges one past the last dot, so a
// dot at (10, 20) spans 10-11 and 20-21.
struct Corners {
  float v[4][2];
};

// Uses EXPECT rather than ASSERT, so one wrong corner does not hide the others and a failure shows
// the whole shape.
void ExpectCorners(const Quad& q, const Corners& want) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q.corners[i][0], want.v[i][0]) << "corner " << i << " x";
    EXPECT_FLOAT_EQ(q.corners[i][1], want.v[i][1]) << "corner " << i << " y";
  }
}

struct ShapeCase {
  const char* name;
  CommandWords command;
  Corners corners;
  // Rows of dots the shape covers: a sprite from y 45 to the exclusive edge 56 has 11.
  uint16_t lines;
  // Expected Quad::flags: 1 marks an untextured quad, and the flip bits 0x30 of ctrl arrive
  // shifted down by three as 6.
  uint16_t flags;
};

// The size word holds the width in units of 8 dots in its high byte and the height in its low
// byte, so 0x0110 is 8 x 16. Scaled sprites take xb and yb as extents measured from the zoom
// point: in the centre case, left is 100 - 31 / 2 = 85 and right is 85 + 31 + 1 = 117. With the
// right and lower zoom point, 40 - 8 = 32 is the left edge and 40 + 1 = 41 the right.
TEST(GpuCommands, QuadCornersCoverWholeDots) {
  const ShapeCase cases[] = {
      {"normal sprite 8x16", {.ctrl = 0, .size = 0x0110, .xa = 10, .ya = 20},
       {{{10, 20}, {18, 20}, {18, 36}, {10, 36}}}, 16, 0},
      {"normal sprite of size 0 is one dot", {.ctrl = 0, .size = 0, .xa = 10, .ya = 20},
       {{{10, 20}, {11, 20}, {11, 21}, {10, 21}}}, 1, 0},
      {"flips go into the flags", {.ctrl = 0x30, .size = 0x0101, .xa = 0, .ya = 0},
       {{{0, 0}, {8, 0}, {8, 1}, {0, 1}}}, 1, 6},
      {"scaled sprite, centre zoom point", {.ctrl = 0x0A01, .size = 0x0108, .xa = 100, .ya = 50, .xb = 31, .yb = 10},
       {{{85, 45}, {117, 45}, {117, 56}, {85, 56}}}, 11, 0},
      {"scaled sprite, two-point form", {.ctrl = 0x0001, .size = 0x0108, .xa = 4, .ya = 6, .xc = 20, .yc = 9},
       {{{4, 6}, {21, 6}, {21, 10}, {4, 10}}}, 4, 0},
      {"scaled sprite, right and lower zoom points", {.ctrl = 0x0F01, .size = 0x0108, .xa = 40, .ya = 30, .xb = 8, .yb = 4},
       {{{32, 26}, {41, 26}, {41, 31}, {32, 31}}}, 5, 0},
      {"distorted sprite", {.ctrl = 2, .size = 0x0108, .xa = 0, .ya = 0, .xb = 9, .yb = 0, .xc = 9, .yc = 4, .xd = 0, .yd = 4},
       {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}}, 5, 0},
      {"polygon is untextured", {.ctrl = 4, .xa = 2, .ya = 2, .xb = 5, .yb = 2, .xc = 5, .yc = 3, .xd = 2, .yd = 3},
       {{{2, 2}, {6, 2}, {6, 4}, {2, 4}}}, 2, 1},
      {"13-bit coordinates are signed", {.ctrl = 0, .size = 0x0102, .xa = 0x1FFE, .ya = 0x1FFF},
       {{{-2, -1}, {6, -1}, {6, 1}, {-2, 1}}}, 2, 0},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig per case, so quads and local coordinates from the case before cannot leak in.
    GpuRig rig;
    rig.Draw(c.command);
    const auto& quads = rig.r().frame.quads;
    // Must be an ASSERT: the lines below index quads[0].
    ASSERT_EQ(quads.size(), 1u);
    ExpectCorners(quads[0], c.corners);
    EXPECT_EQ(quads[0].lines, c.lines);
    EXPECT_EQ(quads[0].flags, c.flags);
  }
}

// Command 10 sets the local origin and yields no quad itself. 0x1FF6 is -10 in 13 bits, so the
// sprite at (20, 1) lands at (20 - 10, 1 + 7) = (10, 8).
TEST(GpuCommands, LocalCoordinatesMoveLaterCommands) {
  GpuRig rig;
  rig.Draw(std::array<CommandWords, 2>{CommandWords{.ctrl = 10, .xa = 0x1FF6, .ya = 7},
                                       CommandWords{.ctrl = 0, .size = 0x0101, .xa = 20, .ya = 1}});
  EXPECT_EQ(rig.r().local[0], -10);
  EXPECT_EQ(rig.r().local[1], 7);
  ASSERT_EQ(rig.r().frame.quads.size(), 1u);
  ExpectCorners(rig.r().frame.quads[0], {{{10, 8}, {18, 8}, {18, 9}, {10, 9}}});
}

// srca counts units of 8 bytes: 0x1235 gives 0x91A8, which the RGB mode 0x28 rounds down to
// 0x91A0. Size 0x3F80 is 0x3F x 8 = 504 dots by 128 rows. The colour and mode words pass into the
// quad unchanged.
TEST(GpuCommands, TextureFieldsFollowTheCommand) {
  struct Case {
    uint16_t pmod;
    uint16_t srca;
    uint32_t texture;
  };
  const Case cases[] = {
      {0x0000, 0x1235, 0x1235 * 8},         // 4-bit bank
      {0x0028, 0x1235, (0x1235 * 8) & ~15u}, // RGB: rounded down to 16 bytes
      {0x0010, 0x0003, 0x18},
  };
  for (const Case& c : cases) {
    GpuRig rig;
    rig.Draw(CommandWords{.ctrl = 0, .pmod = c.pmod, .colr = 0x4321, .srca = c.srca, .size = 0x3F80, .xa = 1, .ya = 1});
    ASSERT_EQ(rig.r().frame.quads.size(), 1u);
    const Quad& q = rig.r().frame.quads[0];
    EXPECT_EQ(q.texture, c.texture);
    EXPECT_EQ(q.width, 504);
    EXPECT_EQ(q.height, 0x80);
    EXPECT_EQ(q.colour, 0x4321);
    EXPECT_EQ(q.mode, c.pmod);
  }
}

TEST(GpuCommands, EndOfSpriteBitIsTakenAtTheCommand) {
  GpuRig rig;
  // Has to precede the draw: the quad picks the bit up when its command is processed, where it
  // becomes flag 16 beside the polygon's 1.
  rig.r().WriteVdp1Reg(2, 0x10);
  rig.Draw(CommandWords{.ctrl = 4, .xa = 1, .ya = 1, .xb = 2, .yb = 1, .xc = 2, .yc = 2, .xd = 1, .yd = 2});
  ASSERT_EQ(rig.r().frame.quads.size(), 1u);
  EXPECT_EQ(rig.r().frame.quads[0].flags, 1 | 16);
}

// A polygon goes only when its four corners lie beyond the same edge. The margin moves the side
// edges outward: with 59, x = -59 is still inside and -60 is not; with 10, the right limit is 319
// + 10 = 329.
TEST(GpuCommands, OffScreenPolygonsAreDropped) {
  struct Case {
    const char* name;
    uint32_t margin;
    int16_t x[4];
    int16_t y[4];
    size_t quads;
  };
  // System clip 319 x 223.
  const Case cases[] = {
      {"all left of the margin", 59, {-60, -60, -60, -60}, {5, 6, 7, 8}, 0},
      {"one corner inside the margin", 59, {-60, -59, -60, -60}, {5, 6, 7, 8}, 1},
      {"all right of the clip plus margin", 10, {330, 331, 340, 350}, {5, 6, 7, 8}, 0},
      {"right edge exactly at clip plus margin", 10, {329, 331, 340, 350}, {5, 6, 7, 8}, 1},
      {"all above", 0, {1, 2, 3, 4}, {-1, -1, -2, -3}, 0},
      {"all below", 0, {1, 2, 3, 4}, {224, 230, 225, 224}, 0},
      {"on the bottom clip", 0, {1, 2, 3, 4}, {223, 230, 225, 224}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpuRig rig;
    rig.r().wideMargin = c.margin;
    // The system clip comes first because it bounds the commands after it. pmod 1 is a mode the
    // GPU path counts as unsupported, so the counter shows whether a dropped polygon was skipped
    // before counting.
    rig.Draw(std::array<CommandWords, 2>{
        CommandWords{.ctrl = 9, .xc = 319, .yc = 223},
        CommandWords{.ctrl = 4, .pmod = 1, .xa = c.x[0], .ya = c.y[0], .xb = c.x[1], .yb = c.y[1], .xc = c.x[2],
                     .yc = c.y[2], .xd = c.x[3], .yd = c.y[3]}});
    EXPECT_EQ(rig.r().frame.quads.size(), c.quads);
    // A dropped quad is not counted either.
    EXPECT_EQ(rig.r().gpuUnsupportedCommands, c.quads);
  }
}

// Corners 0 and 3 sit at the line's start and corners 1 and 2 at its end, whatever the direction.
// That is why the vertical case begins at (5, 1) and not at its top left; end colours in the
// polyline test depend on this order.
TEST(GpuCommands, LinesAreOneDotWideRectangles) {
  struct Case {
    const char* name;
    int16_t x0, y0, x1, y1;
    Corners corners;
  };
  const Case cases[] = {
      {"a point covers its dot", 5, 5, 5, 5, {{{5, 5}, {6, 5}, {6, 6}, {5, 6}}}},
      {"horizontal", 2, 3, 6, 3, {{{2, 3}, {7, 3}, {7, 4}, {2, 4}}}},
      {"vertical", 4, 1, 4, 3, {{{5, 1}, {5, 4}, {4, 4}, {4, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpuRig rig;
    rig.Draw(CommandWords{.ctrl = 6, .colr = 0x7FFF, .xa = c.x0, .ya = c.y0, .xb = c.x1, .yb = c.y1});
    ASSERT_EQ(rig.r().frame.quads.size(), 1u);
    const Quad& q = rig.r().frame.quads[0];
    ExpectCorners(q, c.corners);
    // Stays 1 even for the vertical line, which is three dots tall: it does not follow the height
    // of the rectangle.
    EXPECT_EQ(q.lines, 1);
    EXPECT_EQ(q.flags, 1);
  }
}

// grda counts units of 8 bytes, so 0x400 points at the four words poked at 0x2000. One polyline
// command becomes four quads.
TEST(GpuCommands, PolylineGouraudGoesToEachLinesEnds) {
  GpuRig rig;
  const uint16_t g[4] = {0x0011, 0x0222, 0x3333, 0x4444};
  for (int i = 0; i < 4; ++i)
    rig.Vdp1Poke16(0x2000 + 2 * i, g[i]);
  // Lines are never dropped as off screen.
  rig.Draw(CommandWords{.ctrl = 5, .pmod = 4 | 1, .xa = -100, .ya = -100, .xb = -90, .yb = -100, .xc = -90,
                        .yc = -90, .xd = -100, .yd = -90, .grda = 0x400});
  const auto& quads = rig.r().frame.quads;
  ASSERT_EQ(quads.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const uint16_t a = g[i], b = g[(i + 1) & 3];
    EXPECT_EQ(quads[i].gouraud[0], a);
    EXPECT_EQ(quads[i].gouraud[1], b);
    EXPECT_EQ(quads[i].gouraud[2], b);
    EXPECT_EQ(quads[i].gouraud[3], a);
  }
  // Half transparency is counted once per line.
  EXPECT_EQ(rig.r().gpuUnsupportedCommands, 4u);
}

TEST(GpuCommands, QuadGouraudTableAndUnsupportedModes) {
  GpuRig rig;
  const uint16_t g[4] = {0x1111, 0x2222, 0x3333, 0x4444};
  for (int i = 0; i < 4; ++i)
    rig.Vdp1Poke16(0x100 + 2 * i, g[i]);
  // grda 0x20 is byte 0x100, where the table was poked. The second sprite lacks the Gouraud bit
  // (4), so its four entries must stay 0 rather than inherit the first sprite's.
  rig.Draw(std::array<CommandWords, 2>{
      CommandWords{.ctrl = 2, .pmod = 0x8000 | 4, .size = 0x0108, .xa = 0, .ya = 0, .xb = 9, .yb = 0, .xc = 9, .yc = 4, .xd = 0,
                   .yd = 4, .grda = 0x20},
      CommandWords{.ctrl = 0, .pmod = 2, .size = 0x0101}});
  const auto& quads = rig.r().frame.quads;
  ASSERT_EQ(quads.size(), 2u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quads[0].gouraud[i], g[i]);
    EXPECT_EQ(quads[1].gouraud[i], 0);
  }
  // MSB on is drawn as a plain sprite and counted; half luminance is done on the GPU.
  EXPECT_EQ(quads[0].flags, 0);
  // Comes from the first command alone, through its 0x8000 bit; pmod 2 and the Gouraud bit add
  // nothing.
  EXPECT_EQ(rig.r().gpuUnsupportedCommands, 1u);
}

// Clip commands name the last dot inside, while quads store exclusive edges: 351 becomes 352. With
// a margin of 59, a system clip that spans the picture grows to 352 + 2 x 59 = 470, but user edges
// just shift, 10 to 69 and 101 to 160. At 704 dots the base is 704 / 2 = 352, so a margin of 10
// gives 372.
TEST(GpuCommands, ClipRectangles) {
  struct Case {
    const char* name;
    uint16_t pmod;
    uint32_t margin;
    uint32_t width;
    // Left, top, right, bottom of the area where dots are kept.
    float clip[4];
    // The area where dots are left out, in the same order; four zeros mean none. It is not cut to
    // the system clip, hence a bottom of 301 against the clip's 224.
    float clipOut[4];
  };
  // System clip 351 x 223; user clip (10, 20)-(100, 300).
  const Case cases[] = {
      {"system clip only", 0, 0, 352, {0, 0, 352, 224}, {0, 0, 0, 0}},
      {"user clip inside, bounded by the system clip", 0x400, 0, 352, {10, 20, 101, 224}, {0, 0, 0, 0}},
      {"user clip outside", 0x600, 0, 352, {0, 0, 352, 224}, {10, 20, 101, 301}},
      {"wide: 4:3 edges stretch to the wide edges", 0, 59, 352, {0, 0, 470, 224}, {0, 0, 0, 0}},
      {"wide: inner clip edges move with the picture", 0x400, 59, 352, {69, 20, 160, 224}, {0, 0, 0, 0}},
      {"wide: clip-out moves", 0x600, 59, 352, {0, 0, 470, 224}, {69, 20, 160, 301}},
      {"wide in high resolution uses the halved width", 0, 10, 704, {0, 0, 372, 224}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpuRig rig;
    rig.r().wideMargin = c.margin;
    // Needed before the draw: the picture width decides whether the clip's right edge counts as
    // the picture's edge and stretches.
    rig.r().SetResolution(c.width, 224, false);
    rig.Draw(std::array<CommandWords, 3>{CommandWords{.ctrl = 9, .xc = 351, .yc = 223},
                                         CommandWords{.ctrl = 8, .xa = 10, .ya = 20, .xc = 100, .yc = 300},
                                         CommandWords{.ctrl = 0, .pmod = c.pmod, .size = 0x0101, .xa = 30, .ya = 30}});
    ASSERT_EQ(rig.r().frame.quads.size(), 1u);
    const Quad& q = rig.r().frame.quads[0];
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(q.clip[i], c.clip[i]) << "clip " << i;
      EXPECT_FLOAT_EQ(q.clipOut[i], c.clipOut[i]) << "clipOut " << i;
    }
    // The picture itself moves right by the margin too, so sprite and clip stay aligned: 30
    // becomes 89 at a margin of 59.
    EXPECT_FLOAT_EQ(q.corners[0][0], 30.0f + static_cast<float>(c.margin));
  }
}

// The window words hold x in units of 8 dots above bit 9 and a row below it. (2 << 9) | 3 starts
// at (16, 3); (20 << 9) | 100 ends at x = 160, already exclusive, and at row 100 + 1. A right edge
// of 127 x 8 = 1016 is cut to 400 or 428. At a margin of 40, an erase up to 320 covers the full
// width and widens to 320 + 80 = 400.
TEST(GpuCommands, ErasesUseTheLatchedWindow) {
  struct Case {
    const char* name;
    uint16_t tvmd;
    uint32_t width, height, margin;
    uint16_t ewlr, ewrr;
    float corners[4]; // left, top, right, bottom
    // False when left and right meet, as at 80 and 80: the erase then leaves neither an event nor
    // a quad.
    bool recorded;
  };
  const Case cases[] = {
      {"plain window", 0, 320, 224, 0, (2 << 9) | 3, (20 << 9) | 100, {16, 3, 160, 101}, true},
      {"right edge above the limit is clamped", 0, 320, 224, 0, 0, (127 << 9) | 223, {0, 0, 400, 224}, true},
      {"the limit is 428 at 352 dots", 1, 352, 224, 0, 0, (127 << 9) | 223, {0, 0, 428, 224}, true},
      {"a full-width erase reaches the wide edge", 0, 320, 224, 40, 0, (40 << 9) | 223, {0, 0, 400, 224}, true},
      {"double-density rows are doubled", 0xC0, 320, 448, 0, 1, (10 << 9) | 300, {0, 2, 80, 449}, true},
      {"empty width", 0, 320, 224, 0, (10 << 9), (10 << 9) | 5, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpuRig rig;
    rig.Reg(0, c.tvmd);
    rig.r().SetResolution(c.width, c.height, false);
    rig.r().wideMargin = c.margin;
    // Register 6 is the fill word, 8 the upper left and 0xA the lower right of the window; they
    // are written before the swap and the erase that follow.
    rig.r().WriteVdp1Reg(6, 0x8123);
    rig.r().WriteVdp1Reg(8, c.ewlr);
    rig.r().WriteVdp1Reg(0xA, c.ewrr);
    rig.r().SwapFramebuffer();
    rig.r().EraseFramebuffer(0);
    const auto& events = rig.r().frame.events;
    ASSERT_EQ(events.size(), c.recorded ? 2u : 1u);
    EXPECT_EQ(events[0].kind, Vdp1Event::kSwap);
    // Without an erase there is no quad, so reading quads[0] below would run past the list.
    if (!c.recorded)
      continue;
    EXPECT_EQ(events[1].kind, Vdp1Event::kErase);
    // Erases share the quad list with draws; first and count pick out their part of it.
    EXPECT_EQ(events[1].first, 0u);
    EXPECT_EQ(events[1].count, 1u);
    const Quad& q = rig.r().frame.quads[0];
    ExpectCorners(q, {{{c.corners[0], c.corners[1]},
                       {c.corners[2], c.corners[1]},
                       {c.corners[2], c.corners[3]},
                       {c.corners[0], c.corners[3]}}});
    EXPECT_EQ(q.colour, 0x8123);
    // 1 for untextured plus 8, which the draws tested in this file do not carry.
    EXPECT_EQ(q.flags, 9);
    EXPECT_EQ(q.mode, 0);
    // Far to the right of the widest window here, 428, so the clip does not cut the erase.
    EXPECT_FLOAT_EQ(q.clip[2], 4096.0f);
  }
}

TEST(GpuCommands, DrawsRecordTheirQuadsAndAVramSnapshot) {
  GpuRig rig;
  // Sprites with a 4-bit texture of 8 x 1 at 0x40000 (CMDSRCA 0x8000).
  const CommandWords sprite{.ctrl = 0, .srca = 0x8000, .size = 0x0101};
  rig.Vdp1Poke16(0x40000, 0xABCD);
  rig.Draw(std::array<CommandWords, 2>{sprite, CommandWords{.ctrl = 0, .srca = 0x8000, .size = 0x0101, .xa = 50}});
  rig.r().SwapFramebuffer();
  rig.Vdp1Poke16(0x40000, 0x1234); // written after the draw: its copy keeps the old word
  rig.Draw(CommandWords{.ctrl = 9, .xc = 100, .yc = 100}); // no quads: it reads no texel
  rig.Draw(CommandWords{.ctrl = 0, .srca = 0x8000, .size = 0x0101, .xa = 5}); // its texel changed: a new copy
  rig.Draw(CommandWords{.ctrl = 4, .xa = 1, .ya = 1, .xb = 2, .yb = 1, .xc = 2, .yc = 2}); // untextured
  rig.Vdp1Poke16(0x40004, 0x5555); // past the 4 bytes the sprites read
  rig.Draw(sprite);
  rig.Vdp1Poke16(0x40000, 0x5678);

  // A reference, so the checks after EndFrame see the same lists emptied.
  const auto& f = rig.r().frame;
  // Fields are kind (2 a draw, 1 a swap), first quad, quad count and snapshot. A draw without
  // quads still gets an event, placed where the next quad would go: {2, 2, 0, 0}. It keeps
  // snapshot 0 although VRAM has changed, since it reads no texel.
  const Vdp1Event want[] = {{2, 0, 2, 0}, {1, 0, 0, 0}, {2, 2, 0, 0}, {2, 2, 1, 1}, {2, 3, 1, 1}, {2, 4, 1, 1}};
  ASSERT_EQ(f.events.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(f.events[i].kind, want[i].kind) << i;
    EXPECT_EQ(f.events[i].first, want[i].first) << i;
    EXPECT_EQ(f.events[i].count, want[i].count) << i;
    EXPECT_EQ(f.events[i].snapshot, want[i].snapshot) << i;
  }
  ASSERT_EQ(f.snapshots.size(), 2u);
  // A copy is the whole VDP1 VRAM, not just the texels used, so texture addresses index it
  // directly. Words lie high byte first: 0xABCD puts 0xAB at 0x40000.
  EXPECT_EQ(f.snapshots[0].size(), 512u * 1024);
  EXPECT_EQ(f.snapshots[0][0x40000], 0xAB);
  EXPECT_EQ(f.snapshots[1][0x40000], 0x12);
  EXPECT_EQ(f.snapshots[1][0x40004], 0x00) << "taken before the unread word changed";

  // The lists belong to one frame: the frame end empties them even when no
  // one takes the frame.
  rig.r().EndFrame();
  EXPECT_TRUE(f.events.empty());
  EXPECT_TRUE(f.quads.empty());
  EXPECT_TRUE(f.snapshots.empty());
}

TEST(GpuCommands, AFrameHoldsAtMostItsCopiesAndQuads) {
  GpuRig rig;
  // Every draw reads a texel changed since the draw before it: one copy
  // each up to the limit, then the last copy takes the newest texels.
  const CommandWords sprite{.ctrl = 0, .pmod = 0x28, .srca = 0x8000, .size = 0x0101};
  // Four more than the limit, so several draws have to share the last copy.
  const uint32_t draws = kMaxFrameSnapshots + 4;
  for (uint32_t i = 0; i < draws; ++i) {
    // The value differs on each pass, which makes the previous copy stale. The checks read just
    // its low byte, so the draw count must stay within 256.
    rig.Vdp1Poke16(0x40000, static_cast<uint16_t>(0x8000 | i));
    rig.Draw(sprite);
  }
  const auto& f = rig.r().frame;
  ASSERT_EQ(f.snapshots.size(), kMaxFrameSnapshots);
  for (uint32_t i = 0; i < draws; ++i)
    EXPECT_EQ(f.events[i].snapshot, std::min(i, kMaxFrameSnapshots - 1)) << i;
  EXPECT_EQ(f.snapshots[3][0x40001], 3);
  // The last copy was refreshed in place: the draws sharing it, including the first one to use it,
  // now see the newest texels.
  EXPECT_EQ(f.snapshots.back()[0x40001], draws - 1);

  // Quads past the limit are dropped and counted; the draws still come.
  rig.r().EndFrame();
  std::array<CommandWords, 1000> polygons;
  polygons.fill(CommandWords{.ctrl = 4, .xa = 1, .ya = 1, .xb = 2, .yb = 1, .xc = 2, .yc = 2});
  // The division rounds down, so adding 2 guarantees that the lists before the last already exceed
  // the limit and the last finds no room. With a limit of 8,192, for example, this gives 10 lists,
  // and nine of them make 9,000 quads.
  const uint32_t lists = kMaxFrameQuads / 1000 + 2;
  for (uint32_t i = 0; i < lists; ++i)
    rig.Draw(polygons);
  EXPECT_EQ(f.quads.size(), kMaxFrameQuads);
  EXPECT_EQ(rig.r().gpuDroppedQuads, lists * 1000 - kMaxFrameQuads);
  EXPECT_EQ(f.events.size(), lists);
  // A draw whose quads were all dropped keeps its event, so the frame's event order stays
  // complete.
  EXPECT_EQ(f.events.back().count, 0u);
  EXPECT_EQ(f.snapshots.size(), 1u) << "untextured quads share one copy";
}

TEST(GpuCommands, HiddenSpriteLayerDrawsNothingButClipsStillApply) {
  GpuRig rig;
  // Hides the sprite layer before the draw. The polygon lies inside the new 77 x 66 clip, so its
  // absence comes from this and not from the off-screen test.
  rig.r().vdp2.shown[0] = 0;
  // Types 12-15 do nothing at all.
  rig.Draw(std::array<CommandWords, 3>{CommandWords{.ctrl = 12, .xa = 1}, CommandWords{.ctrl = 9, .xc = 77, .yc = 66},
                                       CommandWords{.ctrl = 4, .xa = 1, .ya = 1, .xb = 2, .yb = 1, .xc = 2, .yc = 2}});
  EXPECT_TRUE(rig.r().frame.quads.empty());
  // Clip commands must run while hidden, because the clip outlives the draw and later sprites rely
  // on it.
  EXPECT_EQ(rig.r().systemClip[0], 77);
  EXPECT_EQ(rig.r().systemClip[1], 66);
}

} // namespace
