#include "machine/machine.h"

// VDP1 register glue: the registers the timing and the program need, the
// walk of the command table in VRAM that hands each drawing command to the
// renderer, the framebuffer swap and the end of drawing.

namespace vantor::machine {

namespace {

constexpr uint32_t kTvmr = 0x00, kFbcr = 0x02, kPtmr = 0x04, kEwdr = 0x06, kEwlr = 0x08, kEwrr = 0x0A;
constexpr uint32_t kEdsr = 0x10, kLopr = 0x12, kCopr = 0x14, kModr = 0x16;

constexpr uint32_t kVramMask = 0x7FFFF;
constexpr uint32_t kEntryMask = 0x7FFE0; // command table entries are 32-byte aligned
constexpr uint32_t kEntrySize = 32;
constexpr uint16_t kEndBit = 0x8000, kSkipBit = 0x4000;
constexpr uint32_t kLastDrawingType = 11; // types 12-15 do nothing
// A table that never reaches an end command (a loop of links) is cut here.
constexpr uint32_t kMaxCommands = 16384;
// Time the VDP1 takes over a list: a fixed start plus a flat cost per
// command, not the real cost of each command's pixels.
constexpr uint64_t kDrawStartCycles = 2000, kCommandCycles = 64;

enum JumpMode : uint16_t { kJumpNext = 0, kJumpAssign = 1, kJumpCall = 2, kJumpReturn = 3 };

constexpr uint8_t kSpriteDrawEndSource = 13, kSpriteDrawEndDma = 6;

inline uint16_t VramWord(const std::vector<uint8_t>& vram, uint32_t address) {
  return static_cast<uint16_t>(vram[address & kVramMask] << 8 | vram[(address + 1) & kVramMask]);
}

} // namespace

void Machine::Vdp1Draw() {
  vdp.drawEnded = false;
  renderer->BeginDrawing();
  uint32_t a = 0;
  uint32_t count = 0;
  bool haveReturn = false;
  uint32_t returnAddress = 0;
  for (;;) {
    const uint16_t control = VramWord(vdp1Ram, a);
    vdp.currentCommand = a;
    if (control & kEndBit) {
      renderer->EndDrawing();
      vdp.drawEnd = now + kCommandCycles * count + kDrawStartCycles;
      return;
    }
    if (!(control & kSkipBit) && (control & 0xF) <= kLastDrawingType)
      renderer->DrawCommand(a);
    const uint32_t link = (VramWord(vdp1Ram, a + 2) * 8u) & kEntryMask;
    uint32_t next = a + kEntrySize;
    switch (control >> 12 & 3) {
    case kJumpNext:
      break;
    case kJumpAssign:
      next = link;
      break;
    case kJumpCall:
      // Calls do not nest: only the outermost return address is kept.
      if (!haveReturn) {
        returnAddress = a + kEntrySize;
        haveReturn = true;
      }
      next = link;
      break;
    case kJumpReturn:
      if (haveReturn) {
        next = returnAddress;
        haveReturn = false;
      }
      break;
    }
    // A list that ends by linking to itself or by the cap raises no draw end.
    if (next == a) {
      renderer->EndDrawing();
      return;
    }
    a = next & kEntryMask;
    if (++count == kMaxCommands) {
      renderer->EndDrawing();
      return;
    }
  }
}

void Machine::Vdp1DrawEnd() {
  vdp.drawEnded = true;
  vdp.drawEnd = 0;
  ScuRaise(kSpriteDrawEndSource);
  ScuTriggerDma(kSpriteDrawEndDma);
}

void Machine::Vdp1Swap() {
  vdp.lastCommand = vdp.currentCommand;
  vdp.drawEndedBefore = vdp.drawEnded;
  vdp.drawEnded = false;
  renderer->SwapFramebuffer();
  if (vdp.ptmr & 2) // draw at every frame change
    Vdp1Draw();
}

uint16_t Machine::Vdp1ReadRegister(uint32_t reg) {
  switch (reg & 0x1E) {
  case kEdsr: return static_cast<uint16_t>(vdp.drawEnded << 1 | vdp.drawEndedBefore);
  case kLopr: return static_cast<uint16_t>(vdp.lastCommand / 8);
  case kCopr: return static_cast<uint16_t>(vdp.currentCommand / 8);
  case kModr: return static_cast<uint16_t>(0x1000 | ((vdp.fbcr * 8u) & 0xF0) | (vdp.tvmr & 0xF));
  default: return 0;
  }
}

void Machine::Vdp1WriteRegister(uint32_t reg, uint16_t value) {
  reg &= 0x1E;
  switch (reg) {
  case kTvmr:
    vdp.tvmr = value;
    vdp.vblankErase = (value & 8) != 0;
    break;
  case kFbcr:
    vdp.fbcr = value;
    vdp.fbcrWritten = true;
    vdp.manualChange = (value & 2) != 0;
    vdp.changeSwap = (value & 1) != 0;
    break;
  case kPtmr:
    vdp.ptmr = value & 3;
    if (vdp.ptmr == 1) // draw now
      Vdp1Draw();
    break;
  case kEwdr: vdp.ewdr = value; break;
  case kEwlr: vdp.ewlr = value; break;
  case kEwrr: vdp.ewrr = value; break;
  default: break;
  }
  renderer->WriteVdp1Reg(reg, value);
}

} // namespace vantor::machine
