// The GPU picture against the software picture at internal scale 1, for
// the background layers: NBG0-NBG3 as cell layers in every colour count,
// line scroll and zoom, the windows W0 and W1 with line windows, the sprite
// window on layers (palette sprites with their window bit, and mixed RGB
// words that only mark it), the sprite layer's own window, RBG0 drawn as a
// layer image and sampled on the GPU as a floor (the floor settings: name
// forms, over modes, plane addresses, banks RBG0 may not read), and the
// widescreen picture at 704 dots. Every dot must agree but on a turned
// floor. Skipped without a display (scripts/test starts one).

#ifdef SKYREND_HAVE_GPU_RENDERER

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gpu_compare.h"

using namespace vantor::video;
using video_testing::CommandWords;
using video_testing::Scene;
using video_testing::VideoRig;

namespace {

using namespace vantor::video::vdp2reg;

uint32_t Noise(uint32_t i) {
  i ^= i >> 16;
  i *= 0x7FEB352Du;
  i ^= i >> 15;
  i *= 0x846CA68Bu;
  return i ^ (i >> 16);
}

// The low register of a table address: ((U & 7) << 17) + (L / 2) x 4 for
// the rotation, line-scroll and line-window tables, + L x 2 for the back
// screen's.
uint16_t Lower4(uint32_t address) { return static_cast<uint16_t>((address & 0x1FFFF) / 4 * 2); }
uint16_t Lower2(uint32_t address) { return static_cast<uint16_t>((address & 0x1FFFF) / 2); }

// The display on at the given mode and size, a back colour per line and a
// noisy colour RAM.
void Display(VideoRig& rig, uint16_t tvmd = 0x8000, uint32_t width = 320, uint32_t height = 224) {
  video_testing::ShowDisplay(rig, tvmd, width, height);
  rig.Reg(kBktau, 0x8003); // per line, from 0x7F000
  rig.Reg(kBktal, Lower2(0x7F000));
  for (uint32_t y = 0; y < 512; ++y)
    rig.Poke16(0x7F000 + 2 * y, static_cast<uint16_t>(y * 0x0421));
  for (uint32_t i = 0; i < 2048; ++i)
    rig.Cram16(i, static_cast<uint16_t>(Noise(i + 77)));
}

// NBG k's names: a 64 x 64 page of one-word names at 0x2000 k (bank A0)
// whose characters lie from 0x40000 (bank B0) on, with flips and palettes;
// the characters noise.
void CellLayers(VideoRig& rig) {
  rig.Reg(kCycA0L, 0x0123); // names of NBG0-NBG3 in A0
  rig.Reg(kCycA0U, 0xFFFF);
  for (uint32_t k = 0; k < 4; ++k) {
    rig.Reg(kPncn0 + 2 * k, 0x8008); // one-word names, character bits 14-10 = 8
    const uint16_t map = static_cast<uint16_t>(0x0101 * k);
    rig.Reg(kMpabn0 + 4 * k, map);
    rig.Reg(kMpabn0 + 4 * k + 2, map);
    for (uint32_t i = 0; i < 64 * 64; ++i)
      rig.Poke16(0x2000 * k + 2 * i, static_cast<uint16_t>(Noise(i + 1000 * k)));
  }
  for (uint32_t i = 0; i < 0x20000; i += 4)
    rig.Poke32(0x40000 + i, Noise(i) & Noise(i + 5)); // a fair share of transparent dots
}

void FourCellLayers(VideoRig& rig) {
  Display(rig);
  CellLayers(rig);
  rig.Reg(kCycB0L, 0x4455); // characters: NBG0 and NBG1 two slots each (256 colours)
  rig.Reg(kCycB0U, 0x67FF); // NBG2 and NBG3 one each (16 colours)
  rig.Reg(kChctla, 0x1011); // NBG0 256 colours in 2x2 cells, NBG1 256 colours
  rig.Reg(kScxin0, 5);
  rig.Reg(kScxdn0, 0x8000);
  rig.Reg(kScyin0, 3);
  rig.Reg(kScxin1, 100);
  rig.Reg(kScyin1, 40);
  rig.Reg(kZmxdn1, 0xC000); // NBG1 zoomed to 0.75
  rig.Reg(kScxn2, 17);
  rig.Reg(kScyn2, 9);
  rig.Reg(kScxn3, 33);
  rig.Reg(kScyn3, 500);
  rig.Reg(kPrina, 0x0304);
  rig.Reg(kPrinb, 0x0205);
  rig.Reg(kSfprmd, 0x0020); // NBG2: special priority by colour code
  rig.Reg(kSfcode, 0x00A5);
  rig.Reg(kPncn0 + 4, 0x8208); // NBG2's names carry the special bit
  rig.Reg(kCraofa, 0x0301);     // colour RAM offsets of NBG0 and NBG2
  rig.Reg(kSdctl, 0x0024);      // shadow on NBG2 and the back screen
  rig.Reg(kClofen, 0x0006);     // colour offset on NBG1 (A) and NBG2 (B)
  rig.Reg(kClofsl, 0x0004);
  rig.Reg(kCoar, 0x040);
  rig.Reg(kCoar + 4, 0x1C0);
  rig.Reg(kCobr + 2, 0x0FF);
  rig.Reg(kBgon, 0x000F);
}

const Scene kLayerScenes[] = {
    {"NBG0-NBG3 in cells of 256 and 16 colours, scrolled and zoomed, with special priorities, offsets and shadow",
     FourCellLayers,
     // Shadow sprites (type 0's normal-shadow code) over the layers.
     {CommandWords{.ctrl = 4, .colr = 0x07FE, .xa = 30, .ya = 40, .xb = 140, .yb = 40, .xc = 140, .yc = 90, .xd = 30,
                   .yd = 90}}},
    {"NBG0 in 2,048 and NBG1 in 32,768 colours, colour RAM mode 1",
     [](VideoRig& rig) {
       Display(rig);
       CellLayers(rig);
       rig.Reg(kRamctl, 0x1000);
       rig.Reg(kCycB0L, 0x4444);
       rig.Reg(kCycB0U, 0x5555);
       rig.Reg(kChctla, 0x3020); // NBG0 2,048 colours, NBG1 32,768
       rig.Reg(kScyin0, 11);
       rig.Reg(kScxin1, 3);
       rig.Reg(kPrina, 0x0506);
       rig.Reg(kBgon, 0x0003);
     },
     {}},
    {"NBG0 in 16M colours, 2x2 cells of two-word names, colour RAM mode 2 for the sprites",
     [](VideoRig& rig) {
       Display(rig);
       CellLayers(rig);
       rig.Reg(kRamctl, 0x2000);
       rig.Reg(kCycB0L, 0x4444);
       rig.Reg(kCycB0U, 0x4444);
       rig.Reg(kChctla, 0x0041);
       rig.Reg(kPncn0, 0x0000); // two-word names
       rig.Reg(kMpabn0, 0x0000);
       rig.Reg(kMpabn0 + 2, 0x0000);
       for (uint32_t i = 0; i < 32 * 32; ++i) // 2x2 characters of 8 cells' steps from 0x2000
         rig.Poke32(4 * i, (Noise(i) & 0xE0000000u) | (0x2000 + 8 * (i & 0x3F)));
       rig.Reg(kPrina, 0x0003);
       rig.Reg(kSpctl, 0x0003);
       rig.Reg(kPrisa, 0x0407);
       rig.Reg(kPrisb, 0x0605);
       rig.Reg(kBgon, 0x0001);
     },
     {CommandWords{.ctrl = 4, .colr = 0x4321, .xa = 200, .ya = 100, .xb = 260, .yb = 100, .xc = 260, .yc = 140,
                   .xd = 200, .yd = 140},
      CommandWords{.ctrl = 4, .colr = 0x0077, .xa = 10, .ya = 150, .xb = 60, .yb = 150, .xc = 60, .yc = 200, .xd = 10,
                   .yd = 200}}},
    {"line scroll, vertical line scroll and line zoom on NBG0, line scroll every other line on NBG1",
     [](VideoRig& rig) {
       FourCellLayers(rig);
       rig.Reg(kScrctl, 0x120E);
       rig.Reg(kLsta0u, 0x0003); // NBG0's table at 0x78000: three words a line
       rig.Reg(kLsta0l, Lower4(0x78000));
       rig.Reg(kLsta1u, 0x0003); // NBG1's at 0x7C000
       rig.Reg(kLsta1l, Lower4(0x7C000));
       for (uint32_t line = 0; line < 224; ++line) {
         const uint32_t at = 0x78000 + 12 * line;
         const long scroll = std::lround((20 * std::sin(line / 9.0) + 2048) * 256); // 11.8 fixed point
         rig.Poke32(at, static_cast<uint32_t>(scroll) << 8 & 0x7FFFF00);
         rig.Poke32(at + 4, (line * 3 / 2) << 16);
         rig.Poke32(at + 8, (0x80 + line) << 8);
         rig.Poke32(0x7C000 + 4 * line, (line * 7) << 16);
       }
     },
     {}},
    {"W0 and W1, a line window, AND and OR logic, and the sprite layer's own window",
     [](VideoRig& rig) {
       FourCellLayers(rig);
       const uint16_t w0[4] = {60, 30, 399, 150}, w1[4] = {300, 100, 560, 200};
       for (uint32_t i = 0; i < 4; ++i) {
         rig.Reg(kWpsx0 + 2 * i, w0[i]);
         rig.Reg(kWpsx1 + 2 * i, w1[i]);
       }
       rig.Reg(kLwta1u, 0x8003); // W1 shaped per line from 0x7E000
       rig.Reg(kLwta1l, Lower4(0x7E000));
       for (uint32_t row = 0; row < 224; ++row) {
         rig.Poke16(0x7E000 + 4 * row, static_cast<uint16_t>(row & 16 ? 400 - row : 20 + row));
         rig.Poke16(0x7E000 + 4 * row + 2, static_cast<uint16_t>(row % 50 == 7 ? 0xFFFF : 600 - row));
       }
       rig.Reg(kWctla, 0x0C02); // NBG0 hidden inside W0; NBG1 outside W1 (a line window)
       rig.Reg(kWctlb, 0x038A); // NBG2 where both W0 and W1 cover; NBG3 outside W0
       rig.Reg(kWctlc, 0x0B00); // sprites: outside W0 or inside W1
       rig.Reg(kSpctl, 0x0020);
       rig.Reg(kPrisa, 0x0707);
     },
     {CommandWords{.ctrl = 4, .pmod = 0x100, .colr = 0xFFE0, .xa = 0, .ya = 0, .xb = 319, .yb = 0, .xc = 319,
                   .yc = 223, .xd = 0, .yd = 223}}},
};

// Sprites for the sprite window: type 3 palette pixels, some with their
// window bit (bit 15), over four layers that take the sprite window in
// different ways. Every layer's characters come in time for its names: a
// layer with late names reads a different name after a run of dots that
// the sprite window hides in software (hidden dots read nothing there),
// while the GPU, which applies the sprite window after the layer line is
// drawn, has read through the run.
void SpriteWindowScene(VideoRig& rig, uint16_t spctl) {
  FourCellLayers(rig);
  rig.Reg(kCycB0U, 0xFF67); // NBG2 and NBG3 in time
  rig.Reg(kSpctl, spctl);
  rig.Reg(kPrisa, 0x0101); // the sprites themselves lie under every layer
  rig.Reg(kPrisb, 0x0101);
  const uint16_t w0[4] = {100, 0, 500, 180};
  for (uint32_t i = 0; i < 4; ++i)
    rig.Reg(kWpsx0 + 2 * i, w0[i]);
  rig.Reg(kWctla, 0xA220); // NBG0: by the sprite window; NBG1: where W0 and the sprite window cover
  rig.Reg(kWctlb, 0x2330); // NBG2: outside the sprite window; NBG3: outside W0 or inside the sprite window
}

const std::vector<CommandWords> kMarkingSprites = {
    CommandWords{.ctrl = 4, .colr = 0x8123, .xa = 10, .ya = 10, .xb = 150, .yb = 10, .xc = 150, .yc = 100, .xd = 10,
                 .yd = 100},
    CommandWords{.ctrl = 4, .colr = 0x0321, .xa = 120, .ya = 60, .xb = 300, .yb = 60, .xc = 300, .yc = 140, .xd = 120,
                 .yd = 140},
    CommandWords{.ctrl = 4, .colr = 0x8000, .xa = 40, .ya = 120, .xb = 200, .yb = 120, .xc = 200, .yc = 210,
                 .xd = 40, .yd = 210},
    CommandWords{.ctrl = 4, .colr = 0x801F, .xa = 250, .ya = 150, .xb = 319, .yb = 150, .xc = 319, .yc = 223,
                 .xd = 250, .yd = 223},
};

const Scene kSpriteWindowScenes[] = {
    {"the sprite window on layers from palette sprites' window bits",
     [](VideoRig& rig) { SpriteWindowScene(rig, 0x0013); }, kMarkingSprites},
    {"mixed RGB sprites: the word 0x8000 only marks the sprite window",
     [](VideoRig& rig) { SpriteWindowScene(rig, 0x0035); }, kMarkingSprites},
    {"the sprite's own window by its window bit",
     [](VideoRig& rig) {
       SpriteWindowScene(rig, 0x0013);
       rig.Reg(kWctlc, 0x2000); // sprites hidden where their window bit is clear
       rig.Reg(kPrisa, 0x0707);
       rig.Reg(kPrisb, 0x0707);
     },
     kMarkingSprites},
};

// RBG0 as a 2,048-colour cell layer (never a floor), turned and scaled,
// over NBG1; rotation parameter set B inside the parameter window.
void RotatedImage(VideoRig& rig) {
  FourCellLayers(rig);
  // Banks: A0 NBG names (role 0), A1 RBG0 names (2), B0 NBG characters (0),
  // B1 RBG0 characters (3).
  rig.Reg(kRamctl, 0x0300 | 2 << 2 | 3 << 6);
  rig.Reg(kChctlb, 0x2100); // RBG0 2,048 colours, 2x2 cells
  rig.Reg(kPncr, 0x0000);   // two-word names
  rig.Reg(kPlsz, 0x0000);
  // Every plane of both sets at 0x20000 (bank A1): maps 0x20000 >> 12 = 32.
  for (uint32_t i = 0; i < 8; ++i) {
    rig.Reg(kMpabra + 2 * i, 0x2020);
    rig.Reg(kMpabra + 0x10 + 2 * i, 0x2020);
  }
  for (uint32_t i = 0; i < 32 * 32; ++i)
    rig.Poke32(0x20000 + 4 * i, (Noise(i) & 0xC07F0000u) | (0x3000 + 16 * (i & 0xFF)));
  for (uint32_t i = 0; i < 0x20000; i += 4)
    rig.Poke32(0x60000 + i, Noise(i + 9) & 0x87FF87FF);
  rig.Reg(kRptau, 0x0003);
  rig.Reg(kRptal, Lower4(0x7F800));
  std::fill(rig.vram.begin() + 0x7F800, rig.vram.begin() + 0x7F900, 0);
  auto fixed = [&](uint32_t set, uint32_t offset, double v) {
    rig.Poke32(0x7F800 + 128 * set + offset, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 1024))) << 6);
  };
  for (uint32_t set = 0; set < 2; ++set) {
    const double angle = set ? -0.5 : 0.3;
    fixed(set, 16, 1.0);
    fixed(set, 20, 1.0);
    fixed(set, 28, std::cos(angle));
    fixed(set, 32, -std::sin(angle));
    fixed(set, 40, std::sin(angle));
    fixed(set, 44, std::cos(angle));
    rig.Poke32(0x7F800 + 128 * set + 76, set ? 0x18000 : 0x10000);
    rig.Poke32(0x7F800 + 128 * set + 80, set ? 0x18000 : 0x10000);
  }
  rig.Reg(kRpmd, 3);
  const uint16_t w0[4] = {100, 0, 500, 180};
  for (uint32_t i = 0; i < 4; ++i)
    rig.Reg(kWpsx0 + 2 * i, w0[i]);
  rig.Reg(kWctld, 0x0002);
  rig.Reg(kPrir, 0x0004);
  rig.Reg(kCraofb, 0x0002);
  rig.Reg(kBgon, 0x001A); // RBG0, NBG1, NBG3
}

const Scene kRotationScenes[] = {
    {"RBG0 turned and scaled in 2,048-colour cells, set B in the parameter window", RotatedImage, {}},
    {"RBG0 under the sprite window",
     [](VideoRig& rig) {
       RotatedImage(rig);
       rig.Reg(kSpctl, 0x0013);
       rig.Reg(kPrisa, 0x0101);
       rig.Reg(kWctlc, 0x0020);
     },
     kMarkingSprites},
};

// RBG0 as a floor: cells of 16 or 256 colours, rotation parameter set A
// alone, no windows, one scale for the whole line, so the GPU samples it
// from VDP2 VRAM between the line's end points (FloorSettings gives it the
// names' form, the over mode, the plane addresses and which banks RBG0 may
// read). Scaled by 8, the plane steps 8.25 dots a dot and 8.5 a line from
// (2.4, 4.8) over all sixteen planes, and no dot falls on a plane dot's
// edge: there the GPU's interpolated point and the VDP2's fixed-point one
// would round apart.
struct FloorForm {
  uint16_t chctlb; // colours, cell size
  uint16_t pncr;   // name form, supplement bits
  uint16_t plsz;   // set A's plane size and over mode
  uint16_t sfprmd; // special priority
  double angle = 0, scale = 8;
  bool opaque = false; // dot 0 shown
};

void Floor(VideoRig& rig, const FloorForm& form) {
  Display(rig);
  // Banks partitioned: A0 RBG0 names, A1 RBG0 characters; names in B0 and
  // characters in B1 cannot be read for RBG0.
  rig.Reg(kRamctl, 0x0300 | 2 | 3 << 2);
  rig.Reg(kChctlb, form.chctlb);
  rig.Reg(kPncr, form.pncr);
  rig.Reg(kPlsz, form.plsz);
  rig.Reg(kSfprmd, form.sfprmd);
  const bool twoWord = !(form.pncr & 0x8000), fourCell = (form.chctlb & 0x100) != 0;
  // Page shift by cell form; sixteen planes, the last four in bank B0.
  const uint32_t pageShift = fourCell ? (twoWord ? 12 : 11) : (twoWord ? 14 : 13);
  const uint32_t planeBytes = (1u << pageShift) * ((form.plsz & 0x100) ? 2 : 1) * ((form.plsz & 0x200) ? 2 : 1);
  for (uint32_t plane = 0; plane < 16; ++plane) {
    const uint32_t address = plane < 12 ? plane * planeBytes : 0x40000 + (plane - 12) * planeBytes;
    const uint32_t map = (address >> pageShift) & 0x3F;
    rig.Reg(kMpofr, static_cast<uint16_t>(address >> pageShift >> 6));
    uint16_t pair = rig.r().registers[(kMpabra + 2 * (plane / 2)) / 2];
    pair = static_cast<uint16_t>(plane & 1 ? (pair & 0x00FF) | map << 8 : (pair & 0xFF00) | map);
    rig.Reg(kMpabra + 2 * (plane / 2), pair);
  }
  rig.Reg(kMpofr, 0);
  // Names: noise, their characters in A1 (0x20000) or, for two-word names,
  // some in B1 (0x60000).
  for (uint32_t i = 0; i < 0x20000; i += 4) {
    const uint32_t n = Noise(i + 3);
    const uint32_t character = (n >> 4 & 0x7FF) | (n & 0x80000 ? 0x3000 : 0x1000);
    if (twoWord) {
      rig.Poke32(i, (n & 0xE07F0000u) | character);
      rig.Poke32(0x40000 + i, (n & 0xE07F0000u) | character);
    } else {
      rig.Poke32(i, n);
      rig.Poke32(0x40000 + i, n);
    }
  }
  for (uint32_t i = 0; i < 0x20000; i += 4) {
    rig.Poke32(0x20000 + i, Noise(i + 11) & Noise(i + 12));
    rig.Poke32(0x60000 + i, Noise(i + 13));
  }
  rig.Reg(kRptau, 0x0003);
  rig.Reg(kRptal, Lower4(0x7F800));
  std::fill(rig.vram.begin() + 0x7F800, rig.vram.begin() + 0x7F880, 0);
  auto fixed = [&](uint32_t offset, double v) {
    rig.Poke32(0x7F800 + offset, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 1024))) << 6);
  };
  fixed(0, 0.3);      // Xst
  fixed(4, 0.6);      // Yst
  fixed(16, 1.0625);  // delta Yst
  fixed(20, 1.03125); // delta X
  fixed(28, std::cos(form.angle));
  fixed(32, -std::sin(form.angle));
  fixed(40, std::sin(form.angle));
  fixed(44, std::cos(form.angle));
  const uint32_t k = static_cast<uint32_t>(form.scale * 0x10000);
  rig.Poke32(0x7F800 + 76, k);
  rig.Poke32(0x7F800 + 80, k);
  rig.Reg(kPrir, 0x0005);
  rig.Reg(kCraofb, 0x0003);
  rig.Reg(kBgon, form.opaque ? 0x1010 : 0x0010);
}

const FloorForm kFloorForms[] = {
    {0x1000, 0x0000, 0x0000, 0x0000},           // 256 colours, two-word names, wrapping
    {0x0000, 0x8004, 0x0000, 0x0100},           // 16 colours, one-word names with supplement bits, special priority
    {0x1100, 0xC204, 0x0300, 0x0100},           // 256 colours, 2x2 cells, extended one-word names, 2 x 2 pages
    {0x0100, 0x0000, 0x0900, 0x0000},           // 16 colours, 2x2 two-word, wide planes, transparent outside the map
    {0x1000, 0x8014, 0x0C00, 0x0000, 0, 2},     // transparent outside 512 x 512
    {0x0000, 0x80E4, 0x0000, 0x0000, 0, 8, true}, // dot 0 shown, supplement palette bits
};

// The GPU, not the layer image, draws RBG0 on every line.
void EveryLineAFloor(const Frame& frame) {
  for (uint32_t line = 0; line < frame.layerHeight; ++line)
    ASSERT_EQ(frame.floorLines[kFloorFloats * line + 4], kFloorPlane) << "line " << line;
}

class GpuCompareLayers : public video_testing::GpuCompareTest {};

TEST_F(GpuCompareLayers, RotationBackgroundAsAFloor) {
  for (const FloorForm& form : kFloorForms) {
    SCOPED_TRACE(form.chctlb << 16 | form.pncr);
    Expect(Scene{"a floor", [&](VideoRig& rig) { Floor(rig, form); }, {}, 0, 0, 0, nullptr, 0, EveryLineAFloor});
  }
  // Turned, the GPU's point between the line's ends (single precision)
  // and the VDP2's per-dot sums (fixed point) fall on either side of a
  // plane dot's edge now and then (13 of the 71,680 dots): a neighbouring
  // dot of the plane.
  Expect(Scene{"a turned floor",
               [](VideoRig& rig) {
                 FloorForm form{0x1000, 0x0000, 0x0000, 0x0000, 0.4, 1};
                 Floor(rig, form);
               },
               {}, 20, 255, 0, nullptr, 0, EveryLineAFloor});
}

TEST_F(GpuCompareLayers, CellLayersLineScrollAndWindows) {
  for (const Scene& scene : kLayerScenes)
    Expect(scene);
}

TEST_F(GpuCompareLayers, TheSpriteWindowOnLayers) {
  for (const Scene& scene : kSpriteWindowScenes)
    Expect(scene);
}

TEST_F(GpuCompareLayers, RotationBackgroundAsALayerImage) {
  for (const Scene& scene : kRotationScenes)
    Expect(scene);
}

// At 704 dots and a 21:9 or 32:9 margin the 4:3 part of the GPU picture is
// the software picture: layers, sprites and their windows line up.
TEST_F(GpuCompareLayers, WidescreenLayersLineUpUnderSprites) {
  for (const uint32_t margin : {132u, 293u}) {
    SCOPED_TRACE(margin);
    Expect(Scene{"704 x 224 with sprites and the sprite window",
                 [](VideoRig& rig) {
                   SpriteWindowScene(rig, 0x0013);
                   Display(rig, 0x8003, 704, 224);
                 },
                 kMarkingSprites, 0, 0, margin});
  }
}

} // namespace

#endif
