// The rotation background RBG0: once per line the parameter tables of sets A
// and B are read from VRAM, their accumulators advanced and the plane
// coordinates of every dot worked out (with per-dot coefficients when
// enabled); the layer line is then drawn from those coordinates. A line that
// is a straight path through the plane can go to the GPU as a floor line.

#include <algorithm>

#include "video/renderer.h"

namespace vantor::video {

namespace {

constexpr uint32_t kTableBytes = 128;

// Bits hi..lo of a word as a signed number.
inline int32_t Signed(uint32_t word, uint32_t hi, uint32_t lo) {
  // The left shift drops the bits above hi and brings the field's sign to bit 31; the arithmetic
  // right shift copies it down. For hi 18 and lo 6 both shifts are 19, and 0x40000 gives -4096.
  const uint32_t bits = hi - lo + 1;
  return static_cast<int32_t>((word >> lo) << (32 - bits)) >> (32 - bits);
}

// The rotation sums are 32-bit and wrap on table values out of range;
// every sum goes through unsigned arithmetic so that they wrap the same
// way on every compiler (in-range values come out as plain sums).
inline int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
inline int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Times(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// A product of two values with 10 fraction bits (the operands' widths keep
// it inside 64 bits).
inline int32_t Mul10(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 10); }
// A 10-fraction value scaled by kx or ky (16 fraction bits).
inline int32_t Mul16(int64_t k, int64_t a) { return static_cast<int32_t>((k * a) >> 16); }

// Colour RAM word at a byte address as the processor wrote it: in the 32-bit
// modes high halves lie in the first 2 KiB and low halves in the second.
inline uint16_t ColorRamWord(const uint8_t* colorRam, uint32_t mode, uint32_t address) {
  address &= 0xFFE;
  // Byte addresses 4 and 6, the halves of one 32-bit entry, become 2 and 0x802.
  if (mode >= 2)
    address = ((address >> 1) & 0x7FE) | ((address << 10) & 0x800);
  return Load16(colorRam + address);
}

} // namespace

// Coordinates, steps and matrix terms lose six low bits and keep 10 fraction bits, so 1.0 is 1024;
// px to cz are whole dots, and kx and ky have 16 fraction bits. RotationParameters depends on
// these scales. t must have 96 readable bytes.
void RotationParamTable::ReadFrom(const uint8_t* t) {
  auto word = [&](uint32_t offset) { return Load32(t + offset); };
  auto half = [&](uint32_t offset) { return static_cast<uint32_t>(Load16(t + offset)); };
  xst = Signed(word(0), 28, 6);
  yst = Signed(word(4), 28, 6);
  zst = Signed(word(8), 28, 6);
  deltaXst = Signed(word(12), 18, 6);
  deltaYst = Signed(word(16), 18, 6);
  deltaX = Signed(word(20), 18, 6);
  deltaY = Signed(word(24), 18, 6);
  int32_t* matrix[6] = {&a, &b, &c, &d, &e, &f};
  for (uint32_t i = 0; i < 6; ++i)
    *matrix[i] = Signed(word(28 + 4 * i), 19, 6);
  px = Signed(half(52), 13, 0);
  py = Signed(half(54), 13, 0);
  pz = Signed(half(56), 13, 0);
  cx = Signed(half(60), 13, 0);
  cy = Signed(half(62), 13, 0);
  cz = Signed(half(64), 13, 0);
  mx = Signed(word(68), 29, 6);
  my = Signed(word(72), 29, 6);
  kx = Signed(word(76), 23, 0);
  ky = Signed(word(80), 23, 0);
  kast = word(84) >> 6;
  deltaKast = Signed(word(88), 25, 6);
  deltaKax = Signed(word(92), 25, 6);
}

// Above 352 dots the plane is sampled at half width: 640 gives 320, and RotationLine writes each
// dot twice.
uint32_t Renderer::RotationWidth() const { return width > 352 ? width / 2 : width; }

// Must run before RotationParameters, which tests the copies made here. A request left set in the
// registers is copied again on the next line, so it waits until a line is computed.
void Renderer::LayersBeforeLine() {
  for (uint32_t s = 0; s < 2; ++s) {
    RotationParams& p = vdp2.rotation[s];
    Rotation& r = rotations[s];
    r.reloadX = p.reloadX;
    r.reloadY = p.reloadY;
    r.reloadKA = p.reloadKA;
  }
  // The requests are taken only by a line that computes the parameters.
  if (vdp2.shownDisplay && (vdp2.layerEnable[4] || vdp2.layerEnable[5]))
    for (RotationParams& p : vdp2.rotation)
      p.reloadX = p.reloadY = p.reloadKA = 0;
}

// ka has 10 fraction bits below the entry number. False means the VRAM bank is closed to
// coefficient reads; value and transparent then stay as they were, and RotationParameters, which
// ignores the result, goes on with the previous coefficient.
bool Renderer::Coefficient(const RotationParams& set, uint32_t ka, bool anyBank, int& value,
                           bool& transparent) const {
  const uint32_t entry = ka >> 10;
  const bool xpMode = set.coefficientMode == 3;
  uint32_t raw = 0;
  if (set.coefficientOneWord) {
    const uint32_t address = 2 * entry;
    if (vdp2.coefficientsInColorRam) {
      raw = ColorRamWord(memory.colorRam, vdp2.colorRamMode, 0x800 + address);
    } else {
      const uint32_t at = address & 0x7FFFE;
      if (!anyBank && !vdp2.coefficientBank[VramBank(at)])
        return false;
      raw = Load16(memory.vdp2Ram + at);
    }
    transparent = raw >> 15 & 1;
    // Fills in the low bits that a two-word entry has: outside mode 3, 0x0400 gives 1024 * 64 =
    // 65536, a scale of 1.0, like 0x010000 in two words.
    value = Signed(raw, 14, 0) * (1 << (xpMode ? 14 : 6));
    return true;
  }
  const uint32_t address = (4 * entry) & 0x7FFFC;
  if (vdp2.coefficientsInColorRam) {
    raw = static_cast<uint32_t>(ColorRamWord(memory.colorRam, vdp2.colorRamMode, 0x800 + address)) << 16 |
          ColorRamWord(memory.colorRam, vdp2.colorRamMode, 0x800 + address + 2);
  } else {
    if (!anyBank && !vdp2.coefficientBank[VramBank(address)])
      return false;
    raw = Load32(memory.vdp2Ram + address);
  }
  transparent = raw >> 31;
  value = xpMode ? static_cast<int32_t>(raw << 8) : Signed(raw, 23, 0);
  return true;
}

void Renderer::RotationParameters(uint32_t line) {
  const uint32_t rotationWidth = RotationWidth();
  const uint32_t margin = LineMargin() >> (width > 352 ? 1 : 0);
  const uint32_t dots = std::min(rotationWidth + 2 * margin, kLineDots);
  const bool anyBank = !vdp2.coefficientsPresent;
  for (uint32_t s = 0; s < 2; ++s) {
    const RotationParams& set = vdp2.rotation[s];
    Rotation& r = rotations[s];
    uint8_t bytes[kTableBytes];
    // Clearing bit 7 keeps set B's table 128 bytes after A's: 0x12380 gives 0x12300 for A and
    // 0x12380 for B.
    const uint32_t table = (vdp2.parameterTable & ~0x83u) + kTableBytes * s;
    // Copied byte by byte, as a table may wrap at the end of VRAM.
    for (uint32_t i = 0; i < kTableBytes; ++i)
      bytes[i] = memory.vdp2Ram[(table + i) & kVramMask];
    RotationParamTable t;
    t.ReadFrom(bytes);

    const int32_t kaStart = static_cast<int32_t>(t.kast + set.coefficientOffset);
    r.xStart = line == 0 || r.reloadX ? t.xst : Add(r.xStart, t.deltaXst);
    r.yStart = line == 0 || r.reloadY ? t.yst : Add(r.yStart, t.deltaYst);
    r.ka = line == 0 || r.reloadKA ? kaStart : Add(r.ka, t.deltaKast);
    r.reloadX = r.reloadY = r.reloadKA = 0;

    const int64_t xs = int64_t{r.xStart} - t.px * 1024, ys = int64_t{r.yStart} - t.py * 1024;
    const int64_t zs = int64_t{t.zst} - t.pz * 1024;
    const int32_t xsp = Add(Add(Mul10(t.a, xs), Mul10(t.b, ys)), Mul10(t.c, zs));
    const int32_t ysp = Add(Add(Mul10(t.d, xs), Mul10(t.e, ys)), Mul10(t.f, zs));
    const int64_t ox = t.px - t.cx, oy = t.py - t.cy, oz = t.pz - t.cz;
    // Matrix terms times whole dots already have 10 fraction bits, so only cx is scaled.
    // Coefficient mode 3 replaces this value.
    int32_t xp = static_cast<int32_t>(t.a * ox + t.b * oy + t.c * oz + t.cx * 1024 + t.mx);
    const int32_t yp = static_cast<int32_t>(t.d * ox + t.e * oy + t.f * oz + t.cy * 1024 + t.my);
    const int32_t dx = Add(Mul10(t.a, t.deltaX), Mul10(t.b, t.deltaY));
    const int32_t dy = Add(Mul10(t.d, t.deltaX), Mul10(t.e, t.deltaY));

    // The line's first coefficient: with no coefficient table configured it
    // stands for the whole line.
    int value = 0;
    bool coefficientTransparent = true;
    uint32_t ka = static_cast<uint32_t>(r.ka);
    Coefficient(set, ka, anyBank, value, coefficientTransparent);
    int32_t kx = t.kx, ky = t.ky;
    auto apply = [&](int32_t v, int32_t& kxOut, int32_t& kyOut, int32_t& xpOut) {
      switch (set.coefficientMode) {
      case 0: kxOut = kyOut = v; break;
      case 1: kxOut = v; break;
      case 2: kyOut = v; break;
      default: xpOut = Times(v, 4); break;
      }
    };
    const bool perDot = vdp2.coefficientsPresent && set.coefficientEnable;
    if (set.coefficientEnable && !vdp2.coefficientsPresent)
      apply(value, kx, ky, xp);

    const int64_t last = static_cast<int64_t>(rotationWidth) - 1;
    r.firstX = Add(Mul16(kx, xsp), xp) / 1024.0;
    r.firstY = Add(Mul16(ky, ysp), yp) / 1024.0;
    r.lastX = Add(Mul16(kx, xsp + last * dx), xp) / 1024.0;
    r.lastY = Add(Mul16(ky, ysp + last * dy), yp) / 1024.0;
    // With per-dot coefficients the end points above rest on the table's kx and ky and don't
    // describe the line, so FloorLine refuses it.
    r.fixedScale = !perDot;

    const uint8_t lineTransparent = set.coefficientEnable && coefficientTransparent;
    const int32_t before = static_cast<int32_t>(margin);
    // Starts margin dots left of the picture, making index margin its first dot.
    int32_t x = Sub(xsp, Times(before, dx)), y = Sub(ysp, Times(before, dy));
    for (uint32_t j = 0; j < dots; ++j, x = Add(x, dx), y = Add(y, dy)) {
      int32_t dotKx = kx, dotKy = ky, dotXp = xp;
      uint8_t dotTransparent = lineTransparent;
      if (perDot) {
        apply(value, dotKx, dotKy, dotXp);
        dotTransparent = coefficientTransparent;
      }
      // The arithmetic shift rounds down, so -1 becomes dot -1 and not 0, and the outside tests
      // catch it.
      r.planeX[j] = Add(dotXp, Mul16(dotKx, x)) >> 10;
      r.planeY[j] = Add(yp, Mul16(dotKy, y)) >> 10;
      r.transparent[j] = dotTransparent;
      // Only picture dots advance the coefficient. With width 320 and margin 54, indices 0 to 54
      // use the first one, 55 the second, and the right margin repeats the one read after the last
      // picture dot.
      if (perDot && j >= margin && j < margin + rotationWidth) {
        ka += static_cast<uint32_t>(t.deltaKax);
        Coefficient(set, ka, anyBank, value, coefficientTransparent);
      }
    }
  }
}

// Works the line out on the CPU; mosaic and line colour insertion are only counted. Needs the
// line's window masks.
int Renderer::RotationLine() {
  const LayerRegs& l = vdp2.layers[0];
  LayerLine& out = layerLines[1];
  if (l.mosaic || l.lineColorInsert)
    ++missingFeatures[1];
  const bool highRes = width > 352;
  const uint32_t margin = LineMargin() >> (highRes ? 1 : 0);
  const uint32_t dots = std::min(RotationWidth() + 2 * margin, kLineDots >> (highRes ? 1 : 0));
  const uint32_t lineDots = std::min(width + 2 * LineMargin(), kLineDots);
  const uint8_t* vram = memory.vdp2Ram;
  const LineContext context{l, vram, memory.colorRam, vdp2.colorRamMode, vdp2.specialCodes + 8 * l.specialCodeSet};
  const uint8_t* mask = windowMasks[0];
  const uint8_t* parameterMask = windowMasks[5];
  const uint32_t cellIndex = 2 * l.charSize + l.twoWordNames;

  for (uint32_t j = 0; j < dots; ++j) {
    const uint32_t d = highRes ? 2 * j : j;
    const uint32_t pair = highRes ? 2 : 1;
    // Set B by the mode: always, where A's coefficient is transparent, or
    // inside the rotation parameter window.
    uint32_t s = 0;
    switch (vdp2.parameterMode) {
    case 1: s = 1; break;
    case 2: s = vdp2.rotation[0].coefficientEnable && rotations[0].transparent[j] ? 1 : 0; break;
    case 3: s = parameterMask[std::min(d, lineDots - 1)] ? 1 : 0; break;
    default: break;
    }
    const RotationParams& set = vdp2.rotation[s];
    const Rotation& r = rotations[s];
    uint32_t color = 0;
    uint8_t priority = 0;
    // In high resolution a dot is skipped only when both halves are masked; the last loop blanks a
    // single masked half.
    bool hidden = (set.coefficientEnable && r.transparent[j]) || (mask[d] && (pair == 1 || mask[d + 1]));
    const int32_t px = r.planeX[j], py = r.planeY[j];
    if (hidden) {
    } else if (l.bitmap) {
      const int32_t w = set.overMode == 3 ? 512 : static_cast<int32_t>(l.bitmapWidth);
      const int32_t h = set.overMode == 3 ? 512 : static_cast<int32_t>(l.bitmapHeight);
      const bool outside = px < 0 || py < 0 || px >= w || py >= h;
      // Mode 0 repeats the bitmap; the others leave outside dots at colour and priority 0.
      if (set.overMode == 0 || !outside) {
        const uint32_t x = static_cast<uint32_t>(px) & (l.bitmapWidth - 1);
        const uint32_t y = static_cast<uint32_t>(py) & (l.bitmapHeight - 1);
        const uint32_t address = (set.mapOffset + DotOffset(l.colors, y * l.bitmapWidth + x)) & kVramMask;
        uint32_t raw = 0, base = 0;
        if (l.charAccess[VramBank(address)]) {
          raw = ReadDot(vram, l.colors, address, x & 1);
          base = BitmapCodeBase(l);
        }
        ShadeDot(context, raw, base, l.colors >= 3 ? 0 : l.bitmapPriority, color, priority);
      }
    } else {
      const int32_t mapW = 4 * (512 << set.planeWide), mapH = 4 * (512 << set.planeTall);
      const bool outside512 = px < 0 || py < 0 || px >= 512 || py >= 512;
      const bool outside = px < 0 || py < 0 || px >= mapW || py >= mapH;
      if (!(set.overMode == 3 && outside512) && !(set.overMode == 2 && outside)) {
        const uint32_t x = static_cast<uint32_t>(px) & (mapW - 1), y = static_cast<uint32_t>(py) & (mapH - 1);
        // One cache per set, as neighbouring dots may alternate between A and B.
        CellCache& cache = cellCaches[s];
        if (set.overMode == 1 && outside) {
          // Every dot outside the map shows the over pattern name.
          if (cache.key != -2) {
            // No masked VRAM address equals -2, so coming back into the map fetches a name again.
            cache.key = -2;
            cache.current = DecodeName(l, set.overPattern, true);
          }
        } else {
          // With planes of 512 dots, x 1536 and y 512 give 4 * 1 + 3 = 7, the last plane of the
          // second row.
          const uint32_t plane = 4 * ((y >> (9 + set.planeTall)) & 3) + ((x >> (9 + set.planeWide)) & 3);
          const uint32_t planeAddress = vdp2.rotationPlanes[2 * s][plane];
          const uint32_t pageOffset = (((x >> 9) & set.planeWide) | (2 * ((y >> 9) & set.planeTall)))
                                      << kPageBytesShift[cellIndex];
          // Character number within the page: x 20, y 9 gives 64 + 2 = 66 for one-cell characters
          // and 1 for 2 by 2 cells.
          const uint32_t key = (((y >> 3) & 63) >> l.charSize) * (64 >> l.charSize) + (((x >> 3) & 63) >> l.charSize);
          const uint32_t address = (planeAddress + pageOffset + key * (l.twoWordNames ? 4 : 2)) & kVramMask;
          // Rotated dots jump between pages, so the name's address is the key.
          if (cache.key != static_cast<int32_t>(address)) {
            cache.key = static_cast<int32_t>(address);
            cache.current = FetchName(l, vram, address);
          }
        }
        ShadeCellDot(context, cache.current, x, y, color, priority);
      }
    }
    for (uint32_t k = d; k < d + pair; ++k) {
      const bool shown = !hidden && !mask[k];
      out.color[k] = shown ? color : 0;
      out.priority[k] = shown ? priority : 0;
    }
  }
  return 1;
}

// Returns 0 with out untouched when the line needs more than set A's straight path; otherwise
// fills eight floats and returns 1.
int Renderer::FloorLine(float* out) {
  const LayerRegs& l = vdp2.layers[0];
  const RotationParams& a = vdp2.rotation[0];
  const Rotation& r = rotations[0];
  // With both windows off, WindowLine leaves the mask at zero and mode 3 picks set A for every
  // dot.
  const bool onlySetA =
      vdp2.parameterMode == 0 ||
      (vdp2.parameterMode == 3 && !vdp2.parameterWindow.enable[0] && !vdp2.parameterWindow.enable[1]);
  const bool windowed = l.window.enable[0] || l.window.enable[1] || l.window.enable[2];
  if (!onlySetA || !r.fixedScale || vdp2.layerEnable[5] || l.bitmap || l.mosaic || l.lineColorInsert || windowed ||
      l.colors > 1 || l.specialPriorityMode == 2 || a.overMode == 1)
    return 0;
  const uint32_t rotationWidth = RotationWidth();
  const uint32_t margin = LineMargin() >> (width > 352 ? 1 : 0);
  // The picture spans rotationWidth - 1 steps, so a margin of 54 beside 320 dots adds 54 / 319 of
  // the span at each end.
  const double spread = rotationWidth > 1 ? static_cast<double>(margin) / (rotationWidth - 1) : 0.0;
  const double ex = (r.lastX - r.firstX) * spread, ey = (r.lastY - r.firstY) * spread;
  out[0] = static_cast<float>(r.firstX - ex);
  out[1] = static_cast<float>(r.firstY - ey);
  out[2] = static_cast<float>(r.lastX + ex);
  out[3] = static_cast<float>(r.lastY + ey);
  // Without per-dot coefficients all dots share one transparency, so the first picture dot speaks
  // for the line.
  out[4] = a.coefficientEnable && r.transparent[std::min(margin, kLineDots - 1)] ? 0.0f : 1.0f;
  out[5] = out[6] = out[7] = 0.0f;
  return 1;
}

} // namespace vantor::video

namespace vantor::video {

// What the composition shader needs of RBG0 to sample floor lines itself.
void Renderer::FloorSettings(Frame& out) const {
  const LayerRegs& l = vdp2.layers[0];
  const RotationParams& a = vdp2.rotation[0];
  out.floorFourCell = l.charSize != 0;
  out.floorTwoWord = l.twoWordNames;
  out.floorExtended = l.charSupplementMode;
  out.floorWide = l.colors == 1;
  out.floorTransparent = l.transparent;
  out.floorSpecialMode = l.specialPriorityMode == 1;
  out.floorSpecial = l.namePriority;
  out.floorOver = a.overMode == 0 ? 0 : a.overMode == 3 ? 2 : 1;
  out.floorPlaneWide = static_cast<uint8_t>(a.planeWide);
  out.floorPlaneTall = static_cast<uint8_t>(a.planeTall);
  out.floorPriority = l.priority;
  uint8_t access = 0;
  // Name access goes to bits 0 to 3, character access to bits 4 to 7: names in bank 1 and
  // characters in bank 2 give 0x42.
  for (uint32_t bank = 0; bank < 4; ++bank)
    access |= static_cast<uint8_t>((l.nameAccess[bank] ? 1 : 0) << bank | (l.charAccess[bank] ? 1 : 0) << (4 + bank));
  out.floorAccess = access;
  out.floorColorOffset = l.colorRamOffset;
  out.floorSupplementChar = l.supplementChar;
  out.floorSupplementPalette = l.supplementPalette;
  std::copy(vdp2.rotationPlanes[0], vdp2.rotationPlanes[0] + 16, out.floorPlanes);
}

} // namespace vantor::video
