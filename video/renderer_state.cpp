// The renderer's save-state section: the register file and both decoded
// register records as they lie in memory, the VDP1 clip and local
// coordinates, the display geometry and the line state the layers carry from
// line to line. It holds no pictures, framebuffers or VRAM; those are the
// machine's memories.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "machine/state.h"
#include "video/renderer.h"

namespace vantor::video {

namespace {

// A loaded section may come from a damaged file, and the decoded records
// are taken as stored. Every field that selects a table entry, sets a shift
// or sizes a buffer goes back into the range its decoder gives it, so such a
// state can draw a wrong picture but never reach outside a table or buffer.
// Values the decoders produce pass unchanged.
void KeepInRange(Renderer& r) {
  Vdp1Regs& v1 = r.vdp1;
  v1.width = std::clamp<uint32_t>(v1.width, 512, 1024);
  v1.height = std::clamp<uint32_t>(v1.height, 256, 512);
  v1.eraseShift = std::clamp<uint32_t>(v1.eraseShift, 8, 9);

  Vdp2Regs& v2 = r.vdp2;
  for (LayerRegs& l : v2.layers) {
    l.colors = std::min<uint8_t>(l.colors, 4);
    l.charSize &= 1;
    l.twoWordNames &= 1;
    l.charSupplementMode &= 1;
    l.planeWide &= 1;
    l.planeTall &= 1;
    l.bitmapSize &= 3;
    l.bitmapWidth = kBitmapW[l.bitmapSize];
    l.bitmapHeight = kBitmapH[l.bitmapSize];
    l.lineScrollInterval &= 3;
    l.specialCodeSet &= 1;
  }
  for (RotationParams& p : v2.rotation) {
    p.planeWide &= 1;
    p.planeTall &= 1;
  }
  v2.spriteType &= 15;
  v2.colorRamMode &= 3;

  // The command words give 13-bit local coordinates; more would overflow
  // the corner sums.
  for (int32_t& offset : r.local)
    offset = SignExtend13(static_cast<uint32_t>(offset));
  r.displayedFramebuffer &= 1;
  r.width = std::clamp<uint32_t>(r.width, 1, Renderer::kLargestWidth);
  r.height = std::clamp<uint32_t>(r.height, 1, Renderer::kLargestHeight);
}

} // namespace

void Renderer::Serialize(Archive& archive) {
  archive.Tag(kTagVideo);
  archive.Bytes(registers, sizeof registers);
  archive.Bytes(&vdp1, sizeof vdp1);
  archive.Bytes(&vdp2, sizeof vdp2);
  archive.Packed<20>([&](auto field, auto) {
    for (uint16_t& c : systemClip)
      field(c);
    for (uint16_t& c : userClip)
      field(c);
    for (int32_t& c : local)
      field(c);
  });
  archive.Bytes(&displayedFramebuffer, sizeof displayedFramebuffer);
  archive.Bytes(&width, sizeof width);
  archive.Bytes(&height, sizeof height);
  archive.Bytes(&exclusive, sizeof exclusive);
  archive.Bytes(&backColor, sizeof backColor);
  archive.Packed<64>([&](auto field, auto) {
    for (NormalLineState& s : nbgLines) {
      field(s.lineScrollX);
      field(s.verticalPosition);
      field(s.lineZoomX);
      field(s.lineScrollAddress);
    }
  });
  for (Rotation& r : rotations) {
    archive.Packed<12>([&](auto field, auto) {
      field(r.xStart);
      field(r.yStart);
      field(r.ka);
    });
  }
  if (archive.writing)
    return;

  // The decoded records come from the stream: the register file is not
  // decoded again, so what only a write sets (the reload requests, the
  // latched display bits, the field) survives the load.
  KeepInRange(*this);
  commands.clear();
  drawing = 0;
  GpuResetFrame();
  if (active) {
    const size_t pixels = static_cast<size_t>(width) * height;
    if (picture.size() < pixels)
      picture.resize(pixels, 0xFF000000u);
  }
}

} // namespace vantor::video
