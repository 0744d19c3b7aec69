// The renderer's cycle as the machine drives it: resets and register writes,
// the VDP1 draws with their command lists, the framebuffer swap, and the
// frame of display lines that ends by handing the picture to the front end.

#include "video/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vantor::video {

namespace {

// ORing this in fills the top byte of a 32-bit pixel and leaves the colour in the low 24 bits
// alone.
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kPicturePixels = Renderer::kLargestWidth * Renderer::kLargestHeight;

// Zeroing alone would leave the framebuffer size at 0, so the nonzero defaults go back in
// afterwards. They lie within the ranges a state load clamps these fields to.
void ResetVdp1(Vdp1Regs& vdp1) {
  vdp1 = {};
  vdp1.width = 512;
  vdp1.height = 256;
  vdp1.eraseShift = 9;
}

void ResetVdp2(Vdp2Regs& vdp2) {
  // The field comes from SetField and not from a register write, so decoding a cleared register
  // file could not bring it back.
  const uint8_t field = vdp2.field;
  vdp2 = {};
  vdp2.field = field;
}

// Command words by position in the table entry.
enum : uint32_t { kCtrl = 0, kPmod = 2, kColr = 3, kSrca = 4, kSize = 5, kXa = 6, kYa = 7, kXc = 10, kYc = 11 };

uint32_t CommandType(const Command& c) { return c.words[kCtrl] & 0xF; }
// The width field counts units of 8 texels and the height single rows: a size word of 0x0820 gives
// 8 * 8 = 64 by 32.
uint32_t TextureWidth(const Command& c) { return (c.words[kSize] >> 8 & 0x3F) * 8; }
uint32_t TextureHeight(const Command& c) { return c.words[kSize] & 0xFF; }
// A coordinate word as the VDP1 reads it: a signed 13-bit number.
int32_t Coordinate13(uint16_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) << 19) >> 19; }

// One line on the draw just finished, for following a game's VDP1 use.
void PrintDrawInfo(const Renderer& r) {
  uint64_t texels = 0, maxWidth = 0, maxHeight = 0;
  // The start values lie outside the 13-bit range of -4096 to 4095, so the first point replaces
  // them. A draw without points prints them as they are.
  int32_t minX = 9999, maxX = -9999, minY = 9999, maxY = -9999;
  for (const Command& c : r.commands) {
    const uint32_t type = CommandType(c);
    if (type <= 3) {
      texels += static_cast<uint64_t>(TextureWidth(c)) * TextureHeight(c);
      maxWidth = std::max<uint64_t>(maxWidth, TextureWidth(c));
      maxHeight = std::max<uint64_t>(maxHeight, TextureHeight(c));
    }
    if (type > 7)
      continue;
    // Type 0 counts by its first corner alone, so the printed range leaves out how far its texture
    // extends from there. Local coordinates are not added for any type.
    const uint32_t points = type == 0 ? 1 : 4;
    for (uint32_t p = 0; p < points; ++p) {
      const int32_t x = Coordinate13(c.words[kXa + 2 * p]), y = Coordinate13(c.words[kYa + 2 * p]);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  const Vdp1Regs& v = r.vdp1;
  std::fprintf(stderr,
               "vdp1: fb %ux%u 8bit %d rot %d hdtv %d DIE %d DIL %d swapmode %d vbe %d erase (%u,%u)-(%u,%u)=%04X "
               "sysclip %d,%d userclip %d,%d-%d,%d local %d,%d | %zu cmds, texels %llu, max %llux%llu, coords x "
               "%d..%d y %d..%d, vram writes while drawing %llu, vdp2 %ux%u\n",
               v.width, v.height, v.tvm8Bit, v.tvmRotation, v.tvmBit2, v.die, v.dil, v.fcm, v.vbe, v.eraseLeft,
               v.eraseTop, v.eraseRight, v.eraseBottom, v.eraseColor, r.systemClip[0], r.systemClip[1],
               r.userClip[0], r.userClip[1], r.userClip[2], r.userClip[3], r.local[0], r.local[1], r.commands.size(),
               static_cast<unsigned long long>(texels), static_cast<unsigned long long>(maxWidth),
               static_cast<unsigned long long>(maxHeight), minX, maxX, minY, maxY, 0ULL, r.width, r.height);
}

void PrintCommands(const std::vector<Command>& commands) {
  for (const Command& c : commands) {
    const uint32_t type = CommandType(c);
    // Keeps all 16 bits as a signed number, so 0x1FFF lists as 8191 where Coordinate13 gives -1.
    auto word = [&](uint32_t i) { return static_cast<int>(static_cast<int16_t>(c.words[i])); };
    if (type <= 7)
      std::fprintf(stderr, "cmd %05X type %X mode %04X colr %04X src %05X size %ux%u A %d,%d B %d,%d C %d,%d D %d,%d\n",
                   c.address, type, c.words[kPmod], c.words[kColr], c.words[kSrca] * 8u, TextureWidth(c),
                   TextureHeight(c), word(6), word(7), word(8), word(9), word(10), word(11), word(12), word(13));
    else
      std::fprintf(stderr, "cmd %05X type %X: %d,%d %d,%d\n", c.address, type, word(kXa), word(kYa), word(kXc),
                   word(kYc));
  }
}

} // namespace

// Copies only the struct of pointers, so the memories must outlive the renderer.
Renderer::Renderer(const Memory& videoMemory) : memory(videoMemory) { ResetVdp1(vdp1); }

// Drawing mode, resolution and the frame and draw counts outlive a reset.
void Renderer::Reset(bool clearPicture) {
  if (clearPicture)
    std::fill(picture.begin(), picture.end(), kOpaque);
  commands.clear();
  previousCommands.clear();
  std::fill(std::begin(registers), std::end(registers), 0);
  ResetVdp2(vdp2);
  // Runs after both the register file and the record are cleared, so the decoded values agree with
  // the zeroed registers.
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
  // Offsets wrap within the 256-word file: 0x200 lands on word 0 again.
  const uint32_t index = (offset / 2) & 0xFF;
  registers[index] = value;
  // Each write decodes the whole file, so a field built from several registers cannot lag behind
  // one of them.
  vdp2.Decode(registers);
  // Blanking takes effect at once, showing waits for the frame boundary.
  if (index == 0 && !(value & 0x8000))
    vdp2.shownDisplay = 0;
  // Reload requests belong to the act of writing, so they are set here from the written value. The
  // low byte serves set 0 and the high byte set 1: 0x0201 requests X for set 0 and Y for set 1. A
  // later write with a bit clear withdraws that request.
  if (index == 0xB2 / 2) {
    for (uint32_t set = 0; set < 2; ++set) {
      RotationParams& p = vdp2.rotation[set];
      const uint32_t bits = value >> (8 * set);
      p.reloadX = bits & 1;
      p.reloadY = bits >> 1 & 1;
      p.reloadKA = bits >> 2 & 1;
    }
  }
}

void Renderer::SetField(bool field) { vdp2.field = field; }

void Renderer::SetResolution(uint32_t newWidth, uint32_t newHeight, bool isExclusive) {
  width = newWidth;
  height = newHeight;
  exclusive = isExclusive;
  if (!active)
    return;
  const size_t pixels = static_cast<size_t>(width) * height;
  // The buffer only grows. Rows are packed at the current width, so a new width moves every row
  // and the old contents must be painted over.
  if (picture.size() < pixels)
    picture.resize(pixels);
  const uint32_t border = vdp2.borderMode ? backColor | kOpaque : kOpaque;
  std::fill(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(pixels), border);
}

// Counterpart of the blanking in WriteVdp2Reg: a display bit switched on reaches shownDisplay
// here.
void Renderer::LatchDisplayMode() {
  vdp2.shownDisplay = vdp2.display;
  vdp2.shownBorderMode = vdp2.borderMode;
}

void Renderer::RenderLine(uint32_t line) {
  if (!active)
    return;
  LayersBeforeLine();
  LayersPrepareLine(line);
  if (gpu)
    GpuLine(line);
  else
    ComposeLine(line);
  LayersFinishLine();
}

void Renderer::BeginFrame() { LayersBeginFrame(); }

void Renderer::EndFrame() {
  if (!active)
    return;
  ++frames;
  // GPU frames leave through GpuEndFrame; the picture and presentCallback serve software mode
  // only.
  if (gpu) {
    GpuEndFrame();
    return;
  }
  const size_t pixels = std::min(static_cast<size_t>(width) * height, picture.size());
  for (size_t i = 0; i < pixels; ++i)
    picture[i] |= kOpaque;
  // The callback gets a pointer into the renderer's own buffer, which a later resize may move.
  if (presentCallback)
    presentCallback(picture.data(), width, height);
}

void Renderer::BeginDrawing() {
  // After the swap in EndDrawing this list still holds an older draw's commands, so it must be
  // emptied before recording.
  commands.clear();
  drawing = 1;
  if (gpu)
    Vdp1BeginDraw();
}

void Renderer::DrawCommand(uint32_t address) {
  Command command = {address, {}};
  for (uint32_t i = 0; i < 16; ++i)
    command.words[i] = Vdp1Word(memory.vdp1Ram, address + 2 * i);
  // Recorded in every mode, even off. The words are copies, so later VRAM writes do not change the
  // list.
  commands.push_back(command);
  if (gpu)
    Vdp1Command(command);
  else if (active)
    RasterCommand(command);
}

void Renderer::EndDrawing() {
  // The environment is read once, at the end of the first draw. VANTOR_VDP1_INFO counts as on
  // whenever it exists, whatever its value.
  if (drawInfo < 0) {
    drawInfo = std::getenv("VANTOR_VDP1_INFO") != nullptr;
    const char* dump = std::getenv("VANTOR_VDP1_DUMP");
    drawDump = dump != nullptr ? std::strtoll(dump, nullptr, 10) : -1;
  }
  if (drawInfo && ++drawInfoCount % 500 == 0)
    PrintDrawInfo(*this);
  // Compares before draws is incremented, so 0 selects the first draw. Both printouts must come
  // before the swap below, which takes the finished list out of commands.
  if (drawDump >= 0 && draws == static_cast<uint64_t>(drawDump))
    PrintCommands(commands);
  commands.swap(previousCommands);
  drawing = 0;
  ++draws;
  if (gpu)
    Vdp1EndDraw();
}

// The pixel budget limits only the software erase; the GPU path ignores it.
void Renderer::EraseFramebuffer(uint64_t pixels) {
  if (gpu)
    Vdp1Erase();
  else if (active)
    RasterErase(pixels);
}

void Renderer::SwapFramebuffer() {
  // Freezes the erase settings at the swap, so register writes after it leave the latched copies
  // unchanged.
  vdp1.latchedEraseColor = vdp1.eraseColor;
  vdp1.latchedEraseLeft = vdp1.eraseLeft;
  vdp1.latchedEraseTop = vdp1.eraseTop;
  vdp1.latchedEraseRight = vdp1.eraseRight;
  vdp1.latchedEraseBottom = vdp1.eraseBottom;
  if (gpu)
    Vdp1Swap();
  // Flipped last, so Vdp1Swap still sees the index of the buffer shown until now.
  displayedFramebuffer ^= 1;
}

void Renderer::SetMode(Mode mode, PresentCallback present, Reference*) {
  active = mode != kOff;
  gpu = mode == kGpu;
  presentCallback = std::move(present);
  // Allocates the largest display up front, 704 * 512 = 360,448 pixels, so ordinary resolution
  // changes need no reallocation.
  if (active)
    picture.assign(kPicturePixels, kOpaque);
}

void Renderer::Report() const {
  if (!active)
    return;
  std::fprintf(stderr, "video: %llu frames, the VDP1 drew %llu times\n", static_cast<unsigned long long>(frames),
               static_cast<unsigned long long>(draws));
  if (gpu) {
    if (gpuUnsupportedCommands)
      std::fprintf(stderr,
                   "video: %llu VDP1 commands in a drawing mode not done on the GPU (shadow, half transparency, MSB "
                   "on)\n",
                   static_cast<unsigned long long>(gpuUnsupportedCommands));
    if (gpuDroppedQuads)
      std::fprintf(stderr, "video: %llu VDP1 quads dropped past the %u one frame holds\n",
                   static_cast<unsigned long long>(gpuDroppedQuads), kMaxFrameQuads);
    return;
  }
  // The order must match the slots of missingFeatures, as the loop pairs them by index.
  static const char* const kMissingNames[7] = {"sprites (framebuffer rotation)", "RBG0", "NBG0", "NBG1",
                                               "NBG2", "NBG3", "composition (colour calculation)"};
  for (uint32_t i = 0; i < 7; ++i)
    if (missingFeatures[i] != 0)
      std::fprintf(stderr, "video: %s: %llu lines drawn without something they ask for\n", kMissingNames[i],
                   static_cast<unsigned long long>(missingFeatures[i]));
}

} // namespace vantor::video
