// What the window shows: the software picture scaled into the letterboxed
// window, black before the first picture, a new texture when the picture's
// size changes; and passes of the loop that run frames, stand still while
// paused and step single frames.

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

using WindowPresent = window_test::WindowSuite;

using window_test::Windowed;

// Four quadrants of different colours, in the picture format (red lowest).
std::vector<uint32_t> Quadrants(uint32_t width, uint32_t height) {
  const uint32_t colours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  std::vector<uint32_t> pixels(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      pixels[size_t{y} * width + x] = colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
  return pixels;
}

// The window's pixel at a fraction of its drawn area, as 0xRRGGBB.
uint32_t Shown(Windowed& w, float fx, float fy) {
  port::DrawSoftwareOutput(w.loop);
  SDL_Surface* shot = SDL_RenderReadPixels(w.loop.renderer, nullptr);
  EXPECT_NE(shot, nullptr) << SDL_GetError();
  if (shot == nullptr)
    return 0xDEAD;
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_ReadSurfacePixel(shot, static_cast<int>(fx * shot->w), static_cast<int>(fy * shot->h), &r, &g, &b, &a);
  SDL_DestroySurface(shot);
  return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

TEST_F(WindowPresent, SoftwarePictureFillsTheWindow) {
  Windowed w;
  EXPECT_EQ(Shown(w, 0.5f, 0.5f), 0x000000u) << "black before the first picture";
  const std::vector<uint32_t> picture = Quadrants(320, 240);
  w.port.Present(picture.data(), 320, 240);
  port::PresentGame(w.loop);
  struct Case {
    float x, y;
    uint32_t rgb;
  };
  const Case cases[] = {{0.25f, 0.25f, 0xFF0000}, {0.75f, 0.25f, 0x00FF00}, {0.25f, 0.75f, 0x0000FF},
                        {0.75f, 0.75f, 0xFFFFFF}};
  for (const Case& c : cases)
    EXPECT_EQ(Shown(w, c.x, c.y), c.rgb) << c.x << "," << c.y;
}

TEST_F(WindowPresent, NewPictureSizeMakesANewTexture) {
  Windowed w;
  w.Picture(320, 224, 0xFF0000FF);
  port::PresentGame(w.loop);
  EXPECT_EQ(w.loop.textureWidth, 320u);
  EXPECT_EQ(w.loop.textureHeight, 224u);
  w.Picture(704, 480, 0xFF00FF00);
  port::PresentGame(w.loop);
  EXPECT_EQ(w.loop.textureWidth, 704u);
  EXPECT_EQ(w.loop.textureHeight, 480u);
  EXPECT_EQ(Shown(w, 0.5f, 0.5f), 0x00FF00u);
}

TEST_F(WindowPresent, PausedPassesRunNoFrameAndF8StepsOne) {
  Windowed w([](port::Port& p) { p.options.unthrottled = true; });
  auto passes = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(port::BeginPass(w.loop));
      port::RunPass(w.loop);
    }
  };
  passes(2);
  EXPECT_EQ(w.port.frame, 2u);
  w.Key(SDL_SCANCODE_F4);
  passes(3);
  EXPECT_EQ(w.port.frame, 2u) << "paused";
  EXPECT_EQ(w.loop.note, port::kPausedNote);
  w.Key(SDL_SCANCODE_F8);
  passes(3);
  EXPECT_EQ(w.port.frame, 3u) << "one frame per F8";
  w.Key(SDL_SCANCODE_F8);
  w.Key(SDL_SCANCODE_F8, 0, true);
  passes(1);
  EXPECT_EQ(w.port.frame, 4u) << "two presses before a pass still make one frame";
  w.Key(SDL_SCANCODE_F4);
  passes(2);
  EXPECT_EQ(w.port.frame, 6u);
  EXPECT_EQ(w.loop.note, "");
}

TEST_F(WindowPresent, FrameLimitAndQuitEndTheLoop) {
  Windowed w([](port::Port& p) {
    p.options.unthrottled = true;
    p.options.frames = 3;
  });
  int passes = 0;
  while (port::BeginPass(w.loop)) {
    port::RunPass(w.loop);
    ++passes;
  }
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(w.loop.pass, 3u);
  w.port.options.frames = 0;
  w.port.quit = true;
  EXPECT_FALSE(port::BeginPass(w.loop));
}

} // namespace
