// Register writes decoded into the VDP1 and VDP2 models: one table of
// register writes and the field each must produce, the layer-on rules, the
// fields a decode must keep, and the stored layout of both records.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "video/regs.h"
#include "video_rig.h"

using namespace vantor::video;

namespace {

// Decodes lists of register writes into Vdp2Regs or Vdp1Regs and compares chosen fields with
// expected numbers. The VDP2 tables go through ExpectFields, which decodes every case from zeroed
// registers and reads the result through the case's getter; the VDP1 table calls Write on a
// prepared record instead. Two tests use a VideoRig, because they check what survives from one
// register write to the next. The layout test pins sizes and offsets of the records.
struct Write {
  // Byte offset of a 16-bit register; DecodeWrites halves it to get the word index.
  uint32_t offset;
  uint16_t value;
};

// One expectation: the writes to apply, a label for the failure message, a getter and the number
// it must return. A getter may pack several fields into one number, so that one case can check
// them together.
struct FieldCase {
  std::vector<Write> writes;
  const char* field;
  // A plain function pointer, so only lambdas without captures fit.
  uint32_t (*get)(const Vdp2Regs&);
  uint32_t expected;
};

// Expands to two initialisers, the label and the getter, and so fills two fields of FieldCase at
// once. The expression must call the record v, and it must not hold a comma outside parentheses,
// which the preprocessor would take as a second argument.
#define FIELD(expr) #expr, [](const Vdp2Regs& v) -> uint32_t { return expr; }

// Registers not listed stay zero, so a case shows the effect of its own writes on top of the
// all-zero state. When a register is listed twice, the later value wins.
Vdp2Regs DecodeWrites(const std::vector<Write>& writes) {
  uint16_t registers[256] = {};
  for (const Write& w : writes)
    registers[(w.offset / 2) & 0xFF] = w.value;
  Vdp2Regs regs;
  regs.Decode(registers);
  return regs;
}

// Each case needs at least one write, since the failure message prints writes[0]. For a case with
// several writes the message names just the first; the label tells which field failed.
void ExpectFields(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) {
    const Vdp2Regs regs = DecodeWrites(c.writes);
    EXPECT_EQ(c.get(regs), c.expected) << c.field << " after writing " << std::hex << c.writes[0].offset << " = "
                                       << c.writes[0].value;
  }
}

// Registers number the layers from NBG0, while layers[] starts with RBG0: bit 0 of 0x22 sets
// layers[1] and bit 4 sets layers[0]. layerEnable keeps the register's bit order instead. Packed
// values check several fields: 0x5300 at 0x22 gives mosaic width 3 + 1 and height 5 + 1, hence
// 406, and 0xE4 at 0x0E gives the bank roles 0, 1, 2, 3, hence 0x3210. Colour counts above 4 are
// held at 4, as 0x0070 at 0x28 shows.
TEST(Vdp2Decode, DisplayRamAndLayerControlRegisters) {
  ExpectFields({
      {{{0x00, 0x8000}}, FIELD(v.display), 1},
      {{{0x00, 0x0100}}, FIELD(v.borderMode), 1},
      {{{0x00, 0x00C0}}, FIELD(v.interlace), 3},
      {{{0x00, 0x0030}}, FIELD(v.verticalRes), 3},
      {{{0x00, 0x0007}}, FIELD(v.horizontalRes), 7},
      {{{0x0E, 0x3000}}, FIELD(v.colorRamMode), 3},
      {{{0x0E, 0x8000}}, FIELD(v.coefficientsInColorRam), 1},
      {{{0x0E, 0x8000}}, FIELD(v.coefficientsPresent), 1},
      {{{0x0E, 0x0100}}, FIELD(v.partitionA), 1},
      {{{0x0E, 0x0200}}, FIELD(v.partitionB), 1},
      {{{0x0E, 0x00E4}}, FIELD(v.bankRole[0] | v.bankRole[1] << 4 | v.bankRole[2] << 8 | v.bankRole[3] << 12), 0x3210},
      {{{0x0E, 0x0004}}, FIELD(v.coefficientsPresent), 1},
      {{{0x0E, 0x00EE}}, FIELD(v.coefficientsPresent), 0},
      {{{0x20, 0x0021}}, FIELD(v.layerEnable[0] + 2 * v.layerEnable[5] + 4 * v.layerEnable[4]), 3},
      {{{0x20, 0x0000}}, FIELD(v.layers[2].transparent), 1},
      {{{0x20, 0x0200}}, FIELD(v.layers[2].transparent), 0},
      {{{0x20, 0x1000}}, FIELD(v.layers[0].transparent), 0},
      {{{0x22, 0x0001}}, FIELD(v.layers[1].mosaic), 1},
      {{{0x22, 0x0010}}, FIELD(v.layers[0].mosaic), 1},
      {{{0x22, 0x5300}}, FIELD(v.mosaicWidth * 100 + v.mosaicHeight), 406},
      {{{0x24, 0x0004}}, FIELD(v.layers[3].specialCodeSet), 1},
      {{{0x26, 0x8001}}, FIELD(v.specialCodes[0] + 2 * v.specialCodes[1] + 4 * v.specialCodes[15]), 5},
      {{{0x28, 0x0001}}, FIELD(v.layers[1].charSize), 1},
      {{{0x28, 0x0002}}, FIELD(v.layers[1].bitmap), 1},
      {{{0x28, 0x000C}}, FIELD(v.layers[1].bitmapWidth * 10000 + v.layers[1].bitmapHeight), 10240512},
      {{{0x28, 0x0070}}, FIELD(v.layers[1].colors), 4},
      {{{0x28, 0x0030}}, FIELD(v.layers[1].colors), 3},
      {{{0x28, 0x0100}}, FIELD(v.layers[2].charSize), 1},
      {{{0x28, 0x0200}}, FIELD(v.layers[2].bitmap), 1},
      {{{0x28, 0x0800}}, FIELD(v.layers[2].bitmapWidth * 10000 + v.layers[2].bitmapHeight), 10240256},
      {{{0x28, 0x3000}}, FIELD(v.layers[2].colors), 3},
      {{{0x2A, 0x0001}}, FIELD(v.layers[3].charSize), 1},
      {{{0x2A, 0x0002}}, FIELD(v.layers[3].colors), 1},
      {{{0x2A, 0x0010}}, FIELD(v.layers[4].charSize), 1},
      {{{0x2A, 0x0020}}, FIELD(v.layers[4].colors), 1},
      {{{0x2A, 0x0100}}, FIELD(v.layers[0].charSize), 1},
      {{{0x2A, 0x0200}}, FIELD(v.layers[0].bitmap), 1},
      {{{0x2A, 0x0400}}, FIELD(v.layers[0].bitmapWidth * 10000 + v.layers[0].bitmapHeight), 5120512},
      {{{0x2A, 0x7000}}, FIELD(v.layers[0].colors), 4},
      {{{0x2A, 0x2000}}, FIELD(v.layers[0].colors), 2},
      {{{0x2C, 0x0007}}, FIELD(v.layers[1].bitmapPalette), 0x700},
      {{{0x2C, 0x0020}}, FIELD(v.layers[1].bitmapPriority), 1},
      {{{0x2C, 0x0500}}, FIELD(v.layers[2].bitmapPalette), 0x500},
      {{{0x2C, 0x2000}}, FIELD(v.layers[2].bitmapPriority), 1},
      {{{0x2E, 0x0003}}, FIELD(v.layers[0].bitmapPalette), 0x300},
      {{{0x2E, 0x0020}}, FIELD(v.layers[0].bitmapPriority), 1},
  });
}

// A plane address is the map number, with the low bits covered by the plane size cleared, times
// the page size. Map offset 7 and map 0x3F join to 0x1FF; a 2x2 plane clears two bits, giving
// 0x1FC, and 2 KiB pages shift that by 11. The offset alone already shows in every map: 5 gives
// maps[2] = 5 << 6 = 0x140. rotationPlanes[3] pairs the maps of rotation[1] with the name format
// NBG0 has in 0x30, so its page size changes with that register.
TEST(Vdp2Decode, PatternNamePlaneAndMapRegisters) {
  ExpectFields({
      {{{0x30, 0x001F}}, FIELD(v.layers[1].supplementChar), 31},
      {{{0x30, 0x00E0}}, FIELD(v.layers[1].supplementPalette), 0x70},
      {{{0x30, 0x0200}}, FIELD(v.layers[1].namePriority), 1},
      {{{0x30, 0x4000}}, FIELD(v.layers[1].charSupplementMode), 1},
      {{{0x30, 0x0000}}, FIELD(v.layers[1].twoWordNames), 1},
      {{{0x30, 0x8000}}, FIELD(v.layers[1].twoWordNames), 0},
      {{{0x36, 0x0005}}, FIELD(v.layers[4].supplementChar), 5},
      {{{0x38, 0x0200}}, FIELD(v.layers[0].namePriority), 1},
      {{{0x3A, 0x0001}}, FIELD(v.layers[1].planeWide * 10 + v.layers[1].planeSize), 11},
      {{{0x3A, 0x0002}}, FIELD(v.layers[1].planeTall), 1},
      {{{0x3A, 0x00C0}}, FIELD(v.layers[4].planeSize), 3},
      {{{0x3A, 0x0100}}, FIELD(v.rotation[0].planeWide), 1},
      {{{0x3A, 0x0C00}}, FIELD(v.rotation[0].overMode), 3},
      {{{0x3A, 0x3000}}, FIELD(v.rotation[1].planeSize), 3},
      {{{0x3A, 0xC000}}, FIELD(v.rotation[1].overMode), 3},
      {{{0x3C, 0x0005}}, FIELD(v.layers[1].mapOffset), 0xA0000},
      {{{0x3C, 0x0005}}, FIELD(v.layers[1].maps[2]), 0x140},
      {{{0x3C, 0x7000}}, FIELD(v.layers[4].mapOffset), 0xE0000},
      {{{0x3E, 0x0003}}, FIELD(v.rotation[0].mapOffset), 0x60000},
      {{{0x3E, 0x0003}}, FIELD(v.layers[0].mapOffset), 0x60000},
      {{{0x3E, 0x0030}}, FIELD(v.rotation[1].mapOffset), 0x60000},
      {{{0x40, 0x3F01}}, FIELD(v.layers[1].maps[0] * 100 + v.layers[1].maps[1]), 163},
      {{{0x46, 0x0200}}, FIELD(v.layers[2].maps[3]), 2},
      {{{0x50, 0x0102}}, FIELD(v.rotation[0].maps[0] * 100 + v.rotation[0].maps[1]), 201},
      {{{0x6E, 0x0500}}, FIELD(v.rotation[1].maps[15]), 5},
      // Plane addresses: two-word names (the reset value) have 16 KiB pages.
      {{{0x40, 0x0001}}, FIELD(v.layers[1].planeAddress[0]), 0x4000},
      {{{0x46, 0x0200}}, FIELD(v.layers[2].planeAddress[3]), 0x8000},
      // One-word names, 1x1 cells: 8 KiB pages; plane size 2x1 starts on an even page.
      {{{0x30, 0x8000}, {0x3A, 0x0001}, {0x40, 0x0003}}, FIELD(v.layers[1].planeAddress[0]), 2 << 13},
      // One-word, 2x2 cells, 2x2 pages with the map offset as bits 8-6.
      {{{0x30, 0x8000}, {0x28, 0x0001}, {0x3A, 0x0003}, {0x3C, 0x0007}, {0x40, 0x003F}},
       FIELD(v.layers[1].planeAddress[0]),
       0x1FC << 11},
      // Two-word, 2x2 cells: 4 KiB pages, map mask 255 at plane size 0.
      {{{0x2A, 0x0001}, {0x48, 0x0021}}, FIELD(v.layers[3].planeAddress[0]), 0x21 << 12},
      {{{0x6E, 0x0500}}, FIELD(v.rotationPlanes[2][15]), 5 << 14},
      {{{0x30, 0x8000}, {0x6E, 0x0500}}, FIELD(v.rotationPlanes[3][15]), 5 << 13},
      {{{0x38, 0x8000}, {0x50, 0x0009}}, FIELD(v.rotationPlanes[0][0]), 9 << 13},
  });
}

// Scroll and zoom values carry eight fraction bits, so 0x200 is a zoom of 2 and 0x80 one half.
// Integer parts are cut to their width: 0x0FFF gives 0x7FF00 and 0xF801 gives 0x100. Table
// addresses join two registers and double the result, as 5 and 0x1234 give 0xA2468. The line
// scroll and parameter tables also drop bit 1: 0x10003 doubled is 0x20006, but 0x20004 is
// expected. In 0xA8 and 0xAC the top bit is the per-line flag and stays out of the address.
TEST(Vdp2Decode, ScrollZoomAndTableRegisters) {
  ExpectFields({
      {{{0x70, 0x0FFF}}, FIELD(v.layers[1].scrollX), 0x7FF00},
      {{{0x72, 0xAB00}}, FIELD(v.layers[1].scrollX), 0xAB},
      {{{0x74, 0x0010}, {0x76, 0x8000}}, FIELD(v.layers[1].scrollY), 0x1080},
      {{{0x78, 0x0002}}, FIELD(v.layers[1].zoomX), 0x200},
      {{{0x7A, 0x8000}}, FIELD(v.layers[1].zoomX), 0x80},
      {{{0x7C, 0x000F}}, FIELD(v.layers[1].zoomY), 0x700},
      {{{0x80, 0x0012}}, FIELD(v.layers[2].scrollX), 0x1200},
      {{{0x8E, 0x8000}}, FIELD(v.layers[2].zoomY), 0x80},
      {{{0x90, 0x0123}}, FIELD(v.layers[3].scrollX), 0x12300},
      {{{0x96, 0xF801}}, FIELD(v.layers[4].scrollY), 0x100},
      {{{0x9A, 0x0001}}, FIELD(v.layers[1].verticalCellScroll), 1},
      {{{0x9A, 0x0002}}, FIELD(v.layers[1].lineScrollX), 1},
      {{{0x9A, 0x0004}}, FIELD(v.layers[1].lineScrollY), 1},
      {{{0x9A, 0x0008}}, FIELD(v.layers[1].lineZoom), 1},
      {{{0x9A, 0x0030}}, FIELD(v.layers[1].lineScrollInterval), 3},
      {{{0x9A, 0x0100}}, FIELD(v.layers[2].verticalCellScroll), 1},
      {{{0x9A, 0x0800}}, FIELD(v.layers[2].lineZoom), 1},
      {{{0x9A, 0x2000}}, FIELD(v.layers[2].lineScrollInterval), 2},
      {{{0x9C, 0x0005}, {0x9E, 0x1234}}, FIELD(v.verticalCellTable), 0xA2468},
      {{{0xA0, 0x0001}, {0xA2, 0x0003}}, FIELD(v.layers[1].lineScrollTable), 0x20004},
      {{{0xA4, 0x0002}, {0xA6, 0x0010}}, FIELD(v.layers[2].lineScrollTable), 0x40020},
      {{{0xA8, 0x8002}, {0xAA, 0x0010}}, FIELD(v.lineColorTable), 0x40020},
      {{{0xA8, 0x8000}}, FIELD(v.lineColorPerLine), 1},
      {{{0xAC, 0x8003}, {0xAE, 0x0101}}, FIELD(v.backTable), 0x60202},
      {{{0xAC, 0x8000}}, FIELD(v.backPerLine), 1},
      {{{0xB0, 0x0007}}, FIELD(v.parameterMode), 3},
      {{{0xB4, 0x0001}}, FIELD(v.rotation[0].coefficientEnable), 1},
      {{{0xB4, 0x0002}}, FIELD(v.rotation[0].coefficientOneWord), 1},
      {{{0xB4, 0x000C}}, FIELD(v.rotation[0].coefficientMode), 3},
      {{{0xB4, 0x0010}}, FIELD(v.rotation[0].coefficientLineColor), 1},
      {{{0xB4, 0x0100}}, FIELD(v.rotation[1].coefficientEnable), 1},
      {{{0xB4, 0x0800}}, FIELD(v.rotation[1].coefficientMode), 2},
      {{{0xB6, 0x0007}}, FIELD(v.rotation[0].coefficientOffset), 7u << 26},
      {{{0xB6, 0x0300}}, FIELD(v.rotation[1].coefficientOffset), 3u << 26},
      {{{0xB8, 0x1234}}, FIELD(v.rotation[0].overPattern), 0x1234},
      {{{0xBA, 0x4321}}, FIELD(v.rotation[1].overPattern), 0x4321},
      {{{0xBC, 0x0007}, {0xBE, 0xFFFF}}, FIELD(v.parameterTable), 0xFFFFC},
  });
}

// In the window control registers the bits come in pairs, area below enable, one pair for each
// window, with the logic bit at the top of the byte. offsetEnable has an order of its own: bit 6
// is index 0, bit 4 is index 1, bits 0 to 3 start at index 2 and bit 5 is index 6. Colour offsets
// keep nine bits, so 0xFE00 counts as zero and leaves offsetAUsed clear, while 0xFFFF gives 0x1FF
// and sets it.
TEST(Vdp2Decode, WindowSpritePriorityAndOffsetRegisters) {
  ExpectFields({
      {{{0xC0, 0x0123}}, FIELD(v.windows[0].startX), 0x123},
      {{{0xC2, 0x0045}}, FIELD(v.windows[0].startY), 0x45},
      {{{0xCE, 0x00F0}}, FIELD(v.windows[1].endY), 0xF0},
      {{{0xD8, 0x8001}, {0xDA, 0x0002}}, FIELD(v.windows[0].lineEnable * 0x100000 + v.windows[0].lineTable), 0x120004},
      {{{0xDC, 0x0003}, {0xDE, 0x0101}}, FIELD(v.windows[1].lineEnable * 0x100000 + v.windows[1].lineTable), 0x60200},
      {{{0xD0, 0x0002}}, FIELD(v.layers[1].window.enable[0]), 1},
      {{{0xD0, 0x0001}}, FIELD(v.layers[1].window.area[0]), 1},
      {{{0xD0, 0x0008}}, FIELD(v.layers[1].window.enable[1]), 1},
      {{{0xD0, 0x0004}}, FIELD(v.layers[1].window.area[1]), 1},
      {{{0xD0, 0x0020}}, FIELD(v.layers[1].window.enable[2]), 1},
      {{{0xD0, 0x0010}}, FIELD(v.layers[1].window.area[2]), 1},
      {{{0xD0, 0x0080}}, FIELD(v.layers[1].window.logic), 1},
      {{{0xD0, 0x0200}}, FIELD(v.layers[2].window.enable[0]), 1},
      {{{0xD0, 0x8000}}, FIELD(v.layers[2].window.logic), 1},
      {{{0xD2, 0x0008}}, FIELD(v.layers[3].window.enable[1]), 1},
      {{{0xD2, 0x2000}}, FIELD(v.layers[4].window.enable[2]), 1},
      {{{0xD4, 0x0002}}, FIELD(v.layers[0].window.enable[0]), 1},
      {{{0xD4, 0x0200}}, FIELD(v.spriteWindows.enable[0]), 1},
      {{{0xD4, 0x0100}}, FIELD(v.spriteWindows.area[0]), 1},
      {{{0xD4, 0x0800}}, FIELD(v.spriteWindows.enable[1]), 1},
      {{{0xD4, 0x0400}}, FIELD(v.spriteWindows.area[1]), 1},
      {{{0xD4, 0x8000}}, FIELD(v.spriteWindows.logic), 1},
      {{{0xD4, 0x2000}}, FIELD(v.spriteOwnWindowEnable), 1},
      {{{0xD4, 0x1000}}, FIELD(v.spriteOwnWindowArea), 1},
      {{{0xD6, 0x0008}}, FIELD(v.parameterWindow.enable[1]), 1},
      {{{0xD6, 0x0001}}, FIELD(v.parameterWindow.area[0]), 1},
      {{{0xD6, 0x0080}}, FIELD(v.parameterWindow.logic), 1},
      {{{0xE0, 0x0007}}, FIELD(v.spriteType), 7},
      {{{0xE0, 0x0010}}, FIELD(v.spriteWindowEnable), 1},
      {{{0xE0, 0x0020}}, FIELD(v.spriteMixed), 1},
      {{{0xE2, 0x0001}}, FIELD(v.layers[1].shadow), 1},
      {{{0xE2, 0x0010}}, FIELD(v.layers[0].shadow), 1},
      {{{0xE2, 0x0020}}, FIELD(v.backShadow), 1},
      {{{0xE4, 0x0007}}, FIELD(v.layers[1].colorRamOffset), 0x700},
      {{{0xE4, 0x5000}}, FIELD(v.layers[4].colorRamOffset), 0x500},
      {{{0xE6, 0x0003}}, FIELD(v.layers[0].colorRamOffset), 0x300},
      {{{0xE6, 0x0060}}, FIELD(v.spriteColorRamOffset), 0x600},
      {{{0xE8, 0x0010}}, FIELD(v.layers[0].lineColorInsert), 1},
      {{{0xE8, 0x0002}}, FIELD(v.layers[2].lineColorInsert), 1},
      {{{0xEA, 0x0002}}, FIELD(v.layers[1].specialPriorityMode), 2},
      {{{0xEA, 0x00C0}}, FIELD(v.layers[4].specialPriorityMode), 3},
      {{{0xEA, 0x0100}}, FIELD(v.layers[0].specialPriorityMode), 1},
      {{{0xEC, 0x0001}}, FIELD(v.layers[1].colorCalc), 1},
      {{{0xEC, 0x0010}}, FIELD(v.layers[0].colorCalc), 1},
      {{{0xEC, 0x0020}}, FIELD(v.lineColorCalc), 1},
      {{{0xEC, 0x0040}}, FIELD(v.spriteColorCalc), 1},
      {{{0xF0, 0x0507}}, FIELD(v.spritePriority[0] * 10 + v.spritePriority[1]), 75},
      {{{0xF6, 0x0300}}, FIELD(v.spritePriority[7]), 3},
      {{{0xF8, 0x0605}}, FIELD(v.layers[1].priority * 10 + v.layers[2].priority), 56},
      {{{0xFA, 0x0102}}, FIELD(v.layers[3].priority * 10 + v.layers[4].priority), 21},
      {{{0xFC, 0x000C}}, FIELD(v.layers[0].priority), 4},
      {{{0x110, 0x0040}}, FIELD(v.offsetEnable[0]), 1},
      {{{0x110, 0x0010}}, FIELD(v.offsetEnable[1]), 1},
      {{{0x110, 0x0001}}, FIELD(v.offsetEnable[2]), 1},
      {{{0x110, 0x0008}}, FIELD(v.offsetEnable[5]), 1},
      {{{0x110, 0x0020}}, FIELD(v.offsetEnable[6]), 1},
      {{{0x112, 0x0020}}, FIELD(v.offsetSelectB[6]), 1},
      {{{0x112, 0x0004}}, FIELD(v.offsetSelectB[4]), 1},
      {{{0x114, 0xFFFF}}, FIELD(v.offsetA[0] * 10 + v.offsetAUsed), 0x1FF * 10 + 1},
      {{{0x116, 0xFE00}}, FIELD(v.offsetA[1] * 10 + v.offsetAUsed), 0},
      {{{0x11E, 0x0001}}, FIELD(v.offsetB[2] * 10 + v.offsetBUsed), 11},
  });
}

// Being enabled is not enough to be shown. With RBG0 and RBG1 both on, the slots of NBG1 to NBG3
// go dark, and many colours in NBG0 or NBG1 cost other layers their place: 2,048 colours in NBG0
// remove NBG2, in NBG1 they remove NBG3, and 16M colours in NBG0 leave no other NBG layer.
TEST(Vdp2Decode, LayerOnRules) {
  // shown[] as digits: sprite, RBG0, NBG0, NBG1, NBG2, NBG3.
  auto shown = [](const Vdp2Regs& v) -> uint32_t {
    // Shifts each entry in as a decimal digit. The sprite entry comes first and is 1 in every
    // case, so the results keep all six digits: 101000 is sprite plus NBG0's slot.
    uint32_t digits = 0;
    for (uint8_t s : v.shown)
      digits = digits * 10 + s;
    return digits;
  };
  ExpectFields({
      {{{0x20, 0x0000}}, "nothing on", shown, 100000},
      {{{0x20, 0x001F}}, "all but R1ON", shown, 111111},
      {{{0x20, 0x003F}}, "R0ON and R1ON", shown, 111000},
      {{{0x20, 0x0020}}, "R1ON alone shows NBG0's slot", shown, 101000},
      {{{0x20, 0x000F}, {0x28, 0x0040}}, "NBG0 in 16M colours", shown, 101000},
      {{{0x20, 0x000F}, {0x28, 0x0020}}, "NBG0 in 2,048 colours", shown, 101101},
      {{{0x20, 0x000F}, {0x28, 0x0030}}, "NBG0 in 32,768 colours", shown, 101101},
      {{{0x20, 0x000F}, {0x28, 0x0010}}, "NBG0 in 256 colours", shown, 101111},
      {{{0x20, 0x000F}, {0x28, 0x2000}}, "NBG1 in 2,048 colours", shown, 101110},
      {{{0x20, 0x000F}, {0x28, 0x1000}}, "NBG1 in 256 colours", shown, 101111},
  });
}

// Zeroed registers do not give zeroed fields throughout: sizes and zoom must still come out
// usable. A zoom of zero decodes as 0x100, which is 1.0, and mosaic sizes are stored as one less
// than the size, so zero means one dot.
TEST(Vdp2Decode, AllZeroRegistersGiveTheResetPicture) {
  const Vdp2Regs v = DecodeWrites({});
  EXPECT_EQ(v.display, 0);
  for (int layer = 0; layer < 5; ++layer) {
    EXPECT_EQ(v.layers[layer].bitmapWidth, 512u) << layer;
    EXPECT_EQ(v.layers[layer].bitmapHeight, 256u) << layer;
    EXPECT_EQ(v.layers[layer].zoomX, 0x100u) << layer;
    EXPECT_EQ(v.layers[layer].zoomY, 0x100u) << layer;
  }
  EXPECT_EQ(v.mosaicWidth, 1u);
  EXPECT_EQ(v.mosaicHeight, 1u);
  // Same order as the digits in LayerOnRules, with the sprite entry first.
  const uint8_t onlySprite[6] = {1, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, memcmp(v.shown, onlySprite, 6));
}

// These fields are set by hand and no register supplies them. Decode therefore has to fill the
// existing record; clearing it first would lose them at the next register write.
TEST(Vdp2Decode, KeepsTheFieldsNoRegisterHolds) {
  video_testing::VideoRig rig;
  Renderer& r = rig.r();
  r.vdp2.field = 1;
  r.vdp2.shownDisplay = 1;
  r.vdp2.shownBorderMode = 1;
  r.vdp2.rotation[1].reloadKA = 1;
  r.vdp2.rotation[0].reloadX = 1;
  // Two writes, each followed by a decode. The first turns the display and border bits off, yet
  // shownBorderMode must stay 1; the second hits the rotation control register, whose decoded
  // fields share their records with the reload flags.
  rig.Reg(0x00, 0x0000);
  rig.Reg(0xB4, 0xFFFF);
  EXPECT_EQ(r.vdp2.field, 1);
  EXPECT_EQ(r.vdp2.shownBorderMode, 1);
  EXPECT_EQ(r.vdp2.rotation[1].reloadKA, 1);
  EXPECT_EQ(r.vdp2.rotation[0].reloadX, 1);
}

// Shows that decoding works from the stored register words and not only from the one just written.
TEST(Vdp2Decode, AnyRegisterWriteDecodesTheWholeFile) {
  video_testing::VideoRig rig;
  Renderer& r = rig.r();
  // Stored straight into the array, past the write function, so the decoded record does not know
  // of these two values yet.
  r.registers[0x20 / 2] = 0x0001;
  r.registers[0xF8 / 2] = 0x0006;
  // Proves that the two stores above had no effect by themselves; without this check the later
  // expectations could pass for the wrong reason.
  EXPECT_EQ(r.vdp2.layerEnable[0], 0);
  // The write itself changes no field, so whatever changes now comes from decoding the whole
  // array.
  rig.Reg(0x1FE, 0xFFFF); // no field reads this register
  EXPECT_EQ(r.vdp2.layerEnable[0], 1);
  EXPECT_EQ(r.vdp2.layers[1].priority, 6);
  EXPECT_EQ(r.vdp2.shown[2], 1);
  EXPECT_EQ(r.registers[0x1FE / 2], 0xFFFF);
  // Byte offset 0x222 is word 0x111, which wraps to 0x11, the register at 0x22. Its bit 4 is the
  // mosaic switch of RBG0, layers[0].
  rig.Reg(0x200 + 0x22, 0x0010); // register index wraps at 256 words
  EXPECT_EQ(r.vdp2.layers[0].mosaic, 1);
}

// The two records are stored in save states as their memory images.
TEST(Vdp2Decode, RecordLayoutIsTheStoredOne) {
  // Adding, moving or widening a field shifts those behind it, and an image stored with the old
  // layout would then load into the wrong fields. A change that trips these checks affects stored
  // states as well as this test.
  EXPECT_EQ(sizeof(LayerRegs), 152u);
  EXPECT_EQ(sizeof(RotationParams), 64u);
  EXPECT_EQ(offsetof(LayerRegs, charSize), 12u);
  EXPECT_EQ(offsetof(LayerRegs, maps), 48u);
  EXPECT_EQ(offsetof(LayerRegs, colors), 76u);
  EXPECT_EQ(offsetof(LayerRegs, nameAccess), 100u);
  EXPECT_EQ(offsetof(LayerRegs, charDelay), 112u);
  EXPECT_EQ(offsetof(LayerRegs, lineScrollTable), 136u);
  EXPECT_EQ(offsetof(LayerRegs, window), 140u);
  EXPECT_EQ(offsetof(LayerRegs, planeSize), 148u);
  EXPECT_EQ(offsetof(Vdp2Regs, layers), 24u);
  // Follows from the sizes above: five layer records of 152 bytes after offset 24 end at 784, and
  // two rotation records of 64 bytes then end at 912, where parameterTable starts.
  EXPECT_EQ(offsetof(Vdp2Regs, rotation), 784u);
  EXPECT_EQ(offsetof(Vdp2Regs, parameterTable), 912u);
  EXPECT_EQ(offsetof(Vdp2Regs, windows), 924u);
  EXPECT_EQ(offsetof(Vdp2Regs, lineColorTable), 980u);
  EXPECT_EQ(offsetof(Vdp2Regs, specialCodes), 1025u);
  EXPECT_EQ(offsetof(Vdp2Regs, mosaicWidth), 1044u);
  EXPECT_EQ(offsetof(Vdp2Regs, rotationPlanes), 1064u);
  EXPECT_EQ(offsetof(Vdp2Regs, coefficientBank), 1320u);
  EXPECT_EQ(offsetof(Vdp1Regs, width), 12u);
  EXPECT_EQ(offsetof(Vdp1Regs, latchedEraseColor), 34u);
}

// Each case writes a single register of a fresh record. The getters pack fields into decimal
// places: 0x0003 at 0x00 gives 512 x 512 with erase shift 8, so 5,120,000 + 5,120 + 8 = 5125128.
TEST(Vdp1Decode, RegisterWrites) {
  struct Case {
    uint32_t offset;
    uint16_t value;
    const char* field;
    uint32_t (*get)(const Vdp1Regs&);
    uint32_t expected;
  };
// The counterpart of FIELD for Vdp1Regs; it fills the label and the getter of a case and is
// undefined again after the table.
#define VDP1(expr) #expr, [](const Vdp1Regs& v) -> uint32_t { return expr; }
  // Horizontal erase limits are stored in units of eight dots: 0x0605 holds 3 and 5, which gives
  // left 24 and top 5, hence 24005. With all bits set the left edge stops at 63 * 8 = 504, and the
  // right edge, one bit wider, at 127 * 8 = 1016.
  const Case cases[] = {
      {0x00, 0x000B, VDP1(v.vbe * 1000 + v.tvmBit2 * 100 + v.tvmRotation * 10 + v.tvm8Bit), 1011},
      {0x00, 0x0003, VDP1(v.width * 10000 + v.height * 10 + v.eraseShift), 5125128},
      {0x00, 0x0001, VDP1(v.width * 10000 + v.height * 10 + v.eraseShift), 10242569},
      {0x00, 0x0004, VDP1(v.width * 10000 + v.height * 10 + v.eraseShift), 5125129},
      {0x20, 0x0007, VDP1(v.width * 10000 + v.height * 10 + v.eraseShift), 5125128}, // offset masked to TVMR
      {0x02, 0x001F, VDP1(v.fct + v.fcm * 10 + v.dil * 100 + v.die * 1000 + v.eos * 10000), 11111},
      {0x02, 0x0008, VDP1(v.die * 10 + v.dil), 10},
      {0x06, 0x1234, VDP1(v.eraseColor), 0x1234},
      {0x08, 0x7FFF, VDP1(v.eraseLeft * 1000u + v.eraseTop), 504511},
      {0x08, 0x0605, VDP1(v.eraseLeft * 1000u + v.eraseTop), 24005},
      {0x0A, 0xFFFF, VDP1(v.eraseRight * 1000u + v.eraseBottom), 1016511},
      {0x04, 0xFFFF, VDP1(v.width + v.eraseColor + v.fct + v.vbe), 512}, // PTMR decodes nothing
      {0x0C, 0xFFFF, VDP1(v.width + v.eraseColor + v.fct + v.vbe), 512},
  };
#undef VDP1
  for (const Case& c : cases) {
    // Everything starts at zero apart from the three values set next, so a sum of unrelated fields
    // can show that a write changed none of them.
    Vdp1Regs regs = {};
    // The cases for 0x04 and 0x0C rely on this width: their sum stays 512 only if the write leaves
    // width, eraseColor, fct and vbe alone.
    regs.width = 512;
    regs.height = 256;
    regs.eraseShift = 9;
    regs.Write(c.offset, c.value);
    EXPECT_EQ(c.get(regs), c.expected) << c.field << " after writing " << std::hex << c.offset << " = " << c.value;
  }
}

} // namespace
