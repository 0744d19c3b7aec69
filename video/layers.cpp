// The normal backgrounds NBG0-NBG3: their frame and line state (vertical
// position, line scroll, line zoom, back colour) and the drawing of one line
// of a cell or bitmap layer into its layer line.

#include <algorithm>

#include "video/renderer.h"

namespace vantor::video {

namespace {

// Each line is built in three steps that share nbgLines: LayersPrepareLine loads zoom and table
// scroll, NormalLine turns them into colours and priorities, and LayersFinishLine moves the
// vertical position on. LayersBeginFrame has to run first, because the position and the table
// address build up from line to line. NormalLine only reads that state but updates the cell cache,
// which must be cleared before each line.
constexpr uint32_t kDoubleInterlace = 3;

// A dot its windows hide draws nothing and reads nothing.
inline bool Hidden(const uint8_t* mask, LayerLine& out, uint32_t i) {
  if (!mask[i])
    return false;
  out.color[i] = 0;
  out.priority[i] = 0;
  return true;
}

// Enabled values are packed in the order X, Y, zoom, one long each, so a disabled one takes no
// space. The address grows unwrapped and is masked at each read.
void ConsumeLineScroll(const LayerRegs& l, NormalLineState& state, const uint8_t* vram) {
  uint32_t address = state.lineScrollAddress;
  auto next = [&] {
    const uint32_t entry = Load32(vram + (address & 0x7FFFC));
    address += 4;
    return entry >> 8;
  };
  if (l.lineScrollX)
    state.lineScrollX = next() & 0x7FFFF;
  // The table value replaces the position accumulated so far, and later lines count on from it.
  if (l.lineScrollY)
    state.verticalPosition = next() & 0x7FFFF;
  if (l.lineZoom)
    state.lineZoomX = next() & 0x7FF;
  state.lineScrollAddress = address;
}

} // namespace

PatternName DecodeName(const LayerRegs& l, uint32_t value, bool readable) {
  PatternName name;
  name.readable = readable;
  if (l.twoWordNames) {
    name.character = value & 0x7FFF;
    name.palette = value >> 16 & 0x7F;
    name.special = value >> 29 & 1;
    name.flipH = value >> 30 & 1;
    name.flipV = value >> 31 & 1;
    return name;
  }
  const uint32_t s = l.charSupplementMode, c = l.charSize, sup = l.supplementChar;
  const uint32_t shift = 2 * (s + c);
  // Larger characters move the name's number up two bits, and the low two come from the
  // supplement. With s = 0, c = 1, sup = 0x1D and value = 5 this gives 0x7000 | 0x14 | 1 = 0x7015.
  uint32_t character = ((sup & 0x1F) >> shift) << (shift + 10) | (value & (s ? 0xFFF : 0x3FF)) << (2 * c);
  if (c)
    character |= sup & 3;
  name.character = character & 0x7FFF;
  name.palette = static_cast<uint8_t>(l.colors == 0 ? (value >> 12 & 0xF) | l.supplementPalette : (value >> 12 & 7) << 4);
  name.special = l.namePriority;
  // With s set, bits 10 and 11 belong to the character number, so there are no flips.
  name.flipH = s ? 0 : value >> 10 & 1;
  name.flipV = s ? 0 : value >> 11 & 1;
  return name;
}

uint32_t Renderer::WideMargin() const { return gpu ? std::min(wideMargin, kMaxWideMargin) : 0; }

uint32_t Renderer::LineMargin() const {
  const uint32_t margin = WideMargin() * (width > 352 ? 2 : 1);
  // The cap keeps width plus both margins within the line buffers: at 704 dots it is (1920 - 704)
  // / 2 = 608. The inner min stops the unsigned subtraction from wrapping.
  return std::min(margin, (kLineDots - std::min(width, kLineDots)) / 2);
}

void Renderer::LayersBeginFrame() {
  for (uint32_t k = 0; k < 4; ++k) {
    if (k == 0 && vdp2.layerEnable[5])
      continue; // NBG0's slot serves RBG1
    NormalLineState& state = nbgLines[k];
    const LayerRegs& l = vdp2.layers[1 + k];
    state.lineScrollX = 0;
    // On the second field of a double-density frame every layer starts one
    // picture row down.
    state.verticalPosition = vdp2.interlace == kDoubleInterlace && vdp2.field == 1 ? l.zoomY : 0;
    if (k < 2)
      state.lineScrollAddress = l.lineScrollTable;
  }
}

void Renderer::LayersPrepareLine(uint32_t line) {
  if (!vdp2.shownDisplay)
    return;
  if (vdp2.layerEnable[4] || vdp2.layerEnable[5])
    RotationParameters(line);
  const uint32_t backAddress = (vdp2.backTable + (vdp2.backPerLine ? 2 * line : 0)) & 0x7FFFE;
  backColor = WidenRgb555(Load16(memory.vdp2Ram + backAddress));
  // This must come before the table reads, which may override the zoom.
  for (uint32_t k = 0; k < 4; ++k)
    nbgLines[k].lineZoomX = vdp2.layers[1 + k].zoomX;
  for (uint32_t k = 0; k < 2; ++k) {
    const LayerRegs& l = vdp2.layers[1 + k];
    if (line & ((1u << l.lineScrollInterval) - 1))
      continue;
    // A double-density table holds an entry for every picture row: each field
    // line skips the other field's row, except the very first row.
    const bool twice = vdp2.interlace == kDoubleInterlace && !(line == 0 && vdp2.field == 0);
    ConsumeLineScroll(l, nbgLines[k], memory.vdp2Ram);
    // The second read overwrites the first. At interval 0, field 0 uses entries 0, 2, 4 and field
    // 1 uses 1, 3, 5.
    if (twice)
      ConsumeLineScroll(l, nbgLines[k], memory.vdp2Ram);
  }
  // The key holds only a position within a page, so a name left from another line could match by
  // mistake.
  for (CellCache& cache : cellCaches) {
    cache.key = -1;
    cache.half = 255;
  }
}

void Renderer::LayersFinishLine() {
  const uint32_t rows = vdp2.interlace == kDoubleInterlace ? 2 : 1;
  for (uint32_t k = 0; k < 4; ++k)
    nbgLines[k].verticalPosition += rows * vdp2.layers[1 + k].zoomY;
}

bool Renderer::NormalLine(uint32_t layer, int yOffset) {
  const LayerRegs& l = vdp2.layers[1 + layer];
  const NormalLineState& state = nbgLines[layer];
  LayerLine& out = layerLines[2 + layer];
  const uint8_t* mask = windowMasks[1 + layer];
  if (l.mosaic || (layer < 2 && l.verticalCellScroll))
    ++missingFeatures[2 + layer];

  const uint32_t margin = LineMargin();
  const uint32_t dots = std::min(width, kLineDots) + 2 * margin;
  const uint32_t zoom = state.lineZoomX;
  // Starts `margin` dots left of the picture. Going below zero is harmless, as later masks keep
  // only low bits: -10 dots becomes column 502 of a 512-dot bitmap.
  uint32_t h = l.scrollX + state.lineScrollX - margin * zoom;
  const uint32_t y = (state.verticalPosition + l.scrollY + static_cast<uint32_t>(yOffset)) >> 8;
  const uint8_t* vram = memory.vdp2Ram;
  const LineContext context{l, vram, memory.colorRam, vdp2.colorRamMode, vdp2.specialCodes + 8 * l.specialCodeSet};

  if (l.bitmap) {
    // Wrapping by mask needs bitmap sizes that are powers of two.
    const uint32_t row = (y & (l.bitmapHeight - 1)) * l.bitmapWidth;
    const uint32_t codeBase = BitmapCodeBase(l);
    const uint32_t special = l.colors >= 3 ? 0 : l.bitmapPriority;
    for (uint32_t i = 0; i < dots; ++i, h += zoom) {
      if (Hidden(mask, out, i))
        continue;
      const uint32_t x = h >> 8;
      const uint32_t index = row + (x & (l.bitmapWidth - 1));
      const uint32_t address = (l.mapOffset + DotOffset(l.colors, index)) & kVramMask;
      const uint32_t bank = VramBank(address);
      uint32_t raw = 0, base = 0;
      // Without access the dot still goes through ShadeDot as 0, so it is transparent only if the
      // layer allows transparency.
      if (l.charAccess[bank]) {
        // The delay moves the read by whole 8-byte groups and keeps the place within the group:
        // address 0x105 with a delay of 8 reads 0x10D.
        const uint32_t at = (((address & ~7u) + l.charDelay[bank]) & 0x7FFF8) | (address & 7);
        raw = ReadDot(vram, l.colors, at, x & 1);
        base = codeBase;
      }
      ShadeDot(context, raw, base, special, out.color[i], out.priority[i]);
    }
    return true;
  }

  const uint32_t c = l.charSize;
  const uint32_t cellIndex = 2 * c + l.twoWordNames;
  // Index of the first name in this row of the page: y = 20 gives 2 * 64 = 128 for single cells
  // and 1 * 32 = 32 for 2x2 characters.
  const uint32_t rowKey = (((y >> 3) & 63) >> c) * (64 >> c);
  const uint32_t pageRow = 2 * ((y >> 9) & l.planeTall);
  const uint32_t planeRow = 2 * ((y >> (9 + l.planeTall)) & 1);
  CellCache& cache = cellCaches[2 + layer];
  for (uint32_t i = 0; i < dots; ++i, h += zoom) {
    if (Hidden(mask, out, i))
      continue;
    const uint32_t x = h >> 8;
    const uint32_t planeAddress = l.planeAddress[planeRow + ((x >> (9 + l.planeWide)) & 1)] & kVramMask;
    const uint32_t planeBank = VramBank(planeAddress);
    // Here the delay counts dots. The plane is chosen from the undelayed x, because the delay
    // depends on that plane's bank.
    const uint32_t xd = x + l.charDelay[planeBank];
    const int32_t key = static_cast<int32_t>(rowKey + ((((xd >> 3) & 63)) >> c));
    const bool late = l.nameLate[planeBank];
    if (key != cache.key) {
      cache.key = key;
      cache.half = 255;
      const uint32_t pageOffset = (((xd >> 9) & l.planeWide) | pageRow) << kPageBytesShift[cellIndex];
      const uint32_t address = (planeAddress + pageOffset + static_cast<uint32_t>(key) * (l.twoWordNames ? 4 : 2)) & kVramMask;
      const PatternName fresh = FetchName(l, vram, address);
      // A late bank draws with the name fetched before: while B is fetched, A is still shown. This
      // relies on fetching once per key change.
      cache.current = late ? cache.fetched : fresh;
      cache.fetched = fresh;
    }
    // A late name for a 2x2 character arrives by its right half.
    if (c && late) {
      const uint8_t half = xd >> 3 & 1;
      if (half != cache.half) {
        cache.half = half;
        // The left half keeps the previous character's name and the right half takes its own, so a
        // 2x2 character lags by 8 dots, not 16.
        if (half)
          cache.current = cache.fetched;
      }
    }
    ShadeCellDot(context, cache.current, xd, y, out.color[i], out.priority[i]);
  }
  return true;
}

} // namespace vantor::video
