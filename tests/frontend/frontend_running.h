#pragma once
// A front end started headless on a test disc, shut down when it goes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_sdl.h"
#include "frontend_fixture.h"

namespace front_test {

struct Running {
  PatternDisc disc;
  port::Port port;

  // set: changes to the options before Init; stem: the start-up program.
  explicit Running(const std::function<void(port::Port&)>& set = {}, const char* stem = "front_pattern")
      : disc({}, stem) {
    port.options.disc = disc.paths.iso;
    port.options.backup = disc.folder.File("backup.bin");
    port.options.headless = true;
    if (set)
      set(port);
    testing::internal::CaptureStderr();
    const bool ok = port.Init();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << err;
  }
  ~Running() {
    testing::internal::CaptureStderr();
    port.Shutdown();
    testing::internal::GetCapturedStderr();
  }
  std::pair<uint16_t, uint16_t> Pads() const { return {port.pads[0].load(), port.pads[1].load()}; }
  // Hands the front end a patterned picture through the renderer's present
  // callback, as the renderer does at the end of a frame.
  void Show(uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(size_t{width} * height);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint32_t>(i * 2654435761u); // alpha bits vary too
    port.renderer->presentCallback(pixels.data(), width, height);
  }
};

} // namespace front_test
