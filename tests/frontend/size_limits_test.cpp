// Sizes beyond what the GPU and the display take: brought within them with
// one line, in the game program under Xvfb with lavapipe as in the rules
// themselves; and the runs that can't make their window or their picture
// ending with status 1 after the shut-down, recording and hash log kept.

#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/frontend_sdl.h"
#include "frontend/size_limits.h"
#include "frontend/window.h"
#include "frontend_fixture.h"
#include "frontend_running.h"
#include "window_fixture.h"

namespace {

using front_test::AppResult;
using front_test::PatternDisc;
using front_test::ReadText;
using front_test::RunApp;

// Counts newline characters, so a last line without its newline would not count. The hash log
// checks below expect 2 after two frames, which holds only if each frame's line is ended.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(SizeLimits, TheWindowFitsTheDisplay) {
  struct Case {
    // A display of 0x0 gives no display size to bound by. Only the largest size of a window is
    // left then, and the line says so in other words.
    int32_t scale, displayWidth, displayHeight, opened;
    const char* line; // empty: nothing said
  };
  // One step of scale is 320x240, and the smaller quotient wins: 1280x720 gives min(4, 3) = 3,
  // 1920x1080 gives min(6, 4) = 4. Scale 3 on 1280x720 fills the height exactly and passes in
  // silence. 200x100 gives 0, which is raised to 1, so that window is larger than its display. 0
  // and -7 are raised to 1 without a line. 2147483647 times 320 does not fit in 32 bits, so the
  // bound must not rest on such a product.
  const Case cases[] = {
      {3, 1280, 720, 3, ""},
      {0, 1280, 720, 1, ""},
      {-7, 1280, 720, 1, ""},
      {4, 1280, 720, 3, "window: --scale 4 is larger than the display (1280x720): opening at 3\n"},
      {2147483647, 1920, 1080, 4, "window: --scale 2147483647 is larger than the display (1920x1080): opening at 4\n"},
      {5, 200, 100, 1, "window: --scale 5 is larger than the display (200x100): opening at 1\n"},
      {10000, 0, 0, 102, "window: --scale 10000 is larger than a window can be: opening at 102\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // The bound both returns the scale and prints its line, so the capture has to start before the
    // call. Comparing the whole text also makes the silent rows fail if anything is printed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(port::BoundWindowScale(c.scale, c.displayWidth, c.displayHeight), c.opened);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

TEST(SizeLimits, GpuSizesFitTheDeviceAndTheWidestPicture) {
  struct Case {
    const char* what;
    float aspect;
    uint32_t outputWidth, outputHeight;
    int32_t internalScale;
    uint32_t maxTextureSide;
    uint32_t wantWidth, wantHeight;
    int32_t wantScale;
    const char* said; // a part of the line, empty: nothing said
  };
  // The limit for a side is the smaller of 8192 and the device's own: 16384 gives 8192, 4096 gives
  // 4096. Each side is cut for itself, so 4294967295x1 becomes 4096x1 and the shape is not kept. A
  // width or an internal scale of 0 passes through unchanged. The same scale limit of 8 drops to 4
  // on the device with 4096 a side.
  const Case cases[] = {
      {"all within", 16.0f / 9.0f, 1920, 1080, 4, 16384, 1920, 1080, 4, ""},
      {"no larger than 8192 whatever the device", 4.0f / 3.0f, 100000, 100000, 0, 16384, 8192, 8192, 0,
       "video: --output 100000x100000 is larger than the GPU draws (8192 a side): drawing at 8192x8192\n"},
      {"the device's own limit", 4.0f / 3.0f, 4294967295u, 1, 0, 4096, 4096, 1, 0,
       "video: --output 4294967295x1 is larger than the GPU draws (4096 a side): drawing at 4096x1\n"},
      {"at most 8 times the console's resolution", 4.0f / 3.0f, 0, 448, 12, 16384, 0, 448, 8,
       "video: --internal-scale 12 is more than the GPU draws (8): drawing at 8\n"},
      {"a scale whose sprites the device takes", 16.0f / 9.0f, 0, 448, 8, 4096, 0, 448, 4,
       "video: --internal-scale 8 is more than the GPU draws (4): drawing at 4\n"},
      {"the widest picture", 1000000.0f, 0, 448, 0, 16384, 0, 448, 0,
       "video: an aspect of 1000000.00:1 is wider than the widest picture drawn (3.64:1): drawing that\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    port::Options options;
    options.aspect = c.aspect;
    options.outputWidth = c.outputWidth;
    options.outputHeight = c.outputHeight;
    options.internalScale = c.internalScale;
    // The output size is bounded only for a run without a window, as the windowed options further
    // down show. Without this the --output rows would keep their sizes.
    options.headless = true;
    testing::internal::CaptureStderr();
    port::BoundGpuOptions(options, c.maxTextureSide);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(options.outputWidth, c.wantWidth);
    EXPECT_EQ(options.outputHeight, c.wantHeight);
    EXPECT_EQ(options.internalScale, c.wantScale);
    // The aspect is checked through the columns it leads to, not as a number, and in the rows
    // about other limits too.
    EXPECT_LE(port::WideColumns(options.aspect), port::LargestWideColumns());
  }
  // In a window the output size follows the window.
  port::Options windowed;
  // headless is not set here, so the 100000 that was cut to 8192 above has to stay.
  windowed.outputWidth = 100000;
  port::BoundGpuOptions(windowed, 16384);
  EXPECT_EQ(windowed.outputWidth, 100000u);
  // The widest aspect gives exactly the widest picture.
  port::Options widest;
  // 50:1 lies far beyond the limit. The rows above only ask for no more columns than the largest;
  // this asks for exactly that many, so a bound that cuts too far fails here.
  widest.aspect = 50.0f;
  testing::internal::CaptureStderr();
  port::BoundGpuOptions(widest, 16384);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(port::WideColumns(widest.aspect), port::LargestWideColumns());
  // The extra columns are added on both sides of the 352: 352 + 2 * 304 = 960. At 4:3 for 352
  // columns, 960 come to 3.64:1, the figure in the printed line.
  EXPECT_EQ(352 + 2 * port::LargestWideColumns(), 960u);
}

// The game program with sizes no GPU or display takes: each brought within
// with its line, the run ending normally with its hash log.
class SizeLimitsApp : public window_test::WindowSuite {};

TEST_F(SizeLimitsApp, GpuSizesBeyondTheDeviceAreDrawnWithin) {
  PatternDisc disc;
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  // The expected lines name 8192 and 8, so they hold only where the GPU takes sides of at least
  // 8192. A smaller device would put its own limit into the text.
  const Case cases[] = {
      {{"--output", "4294967295x1"}, "video: --output 4294967295x1 is larger than the GPU draws (8192 a side): "
                                     "drawing at 8192x1\n"},
      {{"--output", "16x100000"}, "video: --output 16x100000 is larger than the GPU draws (8192 a side): "
                                  "drawing at 16x8192\n"},
      {{"--aspect", "1000000:1"}, "video: an aspect of 1000000.00:1 is wider than the widest picture drawn (3.64:1): "
                                  "drawing that\n"},
      {{"--internal-scale", "100"}, "video: --internal-scale 100 is more than the GPU draws (8): drawing at 8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // The runs share one folder and one log path. The count of 2 after each run therefore also
    // shows that a run starts the log anew: appended lines would make it 4 after the second.
    const std::string log = disc.folder.File("hash.txt");
    std::vector<std::string> args = {"--disc", disc.paths.iso, "--headless", "--video", "gpu",
                                     "--frames", "2", "--hash-log", log};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const AppResult run = RunApp(disc.folder.path, args);
    ASSERT_EQ(run.status, 0) << run.err;
    // Status 0 and two hash lines alone would not tell which renderer drew, so the message about a
    // missing GPU renderer is ruled out as well.
    EXPECT_EQ(run.err.find("No GPU renderer"), std::string::npos) << "the GPU draws: " << run.err;
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
    EXPECT_EQ(Lines(ReadText(log)), 2u);
  }
}

TEST_F(SizeLimitsApp, AWindowLargerThanTheDisplayOpensAtTheLargestScaleThatFits) {
  PatternDisc disc;
  SDL_Rect bounds{};
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  ASSERT_TRUE(SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &bounds)) << SDL_GetError();
  SDL_Quit();
  // The expected scale is worked out from the display the suite happens to run on, with the same
  // 320x240 step as above: 1280x1024 gives min(4, 4) = 4. The max keeps a display smaller than one
  // step at 1.
  const int32_t fits = std::max(1, std::min(bounds.w / 320, bounds.h / 240));
  const std::string movie = disc.folder.File("played.txt");
  // The scripted QUIT in pass 4 ends the run; there is no frame limit here to do it.
  const AppResult run = RunApp(disc.folder.path,
                               {"--disc", disc.paths.iso, "--video", "software", "--scale", "10000", "--unthrottled",
                                "--record", movie},
                               {"VANTOR_WINDOW_HIDDEN=1", "VANTOR_WINDOW_KEYS=4:QUIT", "SDL_AUDIO_DRIVER=dummy"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("window: --scale 10000 is larger than the display (" + std::to_string(bounds.w) + "x" +
                         std::to_string(bounds.h) + "): opening at " + std::to_string(fits) + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(ReadText(movie).find("# vantor input movie"), std::string::npos) << "the recording is written at exit";
}

TEST_F(SizeLimitsApp, AWindowThatCanNotBeMadeEndsWithStatusOneAfterShutDown) {
  PatternDisc disc;
  const std::string movie = disc.folder.File("played.txt");
  const std::string log = disc.folder.File("hash.txt");
  // SDL itself starts, but the render driver asked for does not exist, so the failure comes while
  // the window is being made.
  const AppResult run = RunApp(disc.folder.path,
                               {"--disc", disc.paths.iso, "--video", "software", "--record", movie, "--hash-log", log,
                                "--backup", disc.folder.File("saves/backup.bin")},
                               {"VANTOR_WINDOW_HIDDEN=1", "SDL_RENDER_DRIVER=no-such-driver", "SDL_AUDIO_DRIVER=dummy"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("SDL window: "), std::string::npos) << run.err;
  // The frame count is printed on the way out. 0 shows that the run got as far as the shut-down
  // without having drawn a frame.
  EXPECT_NE(run.err.find("video: 0 frames"), std::string::npos) << "the shut-down ran: " << run.err;
  EXPECT_NE(ReadText(movie).find("# vantor input movie"), std::string::npos);
}

// A picture the GPU can't make: the frames so far keep their hash lines and
// recording, the run stops after the frame and the program's status is 1.
TEST_F(SizeLimitsApp, APictureTheGpuCanNotMakeStopsTheRunInOrder) {
  test_disc::TempFolder kept; // outlives the run
  const std::string movie = kept.File("played.txt");
  const std::string log = kept.File("hash.txt");
  {
    // The recording and the hash log are read only after this block, because leaving it is what
    // shuts the front end down.
    front_test::Running run([&](port::Port& p) {
      p.options.video = "gpu";
      p.options.record = movie;
      p.options.hashLog = log;
    });
    ASSERT_NE(run.port.gpu, nullptr) << "the GPU renderer starts";
    // One frame is drawn under the real limit first, so that the failure below meets a renderer
    // already at work and not its start.
    run.port.RunFrame();
    EXPECT_FALSE(run.port.quit);
    run.port.gpu->maxTextureSide = 64; // as if the device took no more
    testing::internal::CaptureStderr();
    // At most 10 frames, so a run that does not stop fails the checks below instead of hanging.
    for (int i = 0; i < 10 && !run.port.quit; ++i)
      run.port.RunFrame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.port.quit);
    EXPECT_TRUE(run.port.failed);
    // One good frame and the failed one make 2: the failed frame is still counted, and it has its
    // line in the hash log too.
    EXPECT_EQ(run.port.frame, 2u) << "the run stops after the frame that failed";
    EXPECT_NE(err.find("Cannot draw the picture on the GPU: stopping\n"), std::string::npos) << err;
    // Looks for a second occurrence from one character past the first. If the text were missing,
    // npos + 1 would wrap to 0 and this would pass; the check above covers that case.
    EXPECT_EQ(err.find("Cannot draw", err.find("Cannot draw") + 1), std::string::npos) << "said once: " << err;
  } // shut down
  EXPECT_EQ(Lines(ReadText(log)), 2u);
  EXPECT_NE(ReadText(movie).find("# vantor input movie"), std::string::npos);
}

TEST_F(SizeLimitsApp, ATextureTheWindowCanNotMakeStopsTheRun) {
  window_test::Windowed w;
  ASSERT_TRUE(w.open);
  const SDL_PropertiesID properties = SDL_GetRendererProperties(w.loop.renderer);
  // The default of 0 stands for a renderer that doesn't report a limit.
  const int64_t largest = SDL_GetNumberProperty(properties, SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 0);
  if (largest <= 0 || largest > 100000)
    GTEST_SKIP() << "this renderer takes textures of any size";
  // One column too many at a height of 2, so the width alone is what the renderer refuses. With a
  // limit of 16384 the line below reads "SDL texture 16385x2: ".
  w.Picture(static_cast<uint32_t>(largest) + 1, 2, 0xFF102030);
  testing::internal::CaptureStderr();
  port::PresentGame(w.loop);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(w.port.failed);
  EXPECT_FALSE(port::BeginPass(w.loop)) << "the loop ends";
  EXPECT_NE(err.find("SDL texture " + std::to_string(largest + 1) + "x2: "), std::string::npos) << err;
}

} // namespace
