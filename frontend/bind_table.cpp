/*
 * Holds two arrays with one row per action, names and pad bits in one and default inputs in the
 * other, and joins them by index into the bind table. A row's position is its identity, so an
 * action added, removed or moved in one array must change the same way in the other. BindingTable
 * does the joining row by row.
 */
#include "frontend/bind_table.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_scancode.h>

namespace port {

const BoundAction kBoundActions[kBoundActionCount] = {
    {"up", "Up", 0x1000},   {"down", "Down", 0x2000},   {"left", "Left", 0x4000}, {"right", "Right", 0x8000},
    {"start", "Start", 0x0800}, {"a", "A", 0x0400},     {"b", "B", 0x0100},       {"c", "C", 0x0200},
    {"x", "X", 0x0040},     {"y", "Y", 0x0020},         {"z", "Z", 0x0010},       {"l", "L", 0x0008},
    {"r", "R", 0x0080},
};

namespace {

struct Defaults {
  SDL_Scancode key; // player 1's; player 2 has no keys by default
  recomp::PadInput pad; // both players
};

// -1 marks the half of a PadInput that is unused, since 0 is a real button and a real axis in SDL.
constexpr recomp::PadInput Button(SDL_GamepadButton button) { return {button, -1}; }
constexpr recomp::PadInput Axis(SDL_GamepadAxis axis) { return {-1, axis}; }

constexpr Defaults kDefaults[kBoundActionCount] = {
    {SDL_SCANCODE_UP, Button(SDL_GAMEPAD_BUTTON_DPAD_UP)},
    {SDL_SCANCODE_DOWN, Button(SDL_GAMEPAD_BUTTON_DPAD_DOWN)},
    {SDL_SCANCODE_LEFT, Button(SDL_GAMEPAD_BUTTON_DPAD_LEFT)},
    {SDL_SCANCODE_RIGHT, Button(SDL_GAMEPAD_BUTTON_DPAD_RIGHT)},
    {SDL_SCANCODE_RETURN, Button(SDL_GAMEPAD_BUTTON_START)},
    {SDL_SCANCODE_Z, Button(SDL_GAMEPAD_BUTTON_WEST)},
    {SDL_SCANCODE_X, Button(SDL_GAMEPAD_BUTTON_SOUTH)},
    {SDL_SCANCODE_C, Button(SDL_GAMEPAD_BUTTON_EAST)},
    {SDL_SCANCODE_A, Button(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER)},
    {SDL_SCANCODE_S, Button(SDL_GAMEPAD_BUTTON_NORTH)},
    {SDL_SCANCODE_D, Button(SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER)},
    {SDL_SCANCODE_Q, Axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER)},
    {SDL_SCANCODE_E, Axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER)},
};

} // namespace

const recomp::BindTable& BindingTable() {
  static const recomp::BindTable kTable = [] {
    // Static, so the rows live as long as the table built on them.
    static recomp::BindAction rows[kBoundActionCount];
    for (int i = 0; i < kBoundActionCount; ++i) {
      const Defaults& d = kDefaults[i];
      // The 0 is SDL_SCANCODE_UNKNOWN, so player 2 starts with no key.
      rows[i] = {kBoundActions[i].key, kBoundActions[i].label, {d.key, 0}, {d.pad, d.pad}};
    }
    return recomp::BindTable{rows, kBoundActionCount, 2};
  }();
  return kTable;
}

} // namespace port
