// The GPU picture against the software picture at internal scale 1, for
// the sprites: a bitmap background under RGB and palette sprites with
// priorities and shadow, colour offset and clipping; sprites of every
// colour mode, scaled sprites about every zoom point, Gouraud rectangles,
// lines, mesh and half luminance, dot for dot; distorted and folded sprites,
// a slanted Gouraud polygon and slanted lines within stated bounds, where
// the GPU samples differently from the VDP1's walk. Skipped without a
// display (scripts/test starts one).

#ifdef SKYREND_HAVE_GPU_RENDERER

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "gpu_compare.h"

using namespace vantor::video;
using video_testing::CommandWords;
using video_testing::Scene;
using video_testing::VideoRig;

namespace {

using namespace vantor::video::vdp2reg;

// NBG0: a 256-colour bitmap with a diagonal pattern and transparent holes;
// back colour per line; colour RAM a gradient.
void Backgrounds(VideoRig& rig) {
  video_testing::ShowDisplay(rig, 0x8000, 320, 224);
  video_testing::BitmapNbg0(rig, 3);
  rig.Reg(kScxin0, 7);
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 512; ++x)
      rig.vram[0x40000 + 512 * y + x] = static_cast<uint8_t>(((x / 8 + y / 8) & 3) == 0 ? 0 : (x + 2 * y) & 0xFF);
  rig.Reg(kBktau, 0x8000);
  for (uint32_t y = 0; y < 224; ++y)
    rig.Poke16(2 * y, static_cast<uint16_t>(y * 0x21));
  for (uint32_t i = 0; i < 2048; ++i)
    rig.Cram16(i, static_cast<uint16_t>((i * 37) & 0x7FFF));
}

// A 16 x 16 RGB texture at 0x1000 with transparent and opaque texels, and
// a 4-bit one at 0x2000. Neither holds end codes: the software rasteriser
// ends a line at one, the GPU drops only that texel.
void Textures(VideoRig& rig) {
  for (uint32_t i = 0; i < 256; ++i)
    video_testing::Vdp1Poke16(rig, 0x1000 + 2 * i, static_cast<uint16_t>((i % 7) == 0 ? 0 : 0x8000 | ((i * 131) & 0x7FFE)));
  for (uint32_t i = 0; i < 64; ++i)
    rig.vdp1Ram[0x2000 + i] = static_cast<uint8_t>((i * 29) & 0xEE);
}

const Scene kScenes[] = {
    {"backgrounds only", Backgrounds, {}},
    {"RGB sprites over the background",
     [](VideoRig& rig) {
       Backgrounds(rig);
       Textures(rig);
       rig.Reg(kSpctl, 0x0020);
       rig.Reg(kPrisa, 0x0005);
     },
     {CommandWords{.ctrl = 0, .pmod = 0x28, .srca = 0x200, .size = 0x0210, .xa = 10, .ya = 20},
      CommandWords{.ctrl = 0, .pmod = 0x28, .srca = 0x200, .size = 0x0210, .xa = 300, .ya = 210},
      CommandWords{.ctrl = 0x10, .pmod = 0x28, .srca = 0x200, .size = 0x0210, .xa = 100, .ya = 100},
      CommandWords{.ctrl = 4, .colr = 0xFC1F, .xa = 40, .ya = 60, .xb = 80, .yb = 60, .xc = 80, .yc = 90, .xd = 40,
                   .yd = 90}}},
    {"palette sprites with priorities and shadow",
     [](VideoRig& rig) {
       Backgrounds(rig);
       Textures(rig);
       rig.Reg(kSpctl, 0x0003); // type 3: 11-bit codes, 2 priority bits, bit 15 shadow
       rig.Reg(kPrisa, 0x0602);
       rig.Reg(kPrisa + 2, 0x0001);
       rig.Reg(kSdctl, 0x0021);
     },
     {CommandWords{.ctrl = 0, .pmod = 0x00, .colr = 0x2100, .srca = 0x400, .size = 0x0108, .xa = 5, .ya = 5},
      CommandWords{.ctrl = 4, .colr = 0x07FE, .xa = 30, .ya = 30, .xb = 90, .yb = 30, .xc = 90, .yc = 50, .xd = 30,
                   .yd = 50},
      CommandWords{.ctrl = 4, .colr = 0x4123, .xa = 120, .ya = 10, .xb = 200, .yb = 10, .xc = 200, .yc = 40,
                   .xd = 120, .yd = 40},
      CommandWords{.ctrl = 4, .colr = 0x8000, .xa = 150, .ya = 100, .xb = 250, .yb = 100, .xc = 250, .yc = 150,
                   .xd = 150, .yd = 150}}},
    {"colour offset and clipping",
     [](VideoRig& rig) {
       Backgrounds(rig);
       rig.Reg(kSpctl, 0x0020);
       rig.Reg(kPrisa, 0x0007);
       rig.Reg(kClofen, 0x0041);
       rig.Reg(kCoar, 0x030);
       rig.Reg(kCoar + 2, 0x1D0);
       rig.Reg(kCoar + 4, 0x0FF);
     },
     {CommandWords{.ctrl = 9, .xc = 200, .yc = 150}, CommandWords{.ctrl = 8, .xa = 20, .ya = 20, .xc = 60, .yc = 40},
      CommandWords{.ctrl = 4, .pmod = 0x600, .colr = 0x83E0, .xa = 0, .ya = 0, .xb = 319, .yb = 0, .xc = 319,
                   .yc = 223, .xd = 0, .yd = 223}}},
};

// Textures of every colour mode at 0x10000: 4-bit (64 x 32, a bank of
// palette codes or lookup-table indices), 8-bit (32 x 32) and RGB (32 x 32),
// with transparent and end-code texels, and a lookup table at 0x18000.
void AllTextures(VideoRig& rig) {
  for (uint32_t i = 0; i < 0x800; ++i)
    rig.vdp1Ram[0x10000 + i] = static_cast<uint8_t>((i * 37 + i / 64) & 0xFF);
  for (uint32_t i = 0; i < 0x400; ++i)
    rig.vdp1Ram[0x11000 + i] = static_cast<uint8_t>(i % 9 == 0 ? 0 : (i * 53 + 7) & 0xFF);
  for (uint32_t i = 0; i < 0x400; ++i)
    video_testing::Vdp1Poke16(rig, 0x12000 + 2 * i,
                              static_cast<uint16_t>(i % 11 == 0 ? 0 : 0x8000 | ((i * 2731) & 0x7FFF)));
  for (uint32_t i = 0; i < 16; ++i)
    video_testing::Vdp1Poke16(rig, 0x18000 + 2 * i, static_cast<uint16_t>(0x8000 | (i * 0x0842)));
  // 32 x 32 RGB texels at 0x13000 that name their column (red) and row (green).
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      video_testing::Vdp1Poke16(rig, 0x13000 + 2 * (32 * y + x), static_cast<uint16_t>(0x8000 | x | y << 5 | 0x7C00));
  // Gouraud tables at 0x19000: corners A-D.
  const uint16_t tables[2][4] = {{0x7C00, 0x03E0, 0x001F, 0x4210}, {0x0000, 0x7FFF, 0x4210, 0x2108}};
  for (uint32_t t = 0; t < 2; ++t)
    for (uint32_t i = 0; i < 4; ++i)
      video_testing::Vdp1Poke16(rig, 0x19000 + 8 * t + 2 * i, tables[t][i]);
}

// Sprites over the back screen alone (black), mixed RGB and palette words
// of type 0 at priority 6; colour RAM a gradient.
void SpriteStage(VideoRig& rig) {
  video_testing::ShowDisplay(rig, 0x8000, 320, 224);
  rig.Reg(kSpctl, 0x0020);
  rig.Reg(kPrisa, 0x0606);
  rig.Reg(kPrisa + 2, 0x0606);
  for (uint32_t i = 0; i < 2048; ++i)
    rig.Cram16(i, static_cast<uint16_t>((i * 37) & 0x7FFF));
  AllTextures(rig);
}

// CMDPMOD colour modes.
constexpr uint16_t kBank16 = 0 << 3, kLookup16 = 1 << 3, kBank64 = 2 << 3, kBank256 = 4 << 3, kRgb = 5 << 3;
constexpr uint16_t kEndCodesOff = 0x80, kGouraud = 0x4;
constexpr uint16_t kSrc16 = 0x10000 / 8, kSrc8 = 0x11000 / 8, kSrcRgb = 0x12000 / 8, kSrcPlaces = 0x13000 / 8;

CommandWords Corners(uint16_t ctrl, uint16_t pmod, uint16_t colr, uint16_t srca, uint16_t size,
                     std::array<int16_t, 8> xy, uint16_t grda = 0) {
  return CommandWords{.ctrl = ctrl, .pmod = pmod, .colr = colr, .srca = srca, .size = size, .xa = xy[0],
                      .ya = xy[1], .xb = xy[2], .yb = xy[3], .xc = xy[4], .yc = xy[5], .xd = xy[6], .yd = xy[7],
                      .grda = grda};
}

// Both dots show a texel of the place-naming texture, at most one column
// and one row apart.
bool NeighbourTexels(uint32_t gpu, uint32_t software) {
  auto column = [](uint32_t c) { return static_cast<int>(c & 0xFF) >> 3; };
  auto row = [](uint32_t c) { return static_cast<int>(c >> 8 & 0xFF) >> 3; };
  const bool drawn = (gpu & 0xFF0000) != 0 && (software & 0xFF0000) != 0;
  return drawn && std::abs(column(gpu) - column(software)) <= 1 && std::abs(row(gpu) - row(software)) <= 1;
}

// Both dots drawn, every channel at most one step of a 5-bit colour apart.
bool OneStepApart(uint32_t gpu, uint32_t software) {
  if ((gpu & 0xFFFFFF) == 0 || (software & 0xFFFFFF) == 0)
    return false;
  for (uint32_t shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>(gpu >> shift & 0xFF) - static_cast<int>(software >> shift & 0xFF)) > 8)
      return false;
  return true;
}

const Scene kSpriteScenes[] = {
    {"normal sprites in every colour mode, with flips",
     SpriteStage,
     {Corners(0, kBank16 | kEndCodesOff, 0x0120, kSrc16, 0x0820, {4, 4}),
      Corners(0x10, kLookup16 | kEndCodesOff, 0x18000 / 8, kSrc16, 0x0820, {80, 4}),
      Corners(0x20, kBank64 | kEndCodesOff, 0x0240, kSrc8, 0x0420, {160, 4}),
      Corners(0x30, kBank256 | kEndCodesOff | 0x40, 0x0300, kSrc8, 0x0420, {200, 4}),
      Corners(0, kRgb | kEndCodesOff, 0, kSrcRgb, 0x0420, {240, 4}),
      Corners(0, kRgb, 0, kSrcRgb, 0x0108, {280, 4})}},
    {"scaled sprites about every zoom point, grown and shrunk, with high-speed shrink",
     SpriteStage,
     {Corners(1, kRgb | kEndCodesOff, 0, kSrcRgb, 0x0420, {10, 10, 0, 0, 73, 60}),
      Corners(1 | 1 << 8 | 1 << 10, kBank16 | kEndCodesOff, 0x0120, kSrc16, 0x0820, {90, 10, 21, 45}),
      Corners(1 | 2 << 8 | 2 << 10, kBank256 | kEndCodesOff, 0x0300, kSrc8, 0x0420, {170, 40, 47, 19}),
      Corners(1 | 3 << 8 | 3 << 10, kRgb | kEndCodesOff | 0x1000, 0, kSrcRgb, 0x0420, {300, 100, 13, 11}),
      Corners(0x31, kRgb | kEndCodesOff, 0, kSrcRgb, 0x0420, {20, 120, 0, 0, 250, 215})}},
    // The GPU maps each dot back into the quad (inverse bilinear); the VDP1
    // walks the quad's edges and lines. The texels name their column and
    // row: where the two pick different texels they are neighbours, and
    // along slanted edges a dot is covered by one path only.
    {"distorted sprites: turned and sheared quads",
     SpriteStage,
     {Corners(2, kRgb | kEndCodesOff, 0, kSrcPlaces, 0x0420, {20, 30, 90, 10, 110, 80, 40, 100}),
      Corners(2, kRgb | kEndCodesOff, 0, kSrcPlaces, 0x0420, {130, 20, 300, 20, 280, 110, 150, 110}),
      Corners(0x12, kRgb | kEndCodesOff, 0, kSrcPlaces, 0x0420, {40, 130, 140, 120, 150, 210, 30, 200})},
     3300, 255, 0, NeighbourTexels, 60},
    // A quad whose lines cross: the VDP1 draws the later lines over the
    // earlier ones, the GPU takes one of the two places a dot maps to.
    {"a folded distorted sprite",
     SpriteStage,
     {Corners(2, kRgb | kEndCodesOff, 0, kSrcPlaces, 0x0420, {180, 130, 300, 140, 200, 150, 170, 215})},
     1500, 255, 0, NeighbourTexels, 850},
    // The GPU interpolates the corner colours bilinearly and rounds; the
    // VDP1 steps them along the edges and lines in whole units.
    {"Gouraud polygons and a Gouraud sprite",
     SpriteStage,
     {Corners(4, kGouraud, 0x8000 | 0x4210, 0, 0, {10, 10, 150, 10, 150, 100, 10, 100}, 0x19000 / 8),
      Corners(4, kGouraud, 0x8000 | 0x1234, 0, 0, {170, 20, 300, 20, 300, 60, 170, 60}, 0x19008 / 8),
      Corners(0, kRgb | kEndCodesOff | kGouraud, 0, kSrcRgb, 0x0420, {40, 130}, 0x19000 / 8)},
     0, 0},
    // On a quad whose lines are slanted the GPU finds the line and the dot
    // on it from its place in the quad, which the VDP1's walk reaches a
    // line or a dot earlier or later now and then: a step of the colour.
    {"a slanted Gouraud polygon",
     SpriteStage,
     {Corners(4, kGouraud, 0x8000 | 0x4210, 0, 0, {30, 40, 200, 10, 280, 170, 60, 210}, 0x19000 / 8)},
     4300, 255, 0, OneStepApart, 110},
    // Lines are drawn on the GPU as quads one dot wide: where a slanted line
    // passes exactly half-way between two dots, both are covered, where the
    // VDP1 picks one.
    {"lines and polylines at many slopes, Gouraud lines, mesh and half luminance",
     SpriteStage,
     {Corners(6, 0, 0x801F, 0, 0, {5, 5, 100, 5}), Corners(6, 0, 0x83E0, 0, 0, {5, 10, 5, 100}),
      Corners(6, 0, 0xFC00, 0, 0, {10, 10, 100, 100}), Corners(6, 0, 0xFFFF, 0, 0, {20, 10, 200, 50}),
      Corners(6, 0, 0x8210, 0, 0, {20, 60, 60, 200}), Corners(6, 0, 0x8421, 0, 0, {300, 10, 120, 90}),
      Corners(6, kGouraud, 0x8000, 0, 0, {150, 100, 310, 130}, 0x19000 / 8),
      Corners(5, 0, 0x81F0, 0, 0, {200, 150, 300, 150, 300, 220, 200, 220}),
      Corners(7, kGouraud, 0x8000, 0, 0, {100, 140, 180, 160, 160, 210, 90, 190}, 0x19008 / 8),
      Corners(4, 0x100, 0x83FF, 0, 0, {10, 150, 60, 150, 60, 200, 10, 200}),
      Corners(4, 0x2, 0xFFFF, 0, 0, {240, 60, 300, 60, 300, 90, 240, 90})},
     24, 255},
};

class GpuCompare : public video_testing::GpuCompareTest {};

TEST_F(GpuCompare, SpritesPolygonsAndLines) {
  for (const Scene& scene : kSpriteScenes)
    Expect(scene);
}

TEST_F(GpuCompare, GpuPictureMatchesTheSoftwarePicture) {
  for (const Scene& scene : kScenes)
    Expect(scene);
}

} // namespace

#endif
