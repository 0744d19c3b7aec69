/*
 * Plays a press script or photographs the pages by counting drawn frames. In each pass of the loop
 * before_frame picks the page or presses and releases a character, and after_frame advances the
 * shared frame counter and names a picture once it is due. after_shot, called when that picture is
 * taken, moves on to the next page or ends the run. A press script with a screenshot prefix ends
 * in a single picture.
 */
#include "launcher/frame_script.h"

#include <SDL3/SDL_events.h>

#include <algorithm>
#include <cstring>

#include "launcher/app.h"

namespace launcher {

namespace {

constexpr int kFirstScriptFrame = 10; // the window settles first
constexpr int kStepFrames = 8;        // each character: pressed for 4, released for 4
constexpr int kReleasePhase = 4;
constexpr int kShotFrame = 44;        // the 45th frame is photographed
// Has to list the same characters as VirtualButton, or a script could use a button without a
// gamepad being asked for.
constexpr char kGamepadCharacters[] = "UDLRAB[]";

struct KeyPress {
  char c;
  SDL_Scancode scancode;
  SDL_Keycode key;
};

// Lower case is for keys and upper case for the gamepad, so no character means both.
constexpr KeyPress kKeys[] = {
    {'u', SDL_SCANCODE_UP, SDLK_UP},         {'d', SDL_SCANCODE_DOWN, SDLK_DOWN},
    {'l', SDL_SCANCODE_LEFT, SDLK_LEFT},     {'r', SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {'e', SDL_SCANCODE_RETURN, SDLK_RETURN}, {'s', SDL_SCANCODE_SPACE, SDLK_SPACE},
    {'x', SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
};

// Virtual buttons in SDL's gamepad button order.
int VirtualButton(char c) {
  switch (c) {
  case 'U': return SDL_GAMEPAD_BUTTON_DPAD_UP;
  case 'D': return SDL_GAMEPAD_BUTTON_DPAD_DOWN;
  case 'L': return SDL_GAMEPAD_BUTTON_DPAD_LEFT;
  case 'R': return SDL_GAMEPAD_BUTTON_DPAD_RIGHT;
  case 'A': return SDL_GAMEPAD_BUTTON_SOUTH;
  case 'B': return SDL_GAMEPAD_BUTTON_EAST;
  case '[': return SDL_GAMEPAD_BUTTON_LEFT_SHOULDER;
  case ']': return SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER;
  default: return -1;
  }
}

} // namespace

// Keys travel through SDL's event queue like real keyboard input, while buttons change the state
// of the virtual joystick.
void Presser::set(char c, bool down) {
  for (const KeyPress& k : kKeys) {
    if (k.c != c)
      continue;
    SDL_Event event{};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
    event.key.scancode = k.scancode;
    event.key.key = k.key;
    event.key.down = down;
    SDL_PushEvent(&event);
    return;
  }
  const int button = VirtualButton(c);
  if (button >= 0 && pad != nullptr)
    SDL_SetJoystickVirtualButton(pad, button, down);
}

bool script_needs_gamepad(const std::string& script) {
  return script.find_first_of(kGamepadCharacters) != std::string::npos;
}

SDL_Joystick* attach_test_gamepad() {
  SDL_VirtualJoystickDesc desc;
  SDL_INIT_INTERFACE(&desc);
  desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  desc.vendor_id = 1;
  desc.product_id = 1;
  desc.naxes = 6;
  // Has to stay above every button number that VirtualButton returns.
  desc.nbuttons = 26;
  desc.name = "Test gamepad";
  const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
  // SDL reports a failed attach as ID 0.
  return id != 0 ? SDL_OpenJoystick(id) : nullptr;
}

void FrameScript::before_frame(App& app, const std::function<void(char c, bool down)>& press) {
  // The screenshot run sets the page once, on frame 0, and leaves the remaining frames for it to
  // settle.
  if (!screenshot_prefix.empty() && !press_mode) {
    if (frame_counter == 0)
      app.page = photographed_page;
    return;
  }
  if (!press_mode || frame_counter < kFirstScriptFrame || position >= script.size() || app.busy())
    return;
  const char c = script[position];
  // The first character is pressed on frame 10, released on frame 14 and left behind on frame 17;
  // the second is pressed on frame 18.
  const int phase = (frame_counter - kFirstScriptFrame) % kStepFrames;
  if (phase == 0) {
    // A digit selects a page directly and needs no release. It is capped at the last page: with
    // three pages, 7 gives page 2.
    if (c >= '0' && c <= '9')
      app.page = std::min(c - '0', app.page_count() - 1);
    else
      press(c, true);
  } else if (phase == kReleasePhase) {
    if (c < '0' || c > '9')
      press(c, false);
  } else if (phase == kStepFrames - 1) {
    // With the script emptied, after_frame in this same pass goes on to the picture count, and its
    // increment turns -1 into 0. A full 45 frames then pass before the picture.
    if (++position >= script.size()) {
      script.clear();
      frame_counter = -1;
    }
  }
}

std::string FrameScript::after_frame(bool busy) {
  if (press_mode && !script.empty()) {
    ++frame_counter;
    return {};
  }
  if (screenshot_prefix.empty())
    return {};
  ++frame_counter;
  // The counter runs on while busy, so a delayed picture is taken on the first idle frame.
  if (frame_counter <= kShotFrame || busy)
    return {};
  // With the prefix shot, the page run writes shot0.png, shot1.png and so on, and a press script
  // writes shot.png.
  return screenshot_prefix + (press_mode ? "" : std::to_string(photographed_page)) + ".png";
}

bool FrameScript::after_shot(int page_count) {
  if (press_mode)
    return false;
  // With three pages this returns true after pages 0 and 1 and false after page 2. The zeroed
  // counter makes before_frame select the new page.
  ++photographed_page;
  frame_counter = 0;
  return photographed_page < page_count;
}

} // namespace launcher
