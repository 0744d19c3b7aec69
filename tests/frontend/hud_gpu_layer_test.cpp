// The HUD layer of the GPU path: drawn at no more than 720 rows in the
// output's shape, handed over only when what it shows or the output size
// changed, switched off once when there is nothing to show, kept up to date
// by the frame step; the picture as shown carries the same HUD that the
// software path draws. And the GPU output as the picture the menu freezes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "frontend/hud.h"
#include "frontend_running.h"
#include "hud_fixture.h"
#include "runtime/game.h"

namespace {

// GPU cases need a display: scripts/test gives them one.
class HudGpuLayer : public hud_test::HudCleared {
protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
      GTEST_SKIP() << "no display; run the suite through scripts/test";
    hud_test::HudCleared::SetUp();
  }
};

// A headless front end drawing on the GPU at this output size.
struct GpuRunning {
  front_test::Running run;
  vantor::video::Gpu* gpu = nullptr;

  GpuRunning(uint32_t width, uint32_t height)
      : run([=](port::Port& p) {
          p.options.video = "gpu";
          p.options.outputWidth = width;
          p.options.outputHeight = height;
        }) {
    gpu = run.port.gpu.get();
    EXPECT_NE(gpu, nullptr) << "no GPU renderer started";
  }
  // A frame at a new output size; the output takes it when it draws.
  void Resize(uint32_t width, uint32_t height) {
    gpu->SetOutputSize(width, height);
    run.port.RunFrame();
  }
};

TEST_F(HudGpuLayer, TheLayerKeepsTheOutputsShapeAtMost720Rows) {
  struct Case {
    uint32_t width, height;
    uint32_t layerWidth, layerHeight;
  };
  const Case cases[] = {{1280, 960, 960, 720}, {640, 448, 640, 448}, {1920, 1080, 1280, 720}, {16, 721, 15, 720}};
  GpuRunning g(320, 224);
  ASSERT_NE(g.gpu, nullptr);
  port::SetHudNote("SPEED 50%");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    g.gpu->hudChanged = 0;
    g.Resize(c.width, c.height);
    ASSERT_EQ(g.gpu->outputWidth, c.width);
    EXPECT_EQ(g.gpu->hudChanged, 1);
    EXPECT_EQ(g.gpu->hudPresent, 1);
    EXPECT_EQ(g.gpu->hudWidth, c.layerWidth);
    EXPECT_EQ(g.gpu->hudHeight, c.layerHeight);
  }
}

TEST_F(HudGpuLayer, RedrawnOnlyWhenWhatItShowsOrTheSizeChanges) {
  GpuRunning g(702, 446);
  ASSERT_NE(g.gpu, nullptr);
  port::SetHudNote("RESET POINT SET");
  g.run.port.RunFrame();
  ASSERT_EQ(g.gpu->hudPresent, 1);

  struct Step {
    const char* what;
    std::function<void()> change;
    bool redrawn;
  };
  const Step steps[] = {
      {"nothing changed", [] {}, false},
      {"the same note again", [] { port::SetHudNote("RESET POINT SET"); }, false},
      {"another note", [] { port::SetHudNote("RESET"); }, true},
      {"the module's lines", [] { vantor::SetHud({{0.5f, 0.5f, 0, "x"}}); }, true},
      {"the output size", [&] { g.Resize(704, 446); }, true},
      {"nothing again", [] {}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    g.gpu->hudChanged = 0;
    step.change();
    g.run.port.UpdateHud();
    EXPECT_EQ(g.gpu->hudChanged, step.redrawn ? 1 : 0);
  }
}

TEST_F(HudGpuLayer, NothingToShowSwitchesTheLayerOffOnce) {
  GpuRunning g(1000, 700);
  ASSERT_NE(g.gpu, nullptr);
  port::SetHudNote("PAUSED");
  g.run.port.RunFrame();
  ASSERT_EQ(g.gpu->hudPresent, 1);

  g.gpu->hudChanged = 0;
  port::SetHudNote("");
  g.run.port.UpdateHud();
  EXPECT_EQ(g.gpu->hudPresent, 0);
  EXPECT_EQ(g.gpu->hudChanged, 1) << "the output is restored without the HUD";

  // Later calls with the same serial and size leave the renderer alone.
  g.gpu->hudChanged = 0;
  g.run.port.UpdateHud();
  EXPECT_EQ(g.gpu->hudChanged, 0);

  // Off while already off asks for no restore.
  g.Resize(1002, 700);
  EXPECT_EQ(g.gpu->hudPresent, 0);
  EXPECT_EQ(g.gpu->hudChanged, 0);
}

TEST_F(HudGpuLayer, ThePictureAsShownCarriesTheSoftwareHud) {
  GpuRunning g(704, 448);
  ASSERT_NE(g.gpu, nullptr);
  port::SetHudNote("SPEED 25%");
  vantor::SetHudCircles({{0.25f, 0.5f, 0.1f, 200, 40, 40, 0}, {0.75f, 0.5f, 0.1f, 40, 200, 40, 1}});
  g.run.port.RunFrame();
  g.run.port.RunFrame();

  std::vector<uint32_t> clean, shown;
  ASSERT_TRUE(g.gpu->Read(clean));
  ASSERT_TRUE(g.gpu->ReadShown(shown));
  ASSERT_EQ(shown.size(), clean.size());
  std::vector<uint32_t> expected = clean;
  port::DrawHud(expected.data(), 704, 448);
  // The GPU blends in floating point: a channel may round the other way.
  size_t hudPixels = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    hudPixels += expected[i] != clean[i];
    for (int shift = 0; shift < 24; shift += 8) {
      const int want = static_cast<int>(expected[i] >> shift & 0xFF);
      const int got = static_cast<int>(shown[i] >> shift & 0xFF);
      ASSERT_LE(std::abs(want - got), 1) << "pixel " << i % 704 << "," << i / 704;
    }
  }
  EXPECT_GT(hudPixels, 1000u);
}

TEST_F(HudGpuLayer, TheMenuFreezesTheGpuOutput) {
  GpuRunning g(640, 480);
  ASSERT_NE(g.gpu, nullptr);
  std::vector<uint32_t> pixels, output;
  uint32_t width = 0, height = 0;
  EXPECT_FALSE(g.run.port.MenuPicture(pixels, width, height)) << "nothing drawn yet";
  g.run.port.RunFrame();
  ASSERT_TRUE(g.run.port.MenuPicture(pixels, width, height));
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);
  ASSERT_TRUE(g.gpu->Read(output));
  EXPECT_EQ(pixels, output);
}

} // namespace
