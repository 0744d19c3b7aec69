/*
 * Turns raw register words into the fields that the drawing code reads. The VDP1 side updates its
 * record one register at a time, while the VDP2 side rebuilds its settings from the whole register
 * file on each decode. Small helpers unpack the bit layouts that several registers share; layer
 * decoders build on them, and the top-level decode runs those decoders first because layer
 * visibility and rotation plane addresses combine fields of different layers. The access-cycle
 * step comes last, and a separate renderer method expands colour RAM into opaque picture colours.
 */
#include "video/regs.h"

#include "video/renderer.h"

namespace vantor::video {

void Vdp1Regs::Write(uint32_t offset, uint16_t value) {
  // The mask drops bit 0 and everything above bit 4, so offset 0x21 reaches the same case as 0x00.
  // Offsets without a case, such as 0x04, leave the record unchanged.
  switch (offset & 0x1E) {
  case 0x00: // TVMR
    vbe = value >> 3 & 1;
    tvmBit2 = value >> 2 & 1;
    tvmRotation = value >> 1 & 1;
    tvm8Bit = value & 1;
    // The three mode bits index all the size tables, so these stay in step with tvm8Bit: a value
    // of 1 gives 8-bit pixels, 1024 by 256 and an erase shift of 9.
    width = kSizesH[value & 7];
    height = kSizesV[value & 7];
    eraseShift = kEraseShifts[value & 7];
    break;
  case 0x02: // FBCR
    fct = value & 1;
    fcm = value >> 1 & 1;
    dil = value >> 2 & 1;
    die = value >> 3 & 1;
    eos = value >> 4 & 1;
    break;
  case 0x06: // EWDR
    eraseColor = value;
    break;
  case 0x08: // EWLR
    // Horizontal erase bounds count in units of 8, vertical ones in single lines. The left field
    // has six bits, so it ends at 504; the right one has seven and reaches 1016. Writing 0x50DF to
    // EWRR gives right 320 and bottom 223.
    eraseLeft = static_cast<uint16_t>((value >> 9 & 0x3F) * 8);
    eraseTop = value & 0x1FF;
    break;
  case 0x0A: // EWRR
    eraseRight = static_cast<uint16_t>((value >> 9 & 0x7F) * 8);
    eraseBottom = value & 0x1FF;
    break;
  default:
    break;
  }
}

namespace {

uint8_t Bit(uint16_t value, int bit) { return value >> bit & 1; }

// Colour-count fields of three bits: values above 16M colours read as 16M.
uint8_t ColorCount(uint32_t bits) { return static_cast<uint8_t>(bits > 4 ? 4 : bits); }

// A zoom step from its integer and fraction registers (3.8 fixed point). A
// step of 0 reads as 1.0: registers still at their reset value of 0 show the
// layer unscaled rather than one source dot across the whole line.
uint32_t Zoom(uint16_t integer, uint16_t fraction) {
  // Only the high byte of the fraction is kept: integer 1 with fraction 0x8000 gives 0x180, a step
  // of 1.5. A fraction below 0x100 with integer 0 therefore also counts as a step of 0.
  const uint32_t step = (integer & 7u) << 8 | fraction >> 8;
  return step ? step : 0x100;
}

// A VRAM table address from its upper (bits 2-0) and lower registers.
uint32_t TableAddress(uint16_t upper, uint16_t lower) {
  // The lower register counts 2-byte units, and its bit 0 is dropped to land on a 4-byte boundary:
  // upper 1 and lower 3 give 0x20004. Masking the upper word lets callers pass it with flag bits
  // still set.
  return (static_cast<uint32_t>(upper & 7) << 17) + (lower / 2u) * 4u;
}

// The map number is first rounded down to a page the plane size allows, then scaled by the page's
// bytes. With 1x1 cells, two-word names and plane size 3, map 7 is masked by 60 to 4 and shifted
// by 14 to 0x10000. The flags must be 0 or 1 and planeSize 0 to 3 to stay inside the tables.
uint32_t PlaneAddress(uint32_t map, uint32_t charSize, uint32_t twoWordNames, uint32_t planeSize) {
  const uint32_t cellIndex = charSize * 2 + twoWordNames;
  return (map & kMapIndexMasks[cellIndex * 4 + planeSize]) << kPageShift[cellIndex];
}

// Each window takes two bits, area below enable, and bit 7 holds the logic. Bits above 7 are
// ignored, so a caller only has to shift its byte down. With N = 2, bits 4 and 5 are left for the
// caller to read.
template <int N>
void DecodeWindowSet(WindowSet<N>& set, uint32_t bits) {
  set.enable[0] = bits >> 1 & 1;
  set.area[0] = bits & 1;
  set.enable[1] = bits >> 3 & 1;
  set.area[1] = bits >> 2 & 1;
  if constexpr (N == 3) {
    set.enable[2] = bits >> 5 & 1;
    set.area[2] = bits >> 4 & 1;
  }
  set.logic = bits >> 7 & 1;
}

using namespace vdp2reg;

// Fields every layer record has, RBG0 (k = 4) included.
void DecodeCommon(LayerRegs& l, uint32_t k, const uint16_t* reg) {
  // Register names are byte offsets while the file is an array of 16-bit words, hence the halving.
  auto r = [reg](uint32_t offset) { return reg[offset / 2]; };
  // The register bit switches transparency off, so it is inverted here; a cleared register leaves
  // code 0 transparent.
  l.transparent = !Bit(r(kBgon), 8 + k);
  l.lineColorInsert = Bit(r(kLnclen), k);
  l.mosaic = Bit(r(kMzctl), k);
  l.colorCalc = Bit(r(kCcctl), k);
  l.shadow = Bit(r(kSdctl), k);
  l.specialPriorityMode = r(kSfprmd) >> (2 * k) & 3;
  l.specialCodeSet = Bit(r(kSfsel), k);
  const uint16_t pncn = k < 4 ? r(kPncn0 + 2 * k) : r(kPncr);
  l.supplementChar = pncn & 0x1F;
  l.supplementPalette = (pncn >> 5 & 7) << 4;
  l.namePriority = Bit(pncn, 9);
  l.charSupplementMode = Bit(pncn, 14);
  // Also inverted: a cleared bit 15 means two-word names.
  l.twoWordNames = !Bit(pncn, 15);
  // The shift belongs to the second branch only. RBG0 uses the low byte of its register as it is;
  // odd-numbered normal layers sit in the high byte of theirs.
  DecodeWindowSet(l.window, k == 4 ? r(kWctlc) : r(k < 2 ? kWctla : kWctlb) >> (8 * (k & 1)));
}

// The common fields and the character size must be set before the plane loop at the end, which
// needs twoWordNames and charSize to compute addresses.
void DecodeNormal(LayerRegs& l, uint32_t k, const uint16_t* reg) {
  auto r = [reg](uint32_t offset) { return reg[offset / 2]; };
  DecodeCommon(l, k, reg);
  const uint16_t chctla = r(kChctla), chctlb = r(kChctlb);
  // The colour field narrows from layer to layer: three bits for NBG0, which need clamping to 4,
  // two for NBG1, so at most 3, and one for NBG2 and NBG3.
  switch (k) {
  case 0:
    l.bitmap = Bit(chctla, 1);
    l.charSize = Bit(chctla, 0);
    l.bitmapSize = chctla >> 2 & 3;
    l.colors = ColorCount(chctla >> 4 & 7);
    break;
  case 1:
    l.bitmap = Bit(chctla, 9);
    l.charSize = Bit(chctla, 8);
    l.bitmapSize = chctla >> 10 & 3;
    l.colors = chctla >> 12 & 3;
    break;
  default:
    l.bitmap = 0;
    l.charSize = Bit(chctlb, k == 2 ? 0 : 4);
    l.bitmapSize = 0;
    l.colors = Bit(chctlb, k == 2 ? 1 : 5);
    break;
  }
  l.bitmapWidth = kBitmapW[l.bitmapSize];
  l.bitmapHeight = kBitmapH[l.bitmapSize];
  l.priority = (k < 2 ? r(kPrina) : r(kPrinb)) >> (8 * (k & 1)) & 7;
  l.planeSize = r(kPlsz) >> (2 * k) & 3;
  l.planeWide = l.planeSize & 1;
  l.planeTall = l.planeSize >> 1;
  if (k < 2) {
    const uint32_t base = kScxin0 + 0x10 * k; // SCXIN, SCXDN, SCYIN, SCYDN, ZMXIN, ZMXDN, ZMYIN, ZMYDN
    // Joins an 11-bit integer and the top 8 fraction bits: 0x0010 with 0x8000 gives 0x1080, a
    // scroll of 16.5 dots.
    l.scrollX = (r(base) & 0x7FFu) << 8 | r(base + 2) >> 8;
    l.scrollY = (r(base + 4) & 0x7FFu) << 8 | r(base + 6) >> 8;
    l.zoomX = Zoom(r(base + 8), r(base + 10));
    l.zoomY = Zoom(r(base + 12), r(base + 14));
    const uint16_t scrctl = r(kScrctl) >> (8 * k);
    l.verticalCellScroll = Bit(scrctl, 0);
    l.lineScrollX = Bit(scrctl, 1);
    l.lineScrollY = Bit(scrctl, 2);
    l.lineZoom = Bit(scrctl, 3);
    l.lineScrollInterval = scrctl >> 4 & 3;
    l.lineScrollTable = TableAddress(r(kLsta0u + 4 * k), r(kLsta0u + 4 * k + 2));
    const uint16_t bmpna = r(kBmpna) >> (8 * k);
    l.bitmapPalette = (bmpna & 7u) << 8;
    l.bitmapPriority = Bit(bmpna, 5);
  } else {
    // These two layers have whole-dot scroll registers; the shift brings them to the same 11.8
    // format. The features they lack get neutral values, with a zoom of 1.0.
    l.scrollX = (r(kScxn2 + 4 * (k - 2)) & 0x7FFu) << 8;
    l.scrollY = (r(kScxn2 + 4 * (k - 2) + 2) & 0x7FFu) << 8;
    l.zoomX = l.zoomY = 0x100;
    l.verticalCellScroll = l.lineScrollX = l.lineScrollY = l.lineZoom = l.lineScrollInterval = 0;
    l.lineScrollTable = 0;
    l.bitmapPalette = 0;
    l.bitmapPriority = 0;
  }
  const uint32_t offsetBits = r(kMpofn) >> (4 * k) & 7;
  l.mapOffset = offsetBits << 17;
  for (uint32_t plane = 0; plane < 4; ++plane) {
    const uint16_t pair = r(kMpabn0 + 4 * k + 2 * (plane >> 1));
    // A map number has nine bits, the layer's three offset bits above six from the plane's byte:
    // offset 2 with byte 5 gives 0x85. Planes 0 and 1 share the first register and 2 and 3 the
    // second, the even plane in the low byte.
    l.maps[plane] = static_cast<uint16_t>(offsetBits << 6 | (pair >> (8 * (plane & 1)) & 0x3F));
    l.planeAddress[plane] = PlaneAddress(l.maps[plane], l.charSize, l.twoWordNames, l.planeSize);
  }
  l.colorRamOffset = (r(kCraofa) >> (4 * k) & 7u) << 8;
}

void DecodeRbg0(LayerRegs& l, const uint16_t* reg) {
  auto r = [reg](uint32_t offset) { return reg[offset / 2]; };
  DecodeCommon(l, 4, reg);
  const uint16_t chctlb = r(kChctlb);
  l.bitmap = Bit(chctlb, 9);
  l.charSize = Bit(chctlb, 8);
  // One bit here, so the width is 512 and only the height varies, 256 or 512.
  l.bitmapSize = Bit(chctlb, 10);
  l.bitmapWidth = kBitmapW[l.bitmapSize];
  l.bitmapHeight = kBitmapH[l.bitmapSize];
  l.colors = ColorCount(chctlb >> 12 & 7);
  l.priority = r(kPrir) & 7;
  l.mapOffset = (r(kMpofr) & 7u) << 17;
  l.colorRamOffset = (r(kCraofb) & 7u) << 8;
  l.bitmapPalette = (r(kBmpnb) & 7u) << 8;
  l.bitmapPriority = Bit(r(kBmpnb), 5);
}

void DecodeRotation(RotationParams& p, uint32_t set, const uint16_t* reg) {
  auto r = [reg](uint32_t offset) { return reg[offset / 2]; };
  const uint32_t shift = 8 * set; // set A from the low halves, B from the high halves
  const uint16_t ktctl = r(kKtctl) >> shift;
  p.coefficientEnable = Bit(ktctl, 0);
  p.coefficientOneWord = Bit(ktctl, 1);
  p.coefficientMode = ktctl >> 2 & 3;
  p.coefficientLineColor = Bit(ktctl, 4);
  p.coefficientOffset = (r(kKtaof) >> shift & 7u) << 26;
  const uint16_t plsz = r(kPlsz);
  // Set A uses bits 11-10 and set B bits 15-14; the plane sizes lie just below at 9-8 and 13-12.
  // The low byte of this register belongs to the normal layers.
  p.overMode = plsz >> (10 + 4 * set) & 3;
  p.overPattern = r(kOvpnra + 2 * set);
  p.planeSize = plsz >> (8 + 4 * set) & 3;
  p.planeWide = p.planeSize & 1;
  p.planeTall = p.planeSize >> 1;
  const uint32_t offsetBits = r(kMpofr) >> (4 * set) & 7;
  p.mapOffset = offsetBits << 17;
  const uint32_t base = set ? kMpabrb : kMpabra;
  for (uint32_t plane = 0; plane < 16; ++plane) {
    const uint16_t pair = r(base + 2 * (plane >> 1));
    // Only map numbers are stored, because their addresses depend on the cell settings of RBG0 and
    // NBG0, which Decode applies later.
    p.maps[plane] = static_cast<uint16_t>(offsetBits << 6 | (pair >> (8 * (plane & 1)) & 0x3F));
  }
}

} // namespace

void Vdp2Regs::Decode(const uint16_t* reg) {
  auto r = [reg](uint32_t offset) { return reg[offset / 2]; };
  const uint16_t tvmd = r(kTvmd);
  display = Bit(tvmd, 15);
  borderMode = Bit(tvmd, 8);
  interlace = tvmd >> 6 & 3;
  verticalRes = tvmd >> 4 & 3;
  horizontalRes = tvmd & 7;

  const uint16_t ramctl = r(kRamctl);
  colorRamMode = ramctl >> 12 & 3;
  coefficientsInColorRam = Bit(ramctl, 15);
  partitionA = Bit(ramctl, 8);
  partitionB = Bit(ramctl, 9);
  // Coefficients count as present when they come from colour RAM or when at least one VRAM bank
  // has role 1.
  coefficientsPresent = coefficientsInColorRam;
  for (int bank = 0; bank < 4; ++bank) {
    bankRole[bank] = ramctl >> (2 * bank) & 3;
    if (bankRole[bank] == 1)
      coefficientsPresent = 1;
  }

  const uint16_t bgon = r(kBgon);
  // Kept in register bit order, with RBG0 at index 4, whereas layers and shown place RBG0 ahead of
  // the normal layers.
  for (int k = 0; k < 6; ++k)
    layerEnable[k] = Bit(bgon, k);
  DecodeRbg0(layers[0], reg);
  for (uint32_t k = 0; k < 4; ++k)
    DecodeNormal(layers[1 + k], k, reg);
  for (uint32_t set = 0; set < 2; ++set)
    DecodeRotation(rotation[set], set, reg);

  parameterTable = TableAddress(r(kRptau), r(kRptau + 2));
  parameterMode = r(kRpmd) & 3;
  DecodeWindowSet(parameterWindow, r(kWctld));
  for (uint32_t w = 0; w < 2; ++w) {
    const uint32_t base = kWpsx0 + 8 * w;
    windows[w].startX = r(base);
    windows[w].startY = r(base + 2);
    windows[w].endX = r(base + 4);
    windows[w].endY = r(base + 6);
    const uint16_t upper = r(kLwta0u + 4 * w);
    windows[w].lineEnable = Bit(upper, 15);
    windows[w].lineTable = TableAddress(upper, r(kLwta0u + 4 * w + 2));
  }

  const uint16_t spctl = r(kSpctl);
  spriteType = spctl & 0xF;
  spriteWindowEnable = Bit(spctl, 4);
  spriteMixed = Bit(spctl, 5);
  const uint16_t ccctl = r(kCcctl);
  spriteColorCalc = Bit(ccctl, 6);
  spriteColorRamOffset = (r(kCraofb) >> 4 & 7u) << 8;
  for (uint32_t i = 0; i < 8; ++i)
    spritePriority[i] = r(kPrisa + 2 * (i >> 1)) >> (8 * (i & 1)) & 7;
  const uint16_t wctlc = r(kWctlc);
  spriteOwnWindowEnable = Bit(wctlc, 13);
  spriteOwnWindowArea = Bit(wctlc, 12);
  // The high byte holds the sprite layer's set. Its bits 5 and 4 are the sprite window's own pair,
  // read separately above because a two-window set has no place for them.
  DecodeWindowSet(spriteWindows, wctlc >> 8);

  const uint16_t lctau = r(kLctau);
  // Not TableAddress: this table may start on any 2-byte boundary, so a lower value of 3 adds 6
  // bytes rather than 4. The back screen table below works the same way.
  lineColorTable = (static_cast<uint32_t>(lctau & 7) << 17) + r(kLctau + 2) * 2u;
  lineColorPerLine = Bit(lctau, 15);
  lineColorCalc = Bit(ccctl, 5);
  const uint16_t bktau = r(kBktau);
  backTable = (static_cast<uint32_t>(bktau & 7) << 17) + r(kBktau + 2) * 2u;
  backPerLine = Bit(bktau, 15);
  unused = 0;
  backShadow = Bit(r(kSdctl), 5);

  // Sprite, RBG0, NBG0-NBG3, back screen.
  static constexpr int kOffsetBits[7] = {6, 4, 0, 1, 2, 3, 5};
  const uint16_t clofen = r(kClofen), clofsl = r(kClofsl);
  for (int i = 0; i < 7; ++i) {
    offsetEnable[i] = Bit(clofen, kOffsetBits[i]);
    offsetSelectB[i] = Bit(clofsl, kOffsetBits[i]);
  }
  // Must be cleared first, since the loop only ORs into them. The offsets stay raw 9-bit values
  // without sign extension.
  offsetAUsed = offsetBUsed = 0;
  for (uint32_t c = 0; c < 3; ++c) {
    offsetA[c] = r(kCoar + 2 * c) & 0x1FF;
    offsetB[c] = r(kCobr + 2 * c) & 0x1FF;
    offsetAUsed |= offsetA[c] != 0;
    offsetBUsed |= offsetB[c] != 0;
  }
  const uint16_t sfcode = r(kSfcode);
  for (int i = 0; i < 16; ++i)
    specialCodes[i] = Bit(sfcode, i);
  const uint16_t mzctl = r(kMzctl);
  // The field stores the size minus one, so 0 means one dot and 15 means sixteen.
  mosaicWidth = (mzctl >> 8 & 0xFu) + 1;
  mosaicHeight = (mzctl >> 12 & 0xFu) + 1;
  verticalCellTable = TableAddress(r(kVcstau), r(kVcstau + 2));

  // Which layers draw: 16M-colour NBG0 and 2,048/32,768-colour NBG1 take the
  // VRAM cycles of the layers they hide.
  const uint8_t n0Colors = layers[1].colors, n1Colors = layers[2].colors;
  shown[0] = 1;
  // With both rotation bits set, only the sprite, RBG0 and NBG0 slots stay on, whatever the other
  // enable bits say.
  if (layerEnable[4] && layerEnable[5]) {
    shown[1] = shown[2] = 1;
    shown[3] = shown[4] = shown[5] = 0;
  } else {
    shown[1] = layerEnable[4];
    // Bit 5 alone also turns this slot on, even when NBG0's own bit is clear.
    shown[2] = layerEnable[0] || layerEnable[5];
    shown[3] = layerEnable[1] && n0Colors != 4;
    shown[4] = layerEnable[2] && n0Colors < 2;
    // Testing bit 1 catches both 2 and 3, the two NBG1 colour counts that hide this layer. NBG2
    // above already goes at an NBG0 count of 2, while this layer goes only at 4.
    shown[5] = layerEnable[3] && n0Colors != 4 && (n1Colors & 2) == 0;
  }

  const LayerRegs& rbg0 = layers[0];
  const LayerRegs& nbg0 = layers[1];
  for (uint32_t set = 0; set < 2; ++set) {
    const RotationParams& p = rotation[set];
    for (uint32_t plane = 0; plane < 16; ++plane) {
      // Even rows use RBG0's cell settings and odd rows NBG0's, over the same maps and plane size
      // of the set.
      rotationPlanes[2 * set][plane] = PlaneAddress(p.maps[plane], rbg0.charSize, rbg0.twoWordNames, p.planeSize);
      rotationPlanes[2 * set + 1][plane] = PlaneAddress(p.maps[plane], nbg0.charSize, nbg0.twoWordNames, p.planeSize);
    }
  }

  // Runs last, once the fields above hold their new values.
  AccessCycle(reg);
}

// The caller provides room for 2,048 entries. In colour RAM modes other than 1 the index wraps at
// 1,024, so the second half repeats the first. The top byte, which carries the colour's MSB, is
// replaced by full alpha.
void Renderer::Colors(uint32_t* out) const {
  const uint32_t mode = vdp2.colorRamMode;
  for (uint32_t i = 0; i < 2048; ++i)
    out[i] = (PaletteColor(memory.colorRam, mode, i) & 0x00FFFFFF) | 0xFF000000;
}

} // namespace vantor::video
