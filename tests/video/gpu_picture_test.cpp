// The GPU renderer on Vulkan (lavapipe under Xvfb) at internal scale 1:
// VDP1 quads drawn into the sprite framebuffer word by word, erases and
// swaps, and composed pictures read back and compared with hand-computed
// ones. Skipped without a display (scripts/test starts one).

#ifdef SKYREND_HAVE_GPU_RENDERER

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gpu_device.h"
#include "gpu_rig.h"

using namespace vantor::video;
using video_testing::CommandWords;

namespace {

using namespace vantor::video::vdp2reg;

// Opaque output pixel of a 15-bit colour. WidenRgb555 carries the word's bit 15 up to bit 31, so
// the top byte is masked off and set to 0xFF: 0x001F and 0x801F both give 0xFF0000F8, with red in
// the low byte.
uint32_t Rgb(uint16_t c) { return 0xFF000000u | (WidenRgb555(c) & 0xFFFFFF); }

class GpuPicture : public video_testing::GpuTest {
protected:
  video_testing::GpuRig rig;
  // Bound to the renderer inside rig, so rig has to stay declared above it: members are
  // initialised in declaration order.
  Renderer& r = rig.r();
  // Frames handed to the callback since the test began. DrawAndShow expects exactly one, so a test
  // that uses it after another frame has to zero this first.
  uint32_t delivered = 0;

  void SetUp() override {
    GpuTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone; without this
    // check the fixture would go on with no usable device.
    if (IsSkipped() || HasFatalFailure())
      return;
    r.frameCallback = [this](const Frame& frame) {
      ++delivered;
      gpu.Draw(frame);
    };
    rig.Reg(kTvmd, 0x8000);
    r.LatchDisplayMode();
    r.SetResolution(320, 224, false);
    rig.Reg(kSpctl, 0x0020); // mixed: words with bit 15 are RGB
    rig.Reg(kPrisa, 0x0005); // at priority 5
  }

  // Runs one whole frame of the 224-line mode. The callback fires before this returns, so the
  // textures and the picture can be read back straight afterwards.
  void RunFrame() {
    r.BeginFrame();
    for (uint32_t line = 0; line < 224; ++line)
      r.RenderLine(line);
    r.EndFrame();
  }
  // Reads one sprite framebuffer back as 16-bit words, row after row. The tests index it as 320 *
  // y + x, which holds because the scale is 1 and the framebuffer is 320 wide.
  std::vector<uint16_t> Sprites(uint32_t which) {
    std::vector<uint16_t> words(static_cast<size_t>(gpu.spriteWidth) * gpu.spriteHeight);
    EXPECT_TRUE(gpu.Download(gpu.textures[which], gpu.spriteWidth, gpu.spriteHeight, 2, words.data()));
    return words;
  }
  std::vector<uint32_t> Picture() {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(gpu.Read(pixels));
    EXPECT_EQ(pixels.size(), 320u * 224);
    return pixels;
  }
  // Draws the commands, swaps so that they are shown, and runs a frame.
  template <size_t N>
  void DrawAndShow(const std::array<CommandWords, N>& list) {
    // The commands land in the framebuffer being drawn; the swap makes it the shown one, and the
    // frame then carries both to the GPU. Without the swap the words would stay in kDrawSprites
    // and the picture would not show them.
    rig.Draw(list);
    r.SwapFramebuffer();
    RunFrame();
    ASSERT_EQ(delivered, 1u);
  }
};

TEST_F(GpuPicture, NormalSpriteShowsEachTexelAtItsDot) {
  // Texel (x, y) holds x in the red bits and y in the green bits, so all 256 words differ and a
  // shifted, flipped or swapped texel is caught. SRCA counts 8 bytes (0x200 is 0x1000), and SIZE
  // 0x0210 is 2 * 8 dots wide and 16 high.
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      rig.Vdp1Poke16(0x1000 + 2 * (16 * y + x), static_cast<uint16_t>(0x8000 | (x + 32 * y)));
  DrawAndShow(std::array<CommandWords, 1>{CommandWords{.ctrl = 0, .pmod = 0x28, .srca = 0x200, .size = 0x0210,
                                                       .xa = 10, .ya = 20}});
  const std::vector<uint16_t> words = Sprites(Gpu::kDisplaySprites);
  const std::vector<uint32_t> picture = Picture();
  for (uint32_t y = 0; y < 224; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      const bool inside = x >= 10 && x < 26 && y >= 20 && y < 36;
      // Dot (12, 21) takes texel (2, 1), thus 0x8000 | (2 + 32) = 0x8022. Dots outside the sprite
      // keep word 0 and show the black back screen.
      const uint16_t want = inside ? static_cast<uint16_t>(0x8000 | ((x - 10) + 32 * (y - 20))) : 0;
      ASSERT_EQ(words[320 * y + x], want) << x << "," << y;
      ASSERT_EQ(picture[320 * y + x], inside ? Rgb(want) : 0xFF000000u) << x << "," << y;
    }
  }
}

// One command and the framebuffer words it must leave. The two vectors run in parallel: words[i]
// is expected at dots[i], so they need the same length.
struct WordCase {
  const char* name;
  uint16_t fbcr; // FBCR bit 4: end of sprite
  CommandWords command;
  std::vector<std::pair<uint32_t, uint32_t>> dots; // (x, y) checked
  std::vector<uint16_t> words;                     // expected words there
};

TEST_F(GpuPicture, QuadShaderColourModesAndRules) {
  // 4-bit texture at 0x2000, 8 texels wide: 1 2 F 4 0 6 7 8.
  const uint8_t nibbles[4] = {0x12, 0xF4, 0x06, 0x78};
  for (uint32_t i = 0; i < 4; ++i)
    rig.vdp1Ram[0x2000 + i] = nibbles[i];
  // 16 RGB texels at 0x3000, texel i = 0x8000 | i.
  for (uint32_t i = 0; i < 16; ++i)
    rig.Vdp1Poke16(0x3000 + 2 * i, static_cast<uint16_t>(0x8000 | i));
  // Gouraud table at 0x4000: all four corners neutral (16, 16, 16).
  for (uint32_t i = 0; i < 4; ++i)
    rig.Vdp1Poke16(0x4000 + 2 * i, 0x4210);

  // In the first case bank 0x0120 plus texel 1 gives 0x0121, while texels F and 0 leave their dots
  // at 0. The shrinks put 16 texels on 8 dots: dot 7 reads texel 15 or 14 in high-speed mode,
  // depending on FBCR bit 4. Half luminance halves each 5-bit channel separately: 31 becomes 15,
  // so 0x7FFF becomes 0x3DEF, and 0x8C63 (3, 3, 3) becomes 0x8421 with its top bit kept. Mesh
  // draws the dots whose x + y is even.
  const WordCase cases[] = {
      {"4-bit bank: an end code drops only its texel, 0 is transparent", 0,
       {.ctrl = 0, .pmod = 0x00, .colr = 0x0120, .srca = 0x400, .size = 0x0101, .xa = 0, .ya = 0},
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
       {0x0121, 0x0122, 0, 0x0124, 0, 0x0126}},
      {"end codes drawn when ECD is set, transparent dots when SPD is set", 0,
       {.ctrl = 0, .pmod = 0xC0, .colr = 0x0120, .srca = 0x400, .size = 0x0101, .xa = 0, .ya = 0},
       {{2, 0}, {4, 0}},
       {0x012F, 0x0120}},
      {"high-speed shrink with end of sprite 1 samples the odd texels", 0x10,
       {.ctrl = 1, .pmod = 0x1028, .srca = 0x600, .size = 0x0201, .xa = 0, .ya = 0, .xc = 7, .yc = 0},
       {{0, 0}, {1, 0}, {7, 0}},
       {0x8001, 0x8003, 0x800F}},
      {"high-speed shrink with end of sprite 0 samples the even texels", 0,
       {.ctrl = 1, .pmod = 0x1028, .srca = 0x600, .size = 0x0201, .xa = 0, .ya = 0, .xc = 7, .yc = 0},
       {{0, 0}, {1, 0}, {7, 0}},
       {0x8000, 0x8002, 0x800E}},
      {"without high-speed shrink the texel counter runs from the first texel to the last", 0x10,
       {.ctrl = 1, .pmod = 0x0028, .srca = 0x600, .size = 0x0201, .xa = 0, .ya = 0, .xc = 7, .yc = 0},
       {{0, 0}, {1, 0}, {7, 0}},
       {0x8000, 0x8002, 0x800F}},
      {"half luminance", 0,
       {.ctrl = 4, .pmod = 0x02, .colr = 0x7FFF, .xa = 0, .ya = 0, .xb = 3, .yb = 0, .xc = 3, .yc = 0, .xd = 0, .yd = 0},
       {{0, 0}, {3, 0}},
       {0x3DEF, 0x3DEF}},
      {"half luminance keeps the MSB", 0,
       {.ctrl = 4, .pmod = 0x02, .colr = 0x8C63, .xa = 0, .ya = 0, .xb = 3, .yb = 0, .xc = 3, .yc = 0, .xd = 0, .yd = 0},
       {{1, 0}},
       {0x8421}},
      {"neutral Gouraud leaves the colour", 0,
       {.ctrl = 4, .pmod = 0x04, .colr = 0x1234, .xa = 0, .ya = 0, .xb = 3, .yb = 0, .xc = 3, .yc = 3, .xd = 0, .yd = 3,
        .grda = 0x800},
       {{0, 0}, {3, 3}},
       {0x1234, 0x1234}},
      {"mesh skips every other dot", 0,
       {.ctrl = 4, .pmod = 0x100, .colr = 0x0555, .xa = 0, .ya = 0, .xb = 3, .yb = 0, .xc = 3, .yc = 3, .xd = 0, .yd = 3},
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}},
       {0x0555, 0, 0x0555, 0}},
      {"a point line covers exactly its dot", 0,
       {.ctrl = 6, .colr = 0x0777, .xa = 5, .ya = 5, .xb = 5, .yb = 5},
       {{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}},
       {0x0777, 0, 0, 0, 0}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sprite framebuffers persist from frame to frame, so the GPU side is rebuilt for each case.
    // Otherwise words of an earlier case could sit in dots that are expected to be 0.
    gpu.Shutdown();
    ASSERT_TRUE(gpu.Init(device));
    gpu.SetOutputSize(320, 224);
    // Written before the draw, so that the command runs under this case's setting; the two
    // high-speed shrink cases differ in nothing else.
    r.WriteVdp1Reg(2, c.fbcr);
    rig.Draw(c.command);
    RunFrame();
    // No swap has taken place, so the result is still in the framebuffer being drawn.
    const std::vector<uint16_t> words = Sprites(Gpu::kDrawSprites);
    for (size_t i = 0; i < c.dots.size(); ++i)
      EXPECT_EQ(words[320 * c.dots[i].second + c.dots[i].first], c.words[i])
          << "dot " << c.dots[i].first << "," << c.dots[i].second;
  }
}

TEST_F(GpuPicture, ClipsBoundTheQuad) {
  // The clip commands come ahead of the quad because they apply to what is drawn after them. PMOD
  // 0x600 turns user clipping on and selects the outside of its window, and the quad reaches to 40
  // so that the system clip at 29 cuts it too.
  DrawAndShow(std::array<CommandWords, 3>{
      CommandWords{.ctrl = 9, .xc = 29, .yc = 29},
      CommandWords{.ctrl = 8, .xa = 5, .ya = 6, .xc = 10, .yc = 8},
      CommandWords{.ctrl = 4, .pmod = 0x600, .colr = 0x8001, .xa = 0, .ya = 0, .xb = 40, .yb = 0, .xc = 40, .yc = 40,
                   .xd = 0, .yd = 40}});
  const std::vector<uint16_t> words = Sprites(Gpu::kDisplaySprites);
  for (uint32_t y = 0; y < 40; ++y)
    for (uint32_t x = 0; x < 40; ++x) {
      const bool inSystem = x <= 29 && y <= 29;
      // Both windows include their last dot: (10, 8) is still masked out, (11, 8) is drawn, and
      // (30, 0) falls to the system clip.
      const bool inUser = x >= 5 && x <= 10 && y >= 6 && y <= 8;
      ASSERT_EQ(words[320 * y + x], inSystem && !inUser ? 0x8001 : 0) << x << "," << y;
    }
}

TEST_F(GpuPicture, EraseFillsTheShownFramebuffer) {
  r.WriteVdp1Reg(6, 0x8421);
  r.WriteVdp1Reg(8, (1 << 9) | 2);   // left 8, top 2
  r.WriteVdp1Reg(0xA, (3 << 9) | 4); // right 24 (exclusive), bottom 4 (inclusive)
  // Swap first, then erase: the erase goes to the framebuffer shown at that moment, and a later
  // swap would move the result to the drawing side. Horizontal limits count 8 dots, so 1 and 3
  // give x 8 to 23, with rows 2 to 4.
  r.SwapFramebuffer();
  r.EraseFramebuffer(0);
  RunFrame();
  const std::vector<uint16_t> words = Sprites(Gpu::kDisplaySprites);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      ASSERT_EQ(words[320 * y + x], x >= 8 && x < 24 && y >= 2 && y <= 4 ? 0x8421 : 0) << x << "," << y;
}

TEST_F(GpuPicture, SpriteFramebuffersPersistAndFollowSwaps) {
  // All four corners on one dot make a quad of a single dot, found at index 320 + 1.
  rig.Draw(CommandWords{.ctrl = 4, .colr = 0x8003, .xa = 1, .ya = 1, .xb = 1, .yb = 1, .xc = 1, .yc = 1, .xd = 1, .yd = 1});
  RunFrame();
  EXPECT_EQ(Sprites(Gpu::kDrawSprites)[320 + 1], 0x8003);
  EXPECT_EQ(Sprites(Gpu::kDisplaySprites)[320 + 1], 0);
  // The next frame only swaps: the drawn framebuffer is shown, unchanged.
  r.SwapFramebuffer();
  RunFrame();
  EXPECT_EQ(Sprites(Gpu::kDisplaySprites)[320 + 1], 0x8003);
  EXPECT_EQ(Picture()[320 + 1], Rgb(0x8003));
  // After a state load both start blank.
  r.frame.reset = 1;
  // The reset has to clear both framebuffers; the shown one still held 0x8003 after the last
  // frame.
  RunFrame();
  EXPECT_EQ(Sprites(Gpu::kDisplaySprites)[320 + 1], 0);
  EXPECT_EQ(Sprites(Gpu::kDrawSprites)[320 + 1], 0);
}

TEST_F(GpuPicture, PrioritiesBackColourShadowAndOffset) {
  // Back colour 0x001F (red) for every line.
  rig.Reg(kBktau, 0x0000);
  // The back colour table sits at VRAM address 0, clear of the bitmap at 0x40000.
  rig.Poke16(0, 0x001F);
  // NBG0: 256-colour bitmap at 0x40000 whose dot holds code 2 in columns
  // 0-99 and 0 (transparent) elsewhere, at priority 4.
  video_testing::BitmapNbg0(rig, 4);
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 100; ++x)
      rig.vram[0x40000 + 512 * y + x] = 2;
  rig.Cram16(2, 0x03E0); // green
  // The back screen's own shadow bit stays 0, which is why the shadow sprite at x 150-159 must
  // leave red unchanged.
  rig.Reg(kSdctl, 0x0001); // NBG0 takes shadows
  // Sprites: RGB 0x7C00 (blue) at x 50-59 (priority 5 over NBG0's 4);
  // palette words 0x07FE (normal-shadow code of type 0) at x 60-69 over
  // NBG0 and at x 150-159 over the back screen.
  DrawAndShow(std::array<CommandWords, 3>{
      CommandWords{.ctrl = 4, .colr = 0xFC00, .xa = 50, .ya = 0, .xb = 59, .yb = 0, .xc = 59, .yc = 9, .xd = 50, .yd = 9},
      CommandWords{.ctrl = 4, .colr = 0x07FE, .xa = 60, .ya = 0, .xb = 69, .yb = 0, .xc = 69, .yc = 9, .xd = 60, .yd = 9},
      CommandWords{.ctrl = 4, .colr = 0x07FE, .xa = 150, .ya = 0, .xb = 159, .yb = 0, .xc = 159, .yc = 9, .xd = 150,
                   .yd = 9}});
  const std::vector<uint32_t> picture = Picture();
  const uint32_t green = Rgb(0x03E0), red = Rgb(0x001F), blue = Rgb(0x7C00);
  // A shadow halves each channel. Clearing the low bit of each byte before the shift keeps it from
  // spilling into the channel below: 0xF800 becomes 0x7C00.
  const uint32_t darkGreen = 0xFF000000u | ((green & 0xFEFEFE) >> 1);
  struct Probe {
    uint32_t x, y, want;
  };
  // The probes sit on both sides of the edges: 49/50 and 59/60 around the blue quad, 69/70 at the
  // end of the shadow, 99/100 where the bitmap turns transparent, and y 10 just below the quads.
  const Probe probes[] = {
      {0, 0, green},       {49, 5, green}, {50, 5, blue},  {59, 9, blue}, {60, 5, darkGreen},
      {69, 0, darkGreen},  {70, 5, green}, {99, 5, green}, {100, 5, red}, {155, 5, red},
      {60, 10, green},     {200, 100, red},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(picture[320 * p.y + p.x], p.want) << p.x << "," << p.y;

  // Colour offset A on NBG0: red +0x40, green -0x100 (clamped), blue +0xFF.
  delivered = 0;
  rig.Reg(kClofen, 0x0001);
  rig.Reg(kCoar, 0x040);
  // Offsets are 9-bit two's complement, so 0x100 is -256. Green (0, 0xF8, 0) becomes 0x40, 0 and
  // 0xFF, which reads as 0xFFFF0040.
  rig.Reg(kCoar + 2, 0x100);
  rig.Reg(kCoar + 4, 0x0FF);
  RunFrame();
  EXPECT_EQ(Picture()[320 * 100 + 10], 0xFFFF0040u);
}

// A plain TEST: the Gpu is never initialised here, so these size rules are checked without a
// device or display.
TEST(GpuSizes, FromTheOutputAndTheWindow) {
  Gpu gpu;
  struct ScaleCase {
    int32_t internal;
    uint32_t requested, sprites, scale, samples;
  };
  // Internal scale 0 lets the output height decide: 5 for 480 lines, 1 for 16. A request of 12 is
  // held to 8, and 8 * 224 = 1792 rows over 480 is about 3.7 per output row, giving 4 samples.
  // With 224 rows over 16 the ratio is 14, yet the count stays at 4.
  const ScaleCase scales[] = {{0, 480, 224, 5, 2}, {12, 480, 224, 8, 4}, {1, 224, 224, 1, 1}, {0, 16, 224, 1, 4}};
  for (const ScaleCase& c : scales) {
    const uint32_t s = SpriteScale(c.internal, c.requested, c.sprites);
    EXPECT_EQ(s, c.scale) << c.internal << " " << c.requested;
    EXPECT_EQ(SampleCount(c.sprites, s, c.requested), c.samples) << c.internal << " " << c.requested;
  }
  // The full height fits: 1080 * 4/3 = 1440 wide, leaving (1920 - 1440) / 2 = 240 at the left. The
  // tall window below is bound by its width instead: 800 / (4/3) = 600, with (1000 - 600) / 2 =
  // 200 above.
  const Letterbox wide = FitPicture(1920, 1080, 4.0f / 3.0f);
  EXPECT_EQ(wide.x, 240u);
  EXPECT_EQ(wide.y, 0u);
  EXPECT_EQ(wide.width, 1440u);
  EXPECT_EQ(wide.height, 1080u);
  const Letterbox tall = FitPicture(800, 1000, 4.0f / 3.0f);
  EXPECT_EQ(tall.width, 800u);
  EXPECT_EQ(tall.height, 600u);
  EXPECT_EQ(tall.y, 200u);
  // A size of zero is raised to the minimum of 16, so no empty output is requested.
  gpu.SetOutputSize(0, 0);
  EXPECT_EQ(gpu.requestedWidth, 16u);
  EXPECT_EQ(gpu.requestedHeight, 16u);
}

TEST_F(GpuPicture, HudBlendsOverTheOutputAndCanBeReplaced) {
  RunFrame(); // back colour black everywhere
  std::vector<uint32_t> hud(4 * 4, 0);
  hud[0] = 0xFFFFFFFFu; // opaque white top-left texel
  gpu.SetHudLayer(hud.data(), 4, 4);
  std::vector<uint32_t> shown;
  ASSERT_TRUE(gpu.ReadShown(shown));
  EXPECT_EQ(shown[0], 0xFFFFFFFFu);
  // No opaque HUD texel covers the last dot, so the black picture shows through; the mask leaves
  // alpha out of the comparison.
  EXPECT_EQ(shown[320 * 223 + 319] & 0xFFFFFF, 0u);
  // A new HUD replaces the old one instead of piling onto it.
  hud[0] = 0;
  // This HUD is wholly transparent and no new frame is run, so white would remain here if it were
  // blended over the previous result.
  gpu.SetHudLayer(hud.data(), 4, 4);
  ASSERT_TRUE(gpu.ReadShown(shown));
  EXPECT_EQ(shown[0] & 0xFFFFFF, 0u);
}

} // namespace

#endif
