// The HUD layer of the GPU path: drawn at no more than 720 rows in the
// output's shape, handed over only when what it shows or the output size
// changed, and switched off once when there is nothing to show; the frame
// step keeps it up to date.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "frontend/hud.h"
#include "frontend_running.h"
#include "hud_fixture.h"
#include "runtime/game.h"

namespace {

using front_test::Running;

using HudGpuLayer = hud_test::HudCleared;

// A GPU renderer stood up after a software start, with its output size.
vantor::video::Gpu& AddGpu(port::Port& port, uint32_t width, uint32_t height) {
  port.gpu = std::make_unique<vantor::video::Gpu>();
  port.gpu->SetOutputSize(width, height);
  return *port.gpu;
}

// The same with a note drawn into its layer.
vantor::video::Gpu& AddGpuShowing(port::Port& port, uint32_t width, uint32_t height, const char* note) {
  vantor::video::Gpu& gpu = AddGpu(port, width, height);
  port::SetHudNote(note);
  port.UpdateHud();
  EXPECT_EQ(gpu.hudPresent, 1);
  EXPECT_EQ(gpu.hudChanged, 1);
  return gpu;
}

TEST_F(HudGpuLayer, TheLayerKeepsTheOutputsShapeAtMost720Rows) {
  struct Case {
    uint32_t width, height;
    uint32_t layerWidth, layerHeight;
  };
  const Case cases[] = {
      {1280, 960, 960, 720}, {640, 448, 640, 448}, {1920, 1080, 1280, 720}, {1, 2000, 1, 720}, {3, 721, 2, 720}};
  Running run;
  port::SetHudNote("SPEED 50%");
  vantor::video::Gpu& gpu = AddGpu(run.port, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    gpu.SetOutputSize(c.width, c.height);
    gpu.hudChanged = 0;
    run.port.UpdateHud();
    EXPECT_EQ(gpu.hudChanged, 1);
    EXPECT_EQ(gpu.hudPresent, 1);
    EXPECT_EQ(gpu.hudWidth, c.layerWidth);
    EXPECT_EQ(gpu.hudHeight, c.layerHeight);
  }
}

TEST_F(HudGpuLayer, RedrawnOnlyWhenWhatItShowsOrTheSizeChanges) {
  Running run;
  vantor::video::Gpu& gpu = AddGpuShowing(run.port, 702, 446, "RESET POINT SET");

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
      {"the output size", [&] { gpu.SetOutputSize(703, 446); }, true},
      {"nothing again", [] {}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    gpu.hudChanged = 0;
    step.change();
    run.port.UpdateHud();
    EXPECT_EQ(gpu.hudChanged, step.redrawn ? 1 : 0);
  }
}

TEST_F(HudGpuLayer, NothingToShowSwitchesTheLayerOffOnce) {
  Running run;
  vantor::video::Gpu& gpu = AddGpuShowing(run.port, 1000, 700, "PAUSED");

  gpu.hudChanged = 0;
  port::SetHudNote("");
  run.port.UpdateHud();
  EXPECT_EQ(gpu.hudPresent, 0);
  EXPECT_EQ(gpu.hudChanged, 1) << "the output is restored without the HUD";

  // Later calls with the same serial and size leave the renderer alone.
  gpu.hudChanged = 0;
  run.port.UpdateHud();
  EXPECT_EQ(gpu.hudChanged, 0);

  // Off while already off asks for no restore.
  gpu.SetOutputSize(1001, 700);
  run.port.UpdateHud();
  EXPECT_EQ(gpu.hudPresent, 0);
  EXPECT_EQ(gpu.hudChanged, 0);
}

TEST_F(HudGpuLayer, TheFrameStepBringsTheLayerUpToDate) {
  Running run;
  vantor::video::Gpu& gpu = AddGpu(run.port, 1100, 800);
  run.port.RunFrame();
  gpu.hudChanged = 0;
  port::SetHudNote("SPEED 25%");
  run.port.RunFrame();
  EXPECT_EQ(gpu.hudChanged, 1);
  EXPECT_EQ(gpu.hudHeight, 720u);
}

} // namespace
