#include "video/renderer.h"

#include <cstdio>

#include "machine/state.h"

namespace vantor::video {

namespace {

void ResetVdp1(Vdp1Regs& vdp1) {
  vdp1 = {};
  vdp1.width = 512;
  vdp1.height = 256;
  vdp1.eraseShift = 9;
}

} // namespace

Renderer::Renderer(const Memory& videoMemory) : memory(videoMemory) { ResetVdp1(vdp1); }

void Renderer::Reset(bool) {
  commands.clear();
  previousCommands.clear();
  for (uint16_t& r : registers)
    r = 0;
  const uint8_t field = vdp2.field;
  vdp2 = {};
  vdp2.field = field;
  vdp2.Decode(registers);
  ResetVdp1(vdp1);
  systemClip[0] = 512;
  systemClip[1] = 256;
  userClip[0] = userClip[1] = 0;
  userClip[2] = 512;
  userClip[3] = 256;
  local[0] = local[1] = 0;
  displayedFramebuffer = 1;
}

void Renderer::WriteVdp1Reg(uint32_t offset, uint16_t value) { vdp1.Write(offset, value); }

void Renderer::WriteVdp2Reg(uint32_t offset, uint16_t value) {
  registers[(offset / 2) & 0xFF] = value;
  vdp2.Decode(registers);
}

void Renderer::SetField(bool field) { vdp2.field = field; }

void Renderer::SetResolution(uint32_t newWidth, uint32_t newHeight, bool isExclusive) {
  width = newWidth;
  height = newHeight;
  exclusive = isExclusive;
}

void Renderer::LatchDisplayMode() {
  vdp2.shownDisplay = vdp2.display;
  vdp2.shownBorderMode = vdp2.borderMode;
}

void Renderer::RenderLine(uint32_t line) {
  if (!gpu)
    return;
  LayersPrepareLine(line);
  GpuLine(line);
  LayersFinishLine();
}

void Renderer::BeginFrame() {
  if (gpu)
    LayersBeginFrame();
}

void Renderer::EndFrame() {
  if (!active)
    return;
  ++frames;
  if (gpu)
    GpuEndFrame();
}

void Renderer::BeginDrawing() {
  commands.clear();
  drawing = 1;
  if (gpu)
    Vdp1BeginDraw();
}

void Renderer::DrawCommand(uint32_t address) {
  Command& command = commands.emplace_back();
  command.address = address;
  for (uint32_t i = 0; i < 16; ++i)
    command.words[i] = Load16(memory.vdp1Ram + ((address + 2 * i) & 0x7FFFE));
  if (gpu)
    Vdp1Command(command);
}

void Renderer::EndDrawing() {
  commands.swap(previousCommands);
  drawing = 0;
  ++draws;
  if (gpu)
    Vdp1EndDraw();
}

void Renderer::EraseFramebuffer(uint64_t) {
  if (gpu)
    Vdp1Erase();
}

void Renderer::SwapFramebuffer() {
  vdp1.latchedEraseColor = vdp1.eraseColor;
  vdp1.latchedEraseLeft = vdp1.eraseLeft;
  vdp1.latchedEraseTop = vdp1.eraseTop;
  vdp1.latchedEraseRight = vdp1.eraseRight;
  vdp1.latchedEraseBottom = vdp1.eraseBottom;
  if (gpu)
    Vdp1Swap();
  displayedFramebuffer ^= 1;
}

void Renderer::Serialize(Archive& archive) {
  archive.Tag(kTagVideo);
  archive.Bytes(registers, sizeof registers);
  archive.Value(displayedFramebuffer);
  if (!archive.writing) {
    vdp2.Decode(registers);
    // The GPU's sprite framebuffers start blank after a load.
    frame.events.clear();
    frame.quads.clear();
    frame.snapshots.clear();
    frame.reset = 1;
    drawStart = 0;
  }
}

void Renderer::SetMode(Mode mode, PresentCallback present, Reference*) {
  active = mode != kOff;
  gpu = mode == kGpu;
  presentCallback = std::move(present);
  if (active)
    picture.assign(704 * 512, 0xFF000000u);
}

void Renderer::Report() const {
  if (!active)
    return;
  std::fprintf(stderr, "video: %llu frames, the VDP1 drew %llu times\n", static_cast<unsigned long long>(frames),
               static_cast<unsigned long long>(draws));
  if (gpu && gpuUnsupportedCommands)
    std::fprintf(stderr,
                 "video: %llu VDP1 commands in a drawing mode not done on the GPU (shadow, half transparency, MSB on)\n",
                 static_cast<unsigned long long>(gpuUnsupportedCommands));
}

} // namespace vantor::video
