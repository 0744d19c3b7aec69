#pragma once
// The video model of VDP1 and VDP2, created by the machine over its video
// memories and driven by the machine's video timing and register glue, line
// by line and draw by draw. In software mode each display line is composed
// on the CPU into a 32-bit picture at the console's resolution, handed to the
// front end's present callback at the end of every frame.

#include <cstdint>
#include <functional>
#include <vector>

#include "video/frame.h"
#include "video/layers.h"
#include "video/raster.h"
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
struct Reference;

struct Command {
  uint32_t address;
  uint16_t words[16];
};

class Renderer {
public:
  enum Mode : uint8_t { kOff = 0, kSoftware = 1, kGpu = 3 };
  // The largest display: 704 dots, 512 rows of a double-density frame.
  static constexpr uint32_t kLargestWidth = 704, kLargestHeight = 512;

  // One widescreen split rule of a layer.
  struct WideSplit {
    uint32_t layer; // 0 = NBG0
    uint32_t firstLine;
    uint32_t endLine; // exclusive
    uint32_t leftKept;   // dots kept at the left edge
    uint32_t rightStart; // first dot moved to the right edge
  };

  using PresentCallback = std::function<void(const uint32_t* pixels, uint32_t width, uint32_t height)>;
  using FrameCallback = std::function<void(const Frame& frame)>;

  // renderer.cpp: construction and the machine's calls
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
  // renderer_state.cpp: the save-state section
  void Serialize(Archive& archive);
  // the front end's calls: the drawing mode once at start-up, the report at shut-down
  void SetMode(Mode mode, PresentCallback present, Reference* reference);
  void Report() const;

  // One rotation parameter set's line state: its accumulators and, per dot
  // of the line, the plane coordinates the dot samples.
  struct Rotation {
    int32_t xStart = 0, yStart = 0, ka = 0; // 10 fraction bits
    uint8_t reloadX = 0, reloadY = 0, reloadKA = 0;
    std::vector<int32_t> planeX = std::vector<int32_t>(kLineDots);
    std::vector<int32_t> planeY = std::vector<int32_t>(kLineDots);
    std::vector<uint8_t> transparent = std::vector<uint8_t>(kLineDots); // by the dot's coefficient
    double firstX = 0, firstY = 0, lastX = 0, lastY = 0;                 // plane dots at the line's ends
    uint8_t fixedScale = 1; // no per-dot coefficients on the line
  };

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
  // What the debugging switches of the VDP1 draws asked for, read on the first draw.
  int8_t drawInfo = -1; // -1 = not read yet
  int64_t drawDump = -1; // the draw number to list, -1 = never
  uint64_t drawInfoCount = 0;

  // regs.cpp: colour RAM as 2,048 colours in the picture format
  void Colors(uint32_t* out) const;

  // layers.cpp: the normal backgrounds' frame and line state and their lines
  void LayersBeginFrame();
  void LayersPrepareLine(uint32_t line);
  void LayersFinishLine();
  bool NormalLine(uint32_t layer, int yOffset);
  uint32_t WideMargin() const; // the wide margin in VDP1 dots, as every part of a GPU frame uses it
  uint32_t LineMargin() const; // the same in layer dots (doubled above 352 dots)

  // rotation.cpp: the rotation background RBG0 and its floor lines
  void LayersBeforeLine();
  void RotationParameters(uint32_t line);
  bool Coefficient(const RotationParams& set, uint32_t ka, bool anyBank, int& value, bool& transparent) const;
  int RotationLine();
  int FloorLine(float* out);
  void FloorSettings(Frame& out) const;
  uint32_t RotationWidth() const;

  // compose.cpp: the sprite line from the shown framebuffer and the software compositor
  void SpriteLine(uint32_t y);
  void ComposeLine(uint32_t line);

  // gpu_frame.cpp: the GPU frame's layer rows, widescreen split and frame end
  void GpuLine(uint32_t line);
  void GpuRow(uint32_t row, uint32_t line, bool otherRow);
  void SplitLine(uint32_t layer, uint32_t line, uint32_t* row) const;
  void GpuEndFrame();
  uint32_t LayerImageWidth() const;
  const uint8_t* SpriteWindowDots(uint32_t layer) const; // null while the layer's sprite window is off
  void GpuResetFrame(); // after a state load: the frame starts over

  // windows.cpp: per-dot window masks
  void WindowLines(uint32_t row);
  void SpriteWindowLine(uint32_t row);
  template <int N>
  void WindowLine(uint32_t row, const WindowSet<N>& set, uint8_t* mask);

  // raster.cpp: VDP1 commands drawn on the CPU into the framebuffer being
  // drawn, and the erase of the displayed one
  // One row of a sprite's texels as a textured line reads them.
  struct Texture {
    uint32_t address; // VDP1 VRAM byte address of the row's first texel
    uint32_t width;   // texels in the row
    uint16_t mode;    // CMDPMOD: colour mode, end codes, transparency, shrink
    uint16_t color;   // CMDCOLR: colour bank or lookup table address
    uint8_t flipH;
  };
  // The clip and local-coordinate commands, which both drawing paths share;
  // true for every command that draws nothing.
  bool DrawingStateCommand(const Command& command);
  void RasterCommand(const Command& command);
  void RasterQuad(const Command& command, CoordS32 a, CoordS32 b, CoordS32 c, CoordS32 d, bool textured);
  void RasterErase(uint64_t budget);
  // raster_line.cpp: one line's dots; true when any dot passed the clips
  bool RasterLine(CoordS32 p0, CoordS32 p1, uint16_t mode, uint16_t color, Color555 g0, Color555 g1,
                  bool quadLine);
  bool RasterTexturedLine(CoordS32 p0, CoordS32 p1, const Texture& texture, Color555 g0, Color555 g1,
                          bool quadLine);
  RasterTarget RasterTargetFor(uint16_t mode) const;

  // Background layer state (layers.cpp, windows.cpp).
  LayerLine layerLines[6] = {}; // by layer code: 1 RBG0, 2-5 NBG0-NBG3 (0, the sprite, unused)
  NormalLineState nbgLines[4];
  CellCache cellCaches[6];                // rotation parameter sets A and B, then NBG0-NBG3
  uint8_t windowMasks[7][kLineDots] = {}; // RBG0, NBG0-NBG3, rotation parameters, sprite
  // GPU mode: per background layer (RBG0, NBG0-NBG3) with the sprite window
  // on, 1 where the sprite window decides whether the dot shows.
  uint8_t spriteWindowDots[5][kLineDots] = {};
  uint32_t backColor = 0;                 // this line's back-screen colour, bit 31 = its MSB
  // Lines drawn without a feature they ask for: sprites (framebuffer
  // rotation), RBG0, NBG0-NBG3, composition (colour calculation).
  uint64_t missingFeatures[7] = {};
  Rotation rotations[2]; // parameter sets A and B
  // The sprite line (compose.cpp), `width` entries each.
  std::vector<uint32_t> spriteColor = std::vector<uint32_t>(kLineDots); // bit 31 = MSB, or set for RGB
  std::vector<uint8_t> spritePriority = std::vector<uint8_t>(kLineDots); // 0 = transparent
  std::vector<uint8_t> spriteKind = std::vector<uint8_t>(kLineDots);     // SpriteKind
  std::vector<uint8_t> spriteMsb = std::vector<uint8_t>(kLineDots);      // shadow/window bit set

  // vdp1.cpp: VDP1 commands as GPU quads and framebuffer events
  void Vdp1BeginDraw();
  void Vdp1Command(const Command& command);
  void Vdp1AddQuad(const Command& command, CoordS32 a, CoordS32 b, CoordS32 c, CoordS32 d, uint16_t flags,
                   const uint16_t* gouraud);
  void Vdp1AddLine(const Command& command, CoordS32 p0, CoordS32 p1, uint16_t c0, uint16_t c1);
  void Vdp1FinishQuad(Quad& quad, const Command& command, uint16_t flags, const uint16_t* gouraud);
  void WidenQuad(Quad& quad) const;
  void Vdp1Erase();
  void Vdp1EndDraw();
  void Vdp1Swap();
  bool RoomForQuad(); // false (and counted) once the frame holds its most quads
  float VisibleWidth() const; // the 4:3 picture's width in VDP1 dots

  // GPU-mode state (vdp1.cpp, gpu_frame.cpp).
  Frame frame;
  uint32_t drawStart = 0;                 // quads in the frame when the current draw began
  uint64_t gpuUnsupportedCommands = 0;    // drawing modes the GPU draws as plain colours
  uint64_t gpuDroppedQuads = 0;           // quads past the most one frame holds
  std::vector<uint32_t> layerImages[5];   // RBG0, NBG0-NBG3
  std::vector<uint8_t> windowImage;       // the sprite window per dot
  std::vector<uint32_t> backColors;       // per picture row
  std::vector<uint32_t> frameColors;      // colour RAM as 2,048 colours
  std::vector<float> floorLines;          // 512 floor entries
  std::vector<uint8_t> vram2Copy;         // VDP2 VRAM at the frame end
};

// What a sprite pixel is to the compositor.
enum SpriteKind : uint8_t { kSpriteNormal = 0, kSpriteShadow = 1, kSpriteTransparent = 2 };

} // namespace vantor::video
