#pragma once
// A started front end with its window open (hidden, software drawing, SDL's
// silent audio driver), for driving the window loop's parts one by one; and
// virtual gamepads that SDL announces like real ones.

#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <functional>
#include <string>

#include "frontend/frontend_sdl.h"
#include "frontend/window.h"
#include "frontend_fixture.h"

namespace window_test {

// Window cases need a display: scripts/test gives them one.
class WindowSuite : public testing::Test {
protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
      GTEST_SKIP() << "no display; run the suite through scripts/test";
  }
};

struct Windowed {
  front_test::PatternDisc disc;
  port::Port port;
  port::WindowLoop loop{port};
  bool open = false;

  explicit Windowed(const std::function<void(port::Port&)>& set = {}) {
    port.options.disc = disc.paths.iso;
    port.options.backup = disc.folder.File("saves/backup.bin");
    port.options.video = "software";
    port.options.settings = disc.folder.File("settings.ini");
    if (set)
      set(port);
    testing::internal::CaptureStderr();
    const bool started = port.Init();
    loop.hidden = true;
    // The hidden window never has the focus, without which SDL drops
    // gamepad presses.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    open = started && port::OpenWindow(loop);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(open) << err;
  }
  ~Windowed() {
    if (open)
      port::CloseWindow(loop);
    testing::internal::CaptureStderr();
    port.Shutdown();
    testing::internal::GetCapturedStderr();
  }

  // Hands every waiting event to the loop, as a pass does.
  void Events() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      port::HandleEvent(loop, event);
  }
  void Key(SDL_Scancode scancode, SDL_Keymod mod = 0, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = scancode;
    event.key.mod = mod;
    event.key.repeat = repeat;
    event.key.down = true;
    SDL_PushEvent(&event);
    Events();
  }
  // A picture for the menu to freeze and the window to show.
  void Picture(uint32_t width, uint32_t height, uint32_t colour) {
    const std::vector<uint32_t> pixels(size_t{width} * height, colour);
    port.Present(pixels.data(), width, height);
  }
  std::pair<uint16_t, uint16_t> Pads() const { return {port.pads[0].load(), port.pads[1].load()}; }
};

// A virtual gamepad; SDL announces it with SDL_EVENT_GAMEPAD_ADDED.
struct VirtualPad {
  SDL_JoystickID id = 0;
  SDL_Joystick* joystick = nullptr;

  VirtualPad() {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = "Window test pad";
    id = SDL_AttachVirtualJoystick(&desc);
    EXPECT_NE(id, 0u) << SDL_GetError();
    joystick = SDL_OpenJoystick(id);
  }
  ~VirtualPad() { Detach(); }
  void Detach() {
    if (joystick != nullptr)
      SDL_CloseJoystick(joystick);
    joystick = nullptr;
    if (id != 0)
      SDL_DetachVirtualJoystick(id);
    id = 0;
  }
  void Button(SDL_GamepadButton button, bool down) {
    SDL_SetJoystickVirtualButton(joystick, button, down);
    SDL_UpdateJoysticks();
  }
  // A gamepad value; SDL maps a trigger's -32768..32767 onto 0..32767.
  void Axis(SDL_GamepadAxis axis, int16_t value) {
    const bool trigger = axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER;
    SDL_SetJoystickVirtualAxis(joystick, axis, trigger ? static_cast<int16_t>(2 * value - 32767) : value);
    SDL_UpdateJoysticks();
  }
};

// A keyboard state for the live input step.
struct Keys {
  bool down[SDL_SCANCODE_COUNT] = {};
  SDL_Keymod mods = 0;

  port::KeyboardView View() const { return {down, SDL_SCANCODE_COUNT, mods}; }
};

} // namespace window_test
