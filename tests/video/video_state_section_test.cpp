// The renderer's save-state section on its own: its stored layout, a scene
// of RBG0 (both parameter sets) under a line-scrolled, zoomed NBG0 saved in
// the middle of a frame and finished by a fresh renderer exactly like the
// one never saved, the same bytes whichever drawing mode saved or loaded,
// and damaged sections: a wrong tag, cut-off items and stored fields out of
// range.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/state.h"
#include "software_rig.h"

using namespace vantor::video;
using vantor::Archive;
using video_testing::SoftwareRig;
using video_testing::VideoRig;

namespace {

using Stream = std::vector<unsigned char>;

// Where each item lies in the section.
enum : uint32_t {
  kAtRegisters = 4, kAtVdp1 = 516, kAtVdp2 = 560, kAtClips = 1884, kAtDisplayed = 1904, kAtWidth = 1908,
  kAtHeight = 1912, kAtExclusive = 1916, kAtBackColor = 1917, kAtNbgLines = 1921, kAtRotationA = 1985,
  kAtRotationB = 1997, kSectionSize = 2009,
};

Stream Save(Renderer& r) {
  Stream stream;
  Archive archive{&stream, 0, true, true};
  r.Serialize(archive);
  return stream;
}

Archive Load(Renderer& r, Stream& stream) {
  Archive archive{&stream, 0, false, true};
  r.Serialize(archive);
  return archive;
}

template <typename T>
T Get(const Stream& s, uint32_t at) {
  T value;
  std::memcpy(&value, s.data() + at, sizeof value);
  return value;
}

template <typename T>
void Put(Stream& s, uint32_t at, T value) {
  std::memcpy(s.data() + at, &value, sizeof value);
}

// Gives a rig the other's video memories (same sizes, so no buffer moves).
void CopyMemories(VideoRig& to, const VideoRig& from) {
  to.vdp1Ram = from.vdp1Ram;
  to.framebuffer0 = from.framebuffer0;
  to.framebuffer1 = from.framebuffer1;
  to.vram = from.vram;
  to.colorRam = from.colorRam;
}

TEST(VideoStateLayout, ItemsLieInTheirPlaces) {
  SoftwareRig rig;
  Renderer& r = rig.r();
  rig.Reg(0x00, 0x8013);
  rig.Reg(0xFE, 0xBEEF);
  r.WriteVdp1Reg(0x00, 0x0003);
  r.systemClip[0] = 0x1111, r.systemClip[1] = 0x2222;
  r.userClip[0] = 0x3333, r.userClip[1] = 0x4444, r.userClip[2] = 0x5555, r.userClip[3] = 0x6666;
  r.local[0] = -7, r.local[1] = 9;
  r.displayedFramebuffer = 0;
  r.SetResolution(352, 240, false);
  r.exclusive = 1;
  r.backColor = 0x80ABCDEF;
  for (uint32_t k = 0; k < 4; ++k)
    r.nbgLines[k] = {0x100u + k, 0x200u + k, 0x300u + k, 0x400u + k};
  r.rotations[0].xStart = -1, r.rotations[0].yStart = 2, r.rotations[0].ka = 3;
  r.rotations[1].xStart = 4, r.rotations[1].yStart = -5, r.rotations[1].ka = 6;

  const Stream s = Save(r);
  ASSERT_EQ(s.size(), kSectionSize);
  EXPECT_EQ((std::vector<unsigned char>(s.begin(), s.begin() + 4)), (std::vector<unsigned char>{0x45, 0x44, 0x49, 0x56}));
  EXPECT_EQ(std::memcmp(s.data() + kAtRegisters, r.registers, 512), 0);
  EXPECT_EQ(Get<uint16_t>(s, kAtRegisters + 0xFE), 0xBEEF);
  EXPECT_EQ(std::memcmp(s.data() + kAtVdp1, &r.vdp1, 44), 0);
  EXPECT_EQ(std::memcmp(s.data() + kAtVdp2, &r.vdp2, 1324), 0);
  const struct {
    const char* item;
    uint32_t at, size;
    int64_t expected;
  } fields[] = {
      {"system clip X", kAtClips, 2, 0x1111},      {"system clip Y", kAtClips + 2, 2, 0x2222},
      {"user clip X1", kAtClips + 4, 2, 0x3333},   {"user clip Y2", kAtClips + 10, 2, 0x6666},
      {"local X", kAtClips + 12, 4, -7},           {"local Y", kAtClips + 16, 4, 9},
      {"displayed framebuffer", kAtDisplayed, 4, 0}, {"width", kAtWidth, 4, 352},
      {"height", kAtHeight, 4, 240},                {"exclusive", kAtExclusive, 1, 1},
      {"back colour", kAtBackColor, 4, 0x80ABCDEF}, {"NBG0 line scroll X", kAtNbgLines, 4, 0x100},
      {"NBG0 line-scroll address", kAtNbgLines + 12, 4, 0x400}, {"NBG3 vertical position", kAtNbgLines + 52, 4, 0x203},
      {"set A X start", kAtRotationA, 4, -1},      {"set A KA", kAtRotationA + 8, 4, 3},
      {"set B Y start", kAtRotationB + 4, 4, -5},  {"set B KA", kAtRotationB + 8, 4, 6},
  };
  for (const auto& f : fields) {
    int64_t stored = 0;
    if (f.size == 1)
      stored = Get<uint8_t>(s, f.at);
    else if (f.size == 2)
      stored = Get<uint16_t>(s, f.at);
    else if (f.expected < 0)
      stored = Get<int32_t>(s, f.at);
    else
      stored = Get<uint32_t>(s, f.at);
    EXPECT_EQ(stored, f.expected) << f.item;
  }
}

// RBG0 as a 32,768-colour bitmap whose dots name their place, read through
// set A on the left half of the picture and set B on the right, each with
// its own X start step; above it, a checkerboard of NBG0 256-colour bitmap
// dots, line-scrolled from a table and zoomed vertically. Every line depends
// on the accumulators and line state of the lines before it.
void BuildScene(VideoRig& rig) {
  constexpr uint32_t kTable = 0x60000; // rotation parameters, set B at +128
  auto fixed = [&](uint32_t set, uint32_t offset, int32_t value) {
    rig.Poke32(kTable + 128 * set + offset, static_cast<uint32_t>(value) << 6);
  };
  const int32_t xstSteps[2] = {512, -1024}; // 0.5 and -1.0 dots per line
  for (uint32_t set = 0; set < 2; ++set) {
    fixed(set, 12, xstSteps[set]); // delta X start
    fixed(set, 16, 1024);          // delta Y start
    fixed(set, 20, 1024);          // delta X
    fixed(set, 28, 1024);          // A
    fixed(set, 44, 1024);          // E
    rig.Poke32(kTable + 128 * set + 76, 0x10000); // kx
    rig.Poke32(kTable + 128 * set + 80, 0x10000); // ky
  }
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 512; ++x)
      rig.Poke16(2 * (y * 512 + x), static_cast<uint16_t>(0x8000 | (y & 0x3F) << 9 | (x & 0x1FF)));
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 512; ++x)
      rig.vram[0x40000 + y * 512 + x] = ((x >> 2 ^ y >> 2) & 1) ? static_cast<uint8_t>((x * 7 + y) | 1) : 0;
  for (uint32_t line = 0; line < 256; ++line)
    rig.Poke32(0x30000 + 4 * line, ((line * 3) % 61) << 16); // line scroll X in whole dots
  for (uint32_t i = 0; i < 256; ++i)
    rig.Cram16(i, static_cast<uint16_t>(0x8000 | (i * 0x0123 & 0x7FFF)));
  rig.Poke16(0x7FFFE, 0x7C00);

  const std::pair<uint32_t, uint16_t> registers[] = {
      {0x0E, 0x0003}, // RAMCTL: bank A holds RBG0's bitmap
      {0x18, 0x4444}, {0x1A, 0x4444}, // CYCB0: NBG0 bitmap reads in bank B0
      {0x28, 0x0012}, // CHCTLA: NBG0 256-colour bitmap 512 x 256
      {0x2A, 0x3200}, // CHCTLB: RBG0 32,768-colour bitmap
      {0x3C, 0x0002}, // MPOFN: NBG0 bitmap at 0x40000
      {0x7E, 0xC000}, // ZMYDN0: NBG0 vertical zoom 0.75
      {0x9A, 0x0002}, // SCRCTL: NBG0 line scroll X every line
      {0xA0, 0x0001}, {0xA2, 0x8000}, // LSTA0: table at 0x30000
      {0xAC, 0x0003}, {0xAE, 0xFFFF}, // BKTA: back colour at 0x7FFFE
      {0xB0, 0x0003}, // RPMD: set B inside the rotation parameter window
      {0xBC, kTable >> 17}, {0xBE, 0x0000},
      {0xC0, 320}, {0xC2, 0}, {0xC4, 639}, {0xC6, 223}, // W0: the right half
      {0xD6, 0x0002}, // WCTLD: W0 chooses the parameter set
      {0xF8, 0x0005}, // PRINA: NBG0 above RBG0
      {0xFC, 0x0004}, // PRIR
      {0x20, 0x0011}, // BGON: NBG0 and RBG0
  };
  for (const auto& [offset, value] : registers)
    rig.Reg(offset, value);
}

constexpr uint32_t kSaveLine = 100;

void Lines(Renderer& r, uint32_t from, uint32_t to) {
  for (uint32_t line = from; line < to; ++line)
    r.RenderLine(line);
}

struct Scene : SoftwareRig {
  Scene() {
    BuildScene(*this);
    DisplayOn();
    r().BeginFrame();
  }
};

TEST(VideoStateScene, AStateSavedMidFrameFinishesLikeTheRendererNeverSaved) {
  Scene never;
  Lines(never.r(), 0, kSaveLine);
  Stream saved = Save(never.r());

  struct Case {
    const char* damage;
    uint32_t at, size; // bytes zeroed before the load; size 0 = none
    bool same;
  };
  const Case cases[] = {
      {"none", 0, 0, true},
      {"NBG line states zeroed", kAtNbgLines, 64, false},
      {"set A accumulators zeroed", kAtRotationA, 12, false},
      {"set B accumulators zeroed", kAtRotationB, 12, false},
  };
  std::vector<std::unique_ptr<Scene>> loaded;
  for (const Case& c : cases) {
    Stream stream = saved;
    std::memset(stream.data() + c.at, 0, c.size);
    loaded.push_back(std::make_unique<Scene>());
    Scene& fresh = *loaded.back();
    Lines(fresh.r(), 0, 3); // some other history on the fresh renderer
    CopyMemories(fresh, never);
    ASSERT_TRUE(Load(fresh.r(), stream).ok) << c.damage;
  }

  Lines(never.r(), kSaveLine, never.r().height);
  never.r().EndFrame();
  const video_testing::Picture first = never.presented.back();
  const video_testing::Picture second = never.Frame();
  // The scene really shows both layers.
  ASSERT_NE(first.At(10, 150), first.At(14, 150)) << "NBG0 and RBG0 take turns";

  for (size_t i = 0; i < loaded.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.damage);
    Scene& fresh = *loaded[i];
    Lines(fresh.r(), kSaveLine, fresh.r().height);
    fresh.r().EndFrame();
    const uint32_t rows = video_testing::DifferentRows(first, fresh.presented.back(), kSaveLine);
    if (c.same) {
      EXPECT_EQ(rows, 0u) << "rows from the save line on";
      EXPECT_EQ(fresh.Frame().pixels, second.pixels) << "the next whole frame";
      EXPECT_EQ(Save(fresh.r()), Save(never.r()));
    } else {
      EXPECT_GT(rows, 0u) << "the item matters to the rest of the frame";
    }
  }
}

TEST(VideoStateScene, TheSectionHoldsNothingOfTheDrawingMode) {
  Scene software;
  VideoRig gpu;
  BuildScene(gpu);
  gpu.r().SetMode(Renderer::kGpu, nullptr, nullptr);
  gpu.Reg(0x00, 0x8000);
  gpu.r().LatchDisplayMode();
  gpu.r().BeginFrame();
  Lines(software.r(), 0, kSaveLine);
  Lines(gpu.r(), 0, kSaveLine);
  Stream fromSoftware = Save(software.r());
  Stream fromGpu = Save(gpu.r());
  EXPECT_EQ(fromSoftware, fromGpu) << "both modes carry the same line state";

  struct Case {
    const char* what;
    Renderer::Mode mode;
    Stream* stream;
  };
  for (const Case& c : {Case{"software state into GPU mode", Renderer::kGpu, &fromSoftware},
                        Case{"GPU state into software mode", Renderer::kSoftware, &fromGpu},
                        Case{"into a renderer that draws nothing", Renderer::kOff, &fromSoftware}}) {
    SCOPED_TRACE(c.what);
    VideoRig target;
    target.r().SetMode(c.mode, nullptr, nullptr);
    ASSERT_TRUE(Load(target.r(), *c.stream).ok);
    EXPECT_EQ(Save(target.r()), *c.stream) << "saved again after loading";
    EXPECT_EQ(std::memcmp(&target.r().vdp2, &software.r().vdp2, sizeof(Vdp2Regs)), 0);
    const size_t pixels = size_t{target.r().width} * target.r().height;
    if (c.mode == Renderer::kOff)
      EXPECT_TRUE(target.r().picture.empty()) << "no picture without a drawing mode";
    else
      EXPECT_GE(target.r().picture.size(), pixels);
  }
}

TEST(VideoStateLoad, ALoadEndsTheDrawAndKeepsTheDecodedRecords) {
  Scene scene;
  // What only writes set survives: the reload request and the latched display bit.
  scene.Reg(0xB2, 0x0101);
  Stream saved = Save(scene.r());
  VideoRig target;
  target.r().SetMode(Renderer::kSoftware, nullptr, nullptr);
  target.r().BeginDrawing();
  target.r().DrawCommand(0);
  ASSERT_TRUE(Load(target.r(), saved).ok);
  EXPECT_TRUE(target.r().commands.empty());
  EXPECT_EQ(target.r().drawing, 0);
  EXPECT_EQ(target.r().vdp2.rotation[0].reloadX, 1);
  EXPECT_EQ(target.r().vdp2.rotation[1].reloadX, 1);
  EXPECT_EQ(target.r().vdp2.shownDisplay, 1);
}

TEST(VideoStateLoad, AWrongTagFailsButTheRestIsStillRead) {
  Scene scene;
  scene.r().SetResolution(704, 480, true);
  Stream stream = Save(scene.r());
  stream[0] ^= 0x20;
  VideoRig target;
  target.r().SetMode(Renderer::kSoftware, nullptr, nullptr);
  const Archive archive = Load(target.r(), stream);
  EXPECT_FALSE(archive.ok);
  EXPECT_EQ(archive.position, kSectionSize);
  EXPECT_EQ(target.r().width, 704u);
  EXPECT_EQ(target.r().height, 480u);
}

TEST(VideoStateLoad, ACutOffItemKeepsItsFieldsAndFails) {
  Scene scene;
  Lines(scene.r(), 0, kSaveLine);
  const Stream full = Save(scene.r());
  struct Case {
    const char* what;
    uint32_t cut;
    std::function<bool(const Renderer&)> loaded; // the last item that fits was taken
    std::function<bool(const Renderer&)> kept;   // the cut item's fields are unchanged
  };
  const Case cases[] = {
      {"inside the tag", 2, nullptr, [](const Renderer& r) { return r.registers[0x20 / 2] == 0; }},
      {"inside the VDP2 record", kAtVdp2 + 600,
       [](const Renderer& r) { return r.vdp1.width == 512 && r.registers[0x20 / 2] == 0x0011; },
       [](const Renderer& r) { return r.vdp2.layerEnable[4] == 0; }},
      {"inside the clips", kAtClips + 14,
       [](const Renderer& r) { return r.vdp2.layerEnable[4] == 1; },
       [](const Renderer& r) { return r.systemClip[0] == 512 && r.local[0] == 0; }},
      {"inside the NBG line states", kAtNbgLines + 63,
       [](const Renderer& r) { return r.backColor != 0; },
       [](const Renderer& r) { return r.nbgLines[0].lineScrollAddress == 0; }},
      {"inside set B", kAtRotationB + 11,
       [](const Renderer& r) { return r.rotations[0].yStart != 0; },
       [](const Renderer& r) { return r.rotations[1].yStart == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stream stream(full.begin(), full.begin() + c.cut);
    VideoRig target;
    target.r().SetMode(Renderer::kSoftware, nullptr, nullptr);
    const Archive archive = Load(target.r(), stream);
    EXPECT_FALSE(archive.ok);
    if (c.loaded) {
      EXPECT_TRUE(c.loaded(target.r()));
    }
    EXPECT_TRUE(c.kept(target.r()));
  }
}

// Stored fields no decoder produces: after the load each is back in its
// range and a whole frame draws within the renderer's tables and buffers.
TEST(VideoStateLoad, FieldsOutOfRangeComeBackInRange) {
  SoftwareRig rig;
  BuildScene(rig);
  rig.DisplayOn();
  const Stream good = Save(rig.r());
  constexpr uint32_t kLayer = kAtVdp2 + offsetof(Vdp2Regs, layers) + sizeof(LayerRegs); // NBG0
  constexpr uint32_t kRbg0 = kAtVdp2 + offsetof(Vdp2Regs, layers);
  struct Case {
    const char* field;
    uint32_t at, size;
    uint32_t stored;
    std::function<bool(const Renderer&)> inRange;
  };
  const Case cases[] = {
      {"picture width", kAtWidth, 4, 0xFFFFFFFF, [](const Renderer& r) { return r.width == 704; }},
      {"picture height", kAtHeight, 4, 100000, [](const Renderer& r) { return r.height == 512; }},
      {"picture width 0", kAtWidth, 4, 0, [](const Renderer& r) { return r.width == 1; }},
      {"displayed framebuffer", kAtDisplayed, 4, 7, [](const Renderer& r) { return r.displayedFramebuffer == 1; }},
      {"local X", kAtClips + 12, 4, 0x7FFFFFF0, [](const Renderer& r) { return r.local[0] >= -4096 && r.local[0] < 4096; }},
      {"VDP1 framebuffer width", kAtVdp1 + offsetof(Vdp1Regs, width), 4, 0x80000000,
       [](const Renderer& r) { return r.vdp1.width == 1024; }},
      {"VDP1 erase shift", kAtVdp1 + offsetof(Vdp1Regs, eraseShift), 4, 200,
       [](const Renderer& r) { return r.vdp1.eraseShift == 9; }},
      {"NBG0 colour count", kLayer + offsetof(LayerRegs, colors), 1, 200,
       [](const Renderer& r) { return r.vdp2.layers[1].colors == 4; }},
      {"NBG0 character size", kLayer + offsetof(LayerRegs, charSize), 4, 0xFFFF,
       [](const Renderer& r) { return r.vdp2.layers[1].charSize == 1; }},
      {"NBG0 name width", kLayer + offsetof(LayerRegs, twoWordNames), 1, 6,
       [](const Renderer& r) { return r.vdp2.layers[1].twoWordNames == 0; }},
      {"NBG0 plane height", kLayer + offsetof(LayerRegs, planeTall), 4, 40,
       [](const Renderer& r) { return r.vdp2.layers[1].planeTall == 0; }},
      {"NBG0 bitmap width", kLayer + offsetof(LayerRegs, bitmapWidth), 4, 3,
       [](const Renderer& r) { return r.vdp2.layers[1].bitmapWidth == 512; }},
      {"NBG0 bitmap size", kLayer + offsetof(LayerRegs, bitmapSize), 2, 0xFFFF,
       [](const Renderer& r) { return r.vdp2.layers[1].bitmapWidth == 1024 && r.vdp2.layers[1].bitmapHeight == 512; }},
      {"NBG0 line-scroll interval", kLayer + offsetof(LayerRegs, lineScrollInterval), 1, 0xFF,
       [](const Renderer& r) { return r.vdp2.layers[1].lineScrollInterval == 3; }},
      {"NBG0 special code set", kLayer + offsetof(LayerRegs, specialCodeSet), 1, 9,
       [](const Renderer& r) { return r.vdp2.layers[1].specialCodeSet == 1; }},
      {"RBG0 supplement mode", kRbg0 + offsetof(LayerRegs, charSupplementMode), 1, 0x80,
       [](const Renderer& r) { return r.vdp2.layers[0].charSupplementMode == 0; }},
      {"set B plane width", kAtVdp2 + offsetof(Vdp2Regs, rotation) + sizeof(RotationParams) +
                                offsetof(RotationParams, planeWide), 4, 0xFFFFFFFF,
       [](const Renderer& r) { return r.vdp2.rotation[1].planeWide == 1; }},
      {"sprite type", kAtVdp2 + offsetof(Vdp2Regs, spriteType), 1, 0xF3,
       [](const Renderer& r) { return r.vdp2.spriteType == 3; }},
      {"colour RAM mode", kAtVdp2 + offsetof(Vdp2Regs, colorRamMode), 1, 0x42,
       [](const Renderer& r) { return r.vdp2.colorRamMode == 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Stream stream = good;
    std::memcpy(stream.data() + c.at, &c.stored, c.size);
    SoftwareRig target;
    CopyMemories(target, rig);
    ASSERT_TRUE(Load(target.r(), stream).ok);
    EXPECT_TRUE(c.inRange(target.r()));
    ASSERT_GE(target.r().picture.size(), size_t{target.r().width} * target.r().height);
    const video_testing::Picture& picture = target.Frame();
    EXPECT_EQ(picture.pixels.size(), size_t{picture.width} * picture.height);
    target.r().BeginDrawing();
    target.r().DrawCommand(0);
    target.r().EndDrawing();
    target.r().EraseFramebuffer(0);
  }
}

} // namespace
