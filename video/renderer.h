#pragma once
// The video model of VDP1 and VDP2, created by the machine over its video
// memories and driven by the machine's video timing and register glue.
//
// So far it keeps the register file and the framebuffer index the machine's
// bus depends on; it draws nothing and hands out no picture.

#include <cstdint>
#include <functional>
#include <vector>

#include "video/regs.h"

namespace vantor {
struct Archive;
}

namespace vantor::video {

// The five video memories the machine owns; the renderer reads and writes
// them in place and never frees them.
struct Memory {
  uint8_t* vdp1Ram;      // 512 KiB
  uint8_t* framebuffer0; // 256 KiB
  uint8_t* framebuffer1; // 256 KiB
  uint8_t* vdp2Ram;      // 512 KiB
  uint8_t* colorRam;     // 4 KiB
};

// One VDP1 command table entry: its VRAM address and its 16 words in host order.
struct Frame;
struct Reference;

struct Command {
  uint32_t address;
  uint16_t words[16];
};

class Renderer {
public:
  enum Mode : uint8_t { kOff = 0, kSoftware = 1, kGpu = 3 };

  // One widescreen split rule of a layer.
  struct WideSplit {
    uint32_t layer; // 0 = NBG0
    uint32_t firstLine;
    uint32_t endLine; // exclusive
    uint32_t keepLeft;
    uint32_t moveRight;
  };

  using PresentCallback = std::function<void(const uint32_t* pixels, uint32_t width, uint32_t height)>;
  using FrameCallback = std::function<void(const Frame& frame)>;

  // renderer.cpp: construction, the machine's calls and the save-state section
  explicit Renderer(const Memory& memory);
  void Reset(bool clearPicture);
  void WriteVdp1Reg(uint32_t offset, uint16_t value);
  void WriteVdp2Reg(uint32_t offset, uint16_t value);
  void SetField(bool field);
  void SetResolution(uint32_t width, uint32_t height, bool exclusive);
  void LatchDisplayMode();
  void RenderLine(uint32_t line);
  void BeginFrame();
  void EndFrame();
  void BeginDrawing();
  void DrawCommand(uint32_t address);
  void EndDrawing();
  void EraseFramebuffer(uint64_t pixels);
  void SwapFramebuffer();
  void Serialize(Archive& archive);
  // the front end's calls: the drawing mode once at start-up, the report at shut-down
  void SetMode(Mode mode, PresentCallback present, Reference* reference);
  void Report() const;

  Memory memory;
  uint16_t registers[256] = {}; // raw VDP2 register file, word i = byte offset 2i
  Vdp1Regs vdp1 = {};
  Vdp2Regs vdp2 = {};
  uint16_t systemClip[2] = {512, 256};
  uint16_t userClip[4] = {0, 0, 512, 256};
  int32_t local[2] = {0, 0};
  uint32_t displayedFramebuffer = 1; // the bus shows the other one
  std::vector<Command> commands;
  std::vector<Command> previousCommands;
  uint8_t drawing = 0;
  uint64_t draws = 0;
  uint8_t gpu = 0;
  uint8_t floor = 1;
  uint8_t bothRows = 1;
  uint32_t wideMargin = 0;
  std::vector<WideSplit> wideSplits;
  uint32_t width = 320;
  uint32_t height = 224;
  uint8_t active = 0;
  uint8_t exclusive = 0;
  PresentCallback presentCallback;
  FrameCallback frameCallback; // GPU mode: the finished frame for the GPU renderer
  std::vector<uint32_t> picture;
  uint64_t frames = 0;
};

} // namespace vantor::video
