#pragma once
// The decoded VDP register models: VDP1 decoded per write, VDP2 decoded as a
// whole from its raw register file after every write, with the outcome of the
// VRAM access-cycle rules; the lookup tables the decoders and the layer
// drawers share; big-endian reads of the video memories.
//
// Both records are part of the save-state format as their in-memory images
// (44 and 1,324 bytes), so field order and widths are fixed.

#include <cstdint>

namespace vantor::video {

// Byte offsets of the VDP2 registers, for the decoder and for whatever
// writes them by name (the tests and benchmarks).
namespace vdp2reg {
enum : uint32_t {
  kTvmd = 0x00, kRamctl = 0x0E, kCycA0L = 0x10, kCycA0U = 0x12, kCycA1L = 0x14, kCycA1U = 0x16, kCycB0L = 0x18,
  kCycB0U = 0x1A, kCycB1L = 0x1C, kCycB1U = 0x1E, kBgon = 0x20, kMzctl = 0x22, kSfsel = 0x24, kSfcode = 0x26,
  kChctla = 0x28, kChctlb = 0x2A, kBmpna = 0x2C, kBmpnb = 0x2E, kPncn0 = 0x30, kPncr = 0x38, kPlsz = 0x3A,
  kMpofn = 0x3C, kMpofr = 0x3E, kMpabn0 = 0x40, kMpabra = 0x50, kMpabrb = 0x60, kScxin0 = 0x70, kScxdn0 = 0x72,
  kScyin0 = 0x74, kZmxin0 = 0x78, kZmxdn0 = 0x7A, kScxin1 = 0x80, kScyin1 = 0x84, kZmxdn1 = 0x8A, kScxn2 = 0x90,
  kScyn2 = 0x92, kScxn3 = 0x94, kScyn3 = 0x96, kScrctl = 0x9A, kVcstau = 0x9C, kLsta0u = 0xA0, kLsta0l = 0xA2,
  kLsta1u = 0xA4, kLsta1l = 0xA6, kLctau = 0xA8, kBktau = 0xAC, kBktal = 0xAE, kRpmd = 0xB0, kRprctl = 0xB2,
  kKtctl = 0xB4, kKtaof = 0xB6, kOvpnra = 0xB8, kRptau = 0xBC, kRptal = 0xBE, kWpsx0 = 0xC0, kWpsy0 = 0xC2,
  kWpex0 = 0xC4, kWpey0 = 0xC6, kWpsx1 = 0xC8, kWctla = 0xD0, kWctlb = 0xD2, kWctlc = 0xD4, kWctld = 0xD6,
  kLwta0u = 0xD8, kLwta0l = 0xDA, kLwta1u = 0xDC, kLwta1l = 0xDE, kSpctl = 0xE0, kSdctl = 0xE2, kCraofa = 0xE4,
  kCraofb = 0xE6, kLnclen = 0xE8, kSfprmd = 0xEA, kCcctl = 0xEC, kPrisa = 0xF0, kPrisb = 0xF2, kPrina = 0xF8,
  kPrinb = 0xFA, kPrir = 0xFC, kClofen = 0x110, kClofsl = 0x112, kCoar = 0x114, kCoag = 0x116, kCoab = 0x118,
  kCobr = 0x11A,
};
} // namespace vdp2reg


// Video memories are big-endian; the address must already be in range.
inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

constexpr uint32_t kVramMask = 0x7FFFF;

// VRAM bank (0 A0, 1 A1, 2 B0, 3 B1) of a VDP2 VRAM byte address.
inline uint32_t VramBank(uint32_t address) { return address >> 17 & 3; }

// A 15-bit console colour in the picture format, bit 31 = the colour's MSB.
// Every bit of the colour lands in a place of its own, so the picture value
// is the sum of what its two bytes give, taken from two tables.
constexpr uint32_t WidenRgb555Bits(uint32_t c) {
  return (c & 0x1F) << 3 | (c >> 5 & 0x1F) << 11 | (c >> 10 & 0x1F) << 19 | (c & 0x8000) << 16;
}
struct WidenTables {
  uint32_t low[256], high[256];
};
inline constexpr WidenTables kWidenTables = [] {
  WidenTables t{};
  for (uint32_t b = 0; b < 256; ++b) {
    t.low[b] = WidenRgb555Bits(b);
    t.high[b] = WidenRgb555Bits(b << 8);
  }
  return t;
}();
inline uint32_t WidenRgb555(uint32_t c) { return kWidenTables.low[c & 0xFF] | kWidenTables.high[c >> 8 & 0xFF]; }

// Colour RAM entry `index` as a dot colour: modes 0 and 1 a 16-bit entry
// (1,024 or 2,048 of them), modes 2 and 3 a 32-bit colour whose high half is
// in the first 2 KiB and its low half in the second (0xMMBBGGRR).
inline uint32_t PaletteColor(const uint8_t* colorRam, uint32_t mode, uint32_t index) {
  if (mode >= 2) {
    index &= 1023;
    return static_cast<uint32_t>(Load16(colorRam + 2 * index)) << 16 | Load16(colorRam + 0x800 + 2 * index);
  }
  index &= mode == 0 ? 1023 : 2047;
  return WidenRgb555(Load16(colorRam + 2 * index));
}

// Lookup tables.
inline constexpr uint32_t kSizesH[8] = {512, 1024, 512, 512, 512, 512, 512, 512}; // by TVMR & 7
inline constexpr uint32_t kSizesV[8] = {256, 256, 256, 512, 512, 512, 512, 512};
inline constexpr uint32_t kEraseShifts[8] = {9, 9, 9, 8, 9, 8, 9, 8};
inline constexpr uint32_t kBitmapW[4] = {512, 512, 1024, 1024}; // by bitmap size
inline constexpr uint32_t kBitmapH[4] = {256, 512, 256, 512};
// By cell index = charSize * 2 + twoWordNames: log2 of a page's bytes
// (64x64 one-word names 8 KiB, two-word 16 KiB, 32x32 2 KiB, two-word 4 KiB).
inline constexpr uint32_t kPageShift[4] = {13, 14, 11, 12};
inline constexpr uint32_t kPageBytesShift[4] = {13, 14, 11, 12};
// By cell index * 4 + plane size: a plane of two or four pages starts on a
// page number that is a multiple of two or four.
inline constexpr uint32_t kMapIndexMasks[16] = {127, 126, 126, 124, 63,  62,  62,  60,
                                                511, 510, 510, 508, 255, 254, 254, 252};
// Character reads a layer needs per cell row, by colour count.
inline constexpr uint32_t kNeeded[5] = {1, 2, 4, 4, 8};
// Slots (bit n = Tn) whose character read is in time for a pattern name read
// in a given slot: [0] normal resolution by slot T0-T7, [1] high resolution
// by charSize * 4 + slot T0-T3.
inline constexpr uint8_t kInTime[2][8] = {{0xF7, 0xEF, 0xCF, 0x8F, 0x0F, 0x0E, 0x0C, 0x08},
                                          {0x07, 0x0E, 0x0D, 0x0B, 0x07, 0x0E, 0x0C, 0x08}};

// Sprite pixel fields per sprite type (SPCTL bits 3-0).
struct SpriteFormat {
  uint8_t colorBits;
  uint8_t priorityShift;
  uint8_t priorityBits;
  uint8_t msbFlag; // bit 15 is the shadow/window bit
};
inline constexpr SpriteFormat kSpriteFormats[16] = {
    {11, 14, 2, 0}, {11, 13, 3, 0}, {11, 14, 1, 1}, {11, 13, 2, 1}, {10, 13, 2, 1}, {11, 12, 3, 1},
    {10, 12, 3, 1}, {9, 12, 3, 1},  {7, 7, 1, 0},   {6, 7, 1, 0},   {6, 6, 2, 0},   {6, 0, 0, 0},
    {8, 7, 1, 0},   {8, 7, 1, 0},   {8, 6, 2, 0},   {8, 0, 0, 0},
};

// Stands for character data that cannot be read in its slot.
inline constexpr uint8_t kNoDots[8] = {};

struct Vdp1Regs {
  uint8_t vbe;         // TVMR bit 3: erase in V-blank
  uint8_t tvmBit2;     // TVMR bit 2
  uint8_t tvmRotation; // TVMR bit 1
  uint8_t tvm8Bit;     // TVMR bit 0: 8-bit pixels
  uint8_t fct;
  uint8_t fcm;
  uint8_t dil;
  uint8_t die;
  uint8_t eos;
  uint32_t width;
  uint32_t height;
  uint32_t eraseShift;
  uint16_t eraseColor;
  uint16_t eraseLeft;
  uint16_t eraseTop;
  uint16_t eraseRight;
  uint16_t eraseBottom;
  // Copied from the five erase fields above at every framebuffer swap.
  uint16_t latchedEraseColor;
  uint16_t latchedEraseLeft;
  uint16_t latchedEraseTop;
  uint16_t latchedEraseRight;
  uint16_t latchedEraseBottom;

  // regs.cpp
  void Write(uint32_t offset, uint16_t value);
};

// Windows W0, W1 and the sprite window of one user; index 0 = W0, 1 = W1,
// 2 = sprite window.
template <int N>
struct WindowSet {
  uint8_t enable[N];
  uint8_t area[N]; // 0 = the window's inside is its area, 1 = its outside
  uint8_t logic;   // 1 = AND, 0 = OR
};

struct WindowRegs {
  uint16_t startX, startY, endX, endY; // raw register values
  uint8_t lineEnable;
  uint32_t lineTable; // byte address of the line-window table
};

// One background layer's settings; the RBG0 record fills only the fields
// RBG0 has (its planes and zoom live in the rotation parameter sets).
struct LayerRegs {
  uint8_t transparent; // colour code 0 is transparent
  uint8_t bitmap;
  uint8_t lineColorInsert;
  uint8_t mosaic;
  uint8_t colorCalc;
  uint8_t shadow;
  uint8_t priority;
  uint8_t specialPriorityMode;
  uint8_t specialCodeSet;
  uint32_t charSize; // 1 = 2x2 cells
  uint32_t planeWide, planeTall;
  uint32_t bitmapWidth = 512, bitmapHeight = 256;
  uint32_t scrollX, scrollY; // 11.8 fixed point
  uint32_t zoomX = 0x100, zoomY = 0x100; // 3.8 fixed point
  uint16_t maps[4];
  uint32_t planeAddress[4];
  uint32_t mapOffset;
  uint8_t colors; // 0 = 16, 1 = 256, 2 = 2,048, 3 = 32,768 RGB, 4 = 16M RGB
  uint32_t colorRamOffset;
  uint32_t supplementChar;
  uint32_t supplementPalette;
  uint32_t bitmapPalette;
  uint8_t namePriority;
  uint8_t bitmapPriority;
  uint8_t charSupplementMode;
  uint8_t twoWordNames;
  // Access-cycle results per VRAM bank A0, A1, B0, B1.
  uint8_t nameAccess[4];
  uint8_t charAccess[4];
  uint8_t nameLate[4];
  uint32_t charDelay[4]; // 0 or 8 dots
  uint8_t verticalCellScroll;
  uint8_t lineScrollX, lineScrollY, lineZoom;
  uint8_t lineScrollInterval; // table entry every 1 << n lines
  uint32_t lineScrollTable;
  WindowSet<3> window;
  uint16_t planeSize;
  uint16_t bitmapSize;
};

struct RotationParams {
  uint8_t reloadX, reloadY, reloadKA; // set only by RPRCTL writes
  uint8_t coefficientEnable;
  uint8_t coefficientOneWord;
  uint8_t coefficientMode;
  uint8_t coefficientLineColor;
  uint32_t coefficientOffset;
  uint8_t overMode;
  uint16_t overPattern;
  uint32_t planeWide, planeTall;
  uint16_t maps[16];
  uint32_t mapOffset;
  uint16_t planeSize;
};

struct Vdp2Regs {
  uint8_t display;       // TVMD bit 15
  uint8_t borderMode;    // TVMD bit 8
  uint8_t interlace;     // TVMD bits 7-6 (3 = double-density interlace)
  uint8_t verticalRes;   // TVMD bits 5-4
  uint8_t horizontalRes; // TVMD bits 2-0
  uint8_t field;         // set only by Renderer::SetField; kept by decode and reset
  uint8_t colorRamMode;  // RAMCTL bits 13-12 (CRMD)
  uint8_t coefficientsInColorRam;
  uint8_t coefficientsPresent;
  uint8_t partitionA;
  uint8_t partitionB;
  uint8_t bankRole[4]; // 0 none, 1 coefficients, 2 pattern names, 3 characters
  uint8_t shownDisplay;
  uint8_t shownBorderMode;
  uint8_t layerEnable[6]; // BGON bits 0-5
  LayerRegs layers[5];    // RBG0, NBG0, NBG1, NBG2, NBG3
  RotationParams rotation[2];
  uint32_t parameterTable;
  uint8_t parameterMode;
  WindowSet<2> parameterWindow;
  WindowRegs windows[2];
  uint8_t spriteType;
  uint8_t spriteWindowEnable;
  uint8_t spriteMixed;
  uint8_t spriteColorCalc;
  uint32_t spriteColorRamOffset;
  uint8_t spritePriority[8];
  uint8_t spriteOwnWindowEnable;
  uint8_t spriteOwnWindowArea;
  WindowSet<2> spriteWindows;
  uint32_t lineColorTable;
  uint8_t lineColorPerLine;
  uint8_t lineColorCalc;
  uint32_t backTable;
  uint8_t backPerLine;
  uint8_t unused; // always 0; keeps the stored layout
  uint8_t backShadow;
  // Sprite, RBG0, NBG0-NBG3, back screen.
  uint8_t offsetEnable[7];
  uint8_t offsetSelectB[7];
  uint16_t offsetA[3]; // 9 bits each, bit 8 = sign
  uint8_t offsetAUsed;
  uint16_t offsetB[3];
  uint8_t offsetBUsed;
  uint8_t specialCodes[16]; // code set A, then set B
  uint32_t mosaicWidth = 1, mosaicHeight = 1;
  uint32_t verticalCellTable;
  uint8_t shown[6]; // sprite, RBG0, NBG0-NBG3
  // Set A, set A with NBG0's cell settings, set B, set B with NBG0's.
  uint32_t rotationPlanes[4][16];
  uint8_t coefficientBank[4];

  // regs.cpp
  void Decode(const uint16_t* registers);
  // regs_access.cpp
  void AccessCycle(const uint16_t* registers);
};

static_assert(sizeof(Vdp1Regs) == 44, "the VDP1 record is stored in save states as it lies in memory");
static_assert(sizeof(Vdp2Regs) == 1324, "the VDP2 record is stored in save states as it lies in memory");

} // namespace vantor::video
