#pragma once
// Dear ImGui without a window: a context with the kit's style and fonts,
// frames run by hand with mouse input fed in, for the widgets' behaviour.

#include <functional>

#include "launcher/ui.h"

namespace launcher_test {

class ImGuiHarness {
public:
  explicit ImGuiHarness(bool dark = true, float scale = 1.0f) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(640, 480);
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ui::set_dark(dark);
    ui::apply_style(scale);
    ui::load_fonts();
    io.Fonts->Build();
  }
  ~ImGuiHarness() { ImGui::DestroyContext(); }
  ImGuiHarness(const ImGuiHarness&) = delete;
  ImGuiHarness& operator=(const ImGuiHarness&) = delete;

  // One frame of 1/60 s with the body drawn in a full-size window at the
  // origin.
  void Frame(const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ui::begin_frame(io.DeltaTime);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("root", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    body();
    ImGui::End();
    ImGui::Render();
  }

  void MouseAt(float x, float y) { ImGui::GetIO().AddMousePosEvent(x, y); }
  void MouseButton(bool down) { ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, down); }

  // Moves there, presses and releases over four frames (hovering needs the
  // window of a frame before); true when the body reported a press.
  bool Click(float x, float y, const std::function<bool()>& body) {
    bool pressed = false;
    auto run = [&] { Frame([&] { pressed = body() || pressed; }); };
    MouseAt(x, y);
    run();
    run();
    MouseButton(true);
    run();
    MouseButton(false);
    run();
    return pressed;
  }
};

} // namespace launcher_test
