/*
 * Builds the default bindings once and hands out the same table each time. Button and Axis make a
 * PadInput with one half in use, Action joins such an input with a key for both players, and
 * BindingTable lists the results in a static array that the table is built from.
 */
#include "launcher/default_bind_table.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_scancode.h>

namespace port {

namespace {

// SDL's invalid button and invalid axis are both -1, so -1 marks the unused half; 0 would name a
// real button or axis.
constexpr recomp::PadInput Button(SDL_GamepadButton button) { return {button, -1}; }
constexpr recomp::PadInput Axis(SDL_GamepadAxis axis) { return {-1, axis}; }

// Player 1 plays on the keyboard by default, player 2 has no keys; both
// players share one gamepad layout.
constexpr recomp::BindAction Action(const char* name, const char* label, SDL_Scancode key, recomp::PadInput pad) {
  // Slot 0 is player 1, slot 1 player 2; scancode 0 is SDL_SCANCODE_UNKNOWN.
  return {name, label, {key, 0}, {pad, pad}};
}

} // namespace

const recomp::BindTable& BindingTable() {
  static const recomp::BindAction kActions[] = {
      Action("up", "Up", SDL_SCANCODE_UP, Button(SDL_GAMEPAD_BUTTON_DPAD_UP)),
      Action("down", "Down", SDL_SCANCODE_DOWN, Button(SDL_GAMEPAD_BUTTON_DPAD_DOWN)),
      Action("left", "Left", SDL_SCANCODE_LEFT, Button(SDL_GAMEPAD_BUTTON_DPAD_LEFT)),
      Action("right", "Right", SDL_SCANCODE_RIGHT, Button(SDL_GAMEPAD_BUTTON_DPAD_RIGHT)),
      Action("start", "Start", SDL_SCANCODE_RETURN, Button(SDL_GAMEPAD_BUTTON_START)),
      Action("a", "A", SDL_SCANCODE_Z, Button(SDL_GAMEPAD_BUTTON_WEST)),
      Action("b", "B", SDL_SCANCODE_X, Button(SDL_GAMEPAD_BUTTON_SOUTH)),
      Action("c", "C", SDL_SCANCODE_C, Button(SDL_GAMEPAD_BUTTON_EAST)),
      Action("x", "X", SDL_SCANCODE_A, Button(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER)),
      Action("y", "Y", SDL_SCANCODE_S, Button(SDL_GAMEPAD_BUTTON_NORTH)),
      Action("z", "Z", SDL_SCANCODE_D, Button(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER)),
      Action("l", "L", SDL_SCANCODE_Q, Axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER)),
      Action("r", "R", SDL_SCANCODE_E, Axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER)),
  };
  // The count follows the array, 13 entries now; the 2 matches the slots Action fills.
  static const recomp::BindTable kTable{kActions, static_cast<int32_t>(sizeof kActions / sizeof kActions[0]), 2};
  return kTable;
}

} // namespace port
