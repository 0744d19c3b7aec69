#pragma once
// The two unattended modes of the frame loop, used to drive and photograph
// the user interface: a press script of keys and virtual gamepad buttons,
// and the screenshot run. Both count frames, not time.

#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_video.h>

#include <functional>
#include <string>

class App;

namespace launcher {

// Presses keys on the launcher window and buttons of the virtual test
// gamepad (none when null). Owns neither.
struct Presser {
  SDL_Window* window = nullptr;
  SDL_Joystick* pad = nullptr;

  // frame_script.cpp
  // u d l r: arrows, e: Return, s: Space, x: Escape (keyboard events);
  // U D L R: D-pad, A B: south and east, [ ]: shoulders (virtual
  // buttons, only with the gamepad attached). Other characters do nothing.
  void set(char c, bool down);
};

// frame_script.cpp
// Whether the script presses any virtual gamepad button.
bool script_needs_gamepad(const std::string& script);
// Attaches and opens the virtual test gamepad; null when SDL refuses.
SDL_Joystick* attach_test_gamepad();

// The frame loop's counters for both modes.
struct FrameScript {
  std::string screenshot_prefix; // empty: no screenshot run
  std::string script;            // emptied once used up
  bool press_mode = false;
  int frame_counter = 0;
  int photographed_page = 0;
  unsigned position = 0;

  // frame_script.cpp
  // Before drawing: the page to photograph, or this frame's script step.
  // A step that falls on a busy frame is skipped, not delayed.
  void before_frame(App& app, const std::function<void(char c, bool down)>& press);
  // After drawing: the picture file to write now, or the empty text.
  std::string after_frame(bool busy);
  // After a picture was taken: false when the run is over.
  bool after_shot(int page_count);
};

} // namespace launcher
