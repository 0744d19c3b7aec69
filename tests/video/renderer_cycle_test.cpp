// The renderer's cycle driven as the machine drives it: modes, the picture
// and its size per display mode, the display bit and its latch, the border
// fill, reset, VDP1 command lists and their debugging listings, and the
// shut-down report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "software_rig.h"

using namespace vantor::video;
using video_testing::Opaque555;
using video_testing::SoftwareRig;
using video_testing::VideoRig;

namespace {

constexpr uint32_t kTvmd = 0x00, kMzctl = 0x22, kBktau = 0xAC, kBktal = 0xAE, kRprctl = 0xB2, kCcctl = 0xEC;
constexpr uint32_t kBlack = 0xFF000000u;

// The back screen at VRAM 0x7FFFE, one colour for every line.
void BackColour(VideoRig& rig, uint16_t color) {
  // The two registers hold one address counted in 16-bit words: 0x3 above 0xFFFF gives 0x3FFFF,
  // and twice that is byte 0x7FFFE, where the colour is poked.
  rig.Reg(kBktau, 0x0003);
  rig.Reg(kBktal, 0xFFFF);
  rig.Poke16(0x7FFFE, color);
}

// No mode is set here, so the renderer stays in the one it starts with.
TEST(RendererModes, OffTracksRegistersAndFramebuffersButDrawsNothing) {
  VideoRig rig;
  Renderer& r = rig.r();
  std::vector<std::pair<uint32_t, uint32_t>> calls;
  r.presentCallback = [&](const uint32_t*, uint32_t w, uint32_t h) { calls.push_back({w, h}); };
  rig.Reg(kTvmd, 0x8000);
  // The display bit is set and latched, so the empty results below come from the mode and not from
  // a blanked display.
  r.LatchDisplayMode();
  r.BeginFrame();
  for (uint32_t line = 0; line < 224; ++line)
    r.RenderLine(line);
  r.EndFrame();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(r.frames, 0u);
  EXPECT_TRUE(r.picture.empty());
  EXPECT_EQ(r.vdp2.display, 1) << "registers are still decoded";

  // The index starts at 1 and a swap toggles it, so two swaps bring it back even though no picture
  // is produced.
  EXPECT_EQ(r.displayedFramebuffer, 1u);
  r.SwapFramebuffer();
  EXPECT_EQ(r.displayedFramebuffer, 0u);
  r.SwapFramebuffer();
  EXPECT_EQ(r.displayedFramebuffer, 1u);

  testing::internal::CaptureStderr();
  r.Report();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(RendererModes, SoftwarePictureIsOpaqueBlackBeforeTheFirstFrame) {
  SoftwareRig rig;
  ASSERT_EQ(rig.r().picture.size(), 704u * 512u);
  for (uint32_t pixel : rig.r().picture)
    ASSERT_EQ(pixel, kBlack);
  // The display bit was never set, so the whole frame stays blank at the starting size of 320 x
  // 224.
  const auto& picture = rig.Frame();
  EXPECT_EQ(picture.width, 320u);
  EXPECT_EQ(picture.height, 224u);
  EXPECT_EQ(picture.At(319, 223), kBlack);
  EXPECT_EQ(rig.r().frames, 1u);
}

TEST(RendererModes, PictureSizeFollowsTheDisplayMode) {
  struct Case {
    uint32_t width, height;
    bool exclusive;
  };
  // The last two cases share a size and differ in the exclusive flag alone, which changes how many
  // lines a frame is driven with.
  const Case cases[] = {{320, 224, false}, {352, 240, false}, {640, 448, false}, {704, 480, false}, {704, 480, true}};
  SoftwareRig rig;
  BackColour(rig, 0x001F);
  rig.DisplayOn();
  for (const Case& c : cases) {
    rig.r().SetResolution(c.width, c.height, c.exclusive);
    // A 448 or 480 line picture outside exclusive mode is interlaced, so a frame renders half its
    // lines (480 / 2 = 240) and must still present the full height. In exclusive mode all 480 are
    // rendered.
    const auto& picture = rig.Frame(c.height >= 448 && !c.exclusive ? c.height / 2 : c.height);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.pixels.size(), static_cast<size_t>(c.width) * c.height);
    EXPECT_GE(rig.r().picture.size(), 704u * 512u) << "the picture is never shrunk";
  }
}

TEST(RendererModes, SetResolutionFillsThePictureWithTheBorder) {
  SoftwareRig rig;
  BackColour(rig, 0x03E0);
  rig.DisplayOn();
  rig.Frame(); // reads the back colour
  rig.r().SetResolution(352, 240, false);
  EXPECT_EQ(rig.r().picture[0], kBlack) << "without border mode the border is black";
  // No latch call stands between this write and SetResolution, yet the fill must already follow
  // the border bit, 0x0100.
  rig.Reg(kTvmd, 0x8100); // border mode: the back colour
  rig.r().SetResolution(320, 224, false);
  EXPECT_EQ(rig.r().picture[0], Opaque555(0x03E0));
  // Rows are packed at the current width, not at 704, so index 71,679 is the bottom right dot of a
  // 320 x 224 picture.
  EXPECT_EQ(rig.r().picture[320 * 224 - 1], Opaque555(0x03E0));

  rig.r().Reset(true);
  // The loop covers the whole buffer, including the part beyond the current 320 x 224 picture.
  for (uint32_t pixel : rig.r().picture)
    ASSERT_EQ(pixel, kBlack);
  EXPECT_TRUE(rig.r().active) << "the mode survives a reset";
}

TEST(RendererDisplay, ClearingTheDisplayBitBlanksAtOnceSettingItWaitsForTheLatch) {
  SoftwareRig rig;
  Renderer& r = rig.r();
  BackColour(rig, 0x001F);
  rig.DisplayOn();
  const uint32_t blue = Opaque555(0x001F);
  r.BeginFrame();
  r.RenderLine(0);
  rig.Reg(kTvmd, 0x0000);
  r.RenderLine(1);
  rig.Reg(kTvmd, 0x8000);
  r.RenderLine(2);
  r.EndFrame();
  const auto& first = rig.presented.back();
  EXPECT_EQ(first.At(0, 0), blue);
  EXPECT_EQ(first.At(0, 1), kBlack);
  EXPECT_EQ(first.At(0, 2), kBlack) << "a set display bit shows only after the latch";
  r.LatchDisplayMode();
  EXPECT_EQ(rig.Frame().At(5, 100), blue);

  // With the border mode latched, a blanked line is the back colour.
  rig.Reg(kTvmd, 0x0100);
  r.LatchDisplayMode();
  EXPECT_EQ(rig.Frame().At(5, 100), blue);
}

// A command table entry of 16 words at a VDP1 VRAM address.
void Entry(VideoRig& rig, uint32_t address, std::initializer_list<uint16_t> words) {
  uint32_t at = address;
  for (uint16_t w : words) {
    // The mask is applied to each byte's address, so an entry may run past 0x7FFFF and go on at 0.
    // Words not given keep what the memory held.
    rig.vdp1Ram[at & 0x7FFFF] = static_cast<uint8_t>(w >> 8);
    rig.vdp1Ram[(at + 1) & 0x7FFFF] = static_cast<uint8_t>(w);
    at += 2;
  }
}

TEST(RendererDraws, CommandListsAreReadBigEndianAndSwappedAtTheEnd) {
  VideoRig rig;
  Renderer& r = rig.r();
  Entry(rig, 0x100, {0x0000, 0x0000, 0x0080, 0x1234, 0x0100, 0x0210, 10, 20});
  // An entry at the very end of VRAM wraps to its start.
  Entry(rig, 0x7FFF0, {0x0004, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  r.BeginDrawing();
  EXPECT_EQ(r.drawing, 1);
  r.DrawCommand(0x100);
  r.DrawCommand(0x7FFF0);
  ASSERT_EQ(r.commands.size(), 2u);
  EXPECT_EQ(r.commands[0].address, 0x100u);
  EXPECT_EQ(r.commands[0].words[3], 0x1234);
  EXPECT_EQ(r.commands[0].words[7], 20);
  EXPECT_EQ(r.commands[1].words[7], 6);
  EXPECT_EQ(r.commands[1].words[8], 7) << "the ninth word comes from VRAM address 0";
  r.EndDrawing();
  EXPECT_EQ(r.drawing, 0);
  EXPECT_EQ(r.draws, 1u);
  EXPECT_TRUE(r.commands.empty());
  ASSERT_EQ(r.previousCommands.size(), 2u);
  EXPECT_EQ(r.previousCommands[1].address, 0x7FFF0u);

  r.BeginDrawing();
  r.DrawCommand(0x100);
  r.EndDrawing();
  // The finished list replaces the one before it: one command now, not three.
  EXPECT_EQ(r.previousCommands.size(), 1u);
  EXPECT_EQ(r.draws, 2u);
}

// Sets an environment variable for the life of a test.
struct ScopedEnv {
  const char* name;
  // The pointer is kept for the destructor, so the name must outlive the object; string literals
  // do. Tests declare this ahead of the rig, so the variable is set before the renderer is built
  // and removed after it is destroyed.
  ScopedEnv(const char* n, const char* value) : name(n) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(name); }
};

// A sprite at (10, -5) of 16 x 16 texels and a polygon whose second point's
// X has a bit above the 13 the VDP1 reads.
void TwoCommands(VideoRig& rig) {
  // The listing shows these words decoded: 0x0400 * 8 is source 0x2000, 0x0210 is 2 * 8 dots wide
  // by 16 high, and 0xFFFB is -5.
  Entry(rig, 0x20, {0x0000, 0x0000, 0x0088, 0x0005, 0x0400, 0x0210, 10, 0xFFFB});
  // 0x2064 is 8292 as a plain number and 100 in its low 13 bits. The dump prints the first, while
  // the coordinate range of the info line uses the second.
  Entry(rig, 0x40, {0x0004, 0x0000, 0x00C0, 0x7FFF, 0, 0, 0, 0, 0x2064, 0, 100, 50, 0xFFEC, 50});
  Entry(rig, 0x60, {0x000A, 0x0000, 0, 0, 0, 0, 0x0010, 0x0020, 0, 0, 0x0030, 0x0040});
}

void Draw(Renderer& r) {
  r.BeginDrawing();
  for (uint32_t a : {0x20u, 0x40u, 0x60u})
    r.DrawCommand(a);
  r.EndDrawing();
}

TEST(RendererDraws, DumpListsTheCommandsOfTheChosenDraw) {
  const std::string listing =
      "cmd 00020 type 0 mode 0088 colr 0005 src 02000 size 16x16 A 10,-5 B 0,0 C 0,0 D 0,0\n"
      "cmd 00040 type 4 mode 00C0 colr 7FFF src 00000 size 0x0 A 0,0 B 8292,0 C 100,50 D -20,50\n"
      "cmd 00060 type A: 16,32 48,64\n";
  struct Case {
    const char* value;
    int listedDraw;
  };
  // Draws count from 0, and a value that is not a number picks draw 0.
  const Case cases[] = {{"0", 0}, {"2", 2}, {"draw", 0}};
  for (const Case& c : cases) {
    ScopedEnv env("VANTOR_VDP1_DUMP", c.value);
    VideoRig rig;
    TwoCommands(rig);
    // Running on to a fourth draw shows that the listing appears once and not again afterwards.
    for (int draw = 0; draw < 4; ++draw) {
      testing::internal::CaptureStderr();
      Draw(rig.r());
      EXPECT_EQ(testing::internal::GetCapturedStderr(), draw == c.listedDraw ? listing : "")
          << c.value << " draw " << draw;
    }
  }
}

TEST(RendererDraws, InfoDescribesEveryFiveHundredthDraw) {
  ScopedEnv env("VANTOR_VDP1_INFO", "1");
  VideoRig rig;
  TwoCommands(rig);
  testing::internal::CaptureStderr();
  // Counting from 1, 999 draws include the 500th but stop short of the 1000th, so exactly one
  // description is expected.
  for (int draw = 0; draw < 999; ++draw)
    Draw(rig.r());
  // The 256 texels are the sprite's 16 x 16. The type A entry counts as a command but not towards
  // the coordinates, as its 64 would have raised the Y maximum above 50.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vdp1: fb 512x256 8bit 0 rot 0 hdtv 0 DIE 0 DIL 0 swapmode 0 vbe 0 erase (0,0)-(0,0)=0000 sysclip "
            "512,256 userclip 0,0-512,256 local 0,0 | 3 cmds, texels 256, max 16x16, coords x -20..100 y -5..50, "
            "vram writes while drawing 0, vdp2 320x224\n");
}

TEST(RendererReport, SoftwareModeNamesTheFeaturesLinesWentWithout) {
  SoftwareRig rig;
  rig.DisplayOn();
  rig.Reg(kMzctl, 0x0001);  // NBG0 mosaic
  rig.Reg(kCcctl, 0x0001);  // NBG0 colour calculation
  rig.Reg(0x20, 0x0001);    // NBG0 on
  rig.r().WriteVdp1Reg(0x00, 0x0002); // framebuffer rotation
  // One frame of 224 lines, with the features asked for throughout, gives the count of 224 in each
  // message.
  rig.Frame();
  Renderer& r = rig.r();
  // A draw with no commands still adds to the count of draws reported.
  r.BeginDrawing();
  r.EndDrawing();
  testing::internal::CaptureStderr();
  r.Report();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "video: 1 frames, the VDP1 drew 1 times\n"
            "video: sprites (framebuffer rotation): 224 lines drawn without something they ask for\n"
            "video: NBG0: 224 lines drawn without something they ask for\n"
            "video: composition (colour calculation): 224 lines drawn without something they ask for\n");
}

TEST(RendererRegisters, RotationReloadRequestsComeFromRprctl) {
  VideoRig rig;
  // The low byte belongs to set A and the high byte to set B, with bit 0 for X, bit 1 for Y and
  // bit 2 for KA: 0x05 asks for A's X and KA, 0x06 for B's Y and KA.
  rig.Reg(kRprctl, 0x0605);
  const RotationParams& a = rig.v().rotation[0];
  const RotationParams& b = rig.v().rotation[1];
  EXPECT_EQ(a.reloadX, 1);
  EXPECT_EQ(a.reloadY, 0);
  EXPECT_EQ(a.reloadKA, 1);
  EXPECT_EQ(b.reloadX, 0);
  EXPECT_EQ(b.reloadY, 1);
  EXPECT_EQ(b.reloadKA, 1);
  // No line has been rendered yet, so the requests are still pending and decoding an unrelated
  // register must not drop them.
  rig.Reg(0x20, 0x0000); // another write keeps them
  EXPECT_EQ(rig.v().rotation[0].reloadX, 1);
}

} // namespace
