#pragma once
// Key and gamepad bindings of the pad actions for two players, read from the
// sections keyboard1, keyboard2, gamepad1 and gamepad2 of the settings file
// over the defaults of a bind table.

#include <cstdint>
#include <string>

namespace recomp {

constexpr int kMaxBindActions = 32;
constexpr int kMaxBindPlayers = 2;

// One gamepad input: an SDL gamepad button, or a trigger axis (4 left,
// 5 right); both -1 is unbound.
struct PadInput {
  int32_t button = -1;
  int32_t axis = -1;

  bool operator==(const PadInput&) const = default;
};

struct BindAction {
  const char* name;  // key in the binding sections
  const char* label;
  int32_t key[kMaxBindPlayers]; // default SDL scancode per player, 0 = none
  PadInput pad[kMaxBindPlayers];
};

struct BindTable {
  const BindAction* entries = nullptr;
  int32_t count = 0;   // at most kMaxBindActions
  int32_t players = 0; // at most kMaxBindPlayers
};

// Slot i of each player is row i of the table; slots beyond the table hold
// no key and an unbound pad input.
struct Bindings {
  int32_t keys[kMaxBindPlayers][kMaxBindActions] = {};
  PadInput pads[kMaxBindPlayers][kMaxBindActions] = {};

  bool operator==(const Bindings&) const = default;
};

// bindings.cpp
// The table's defaults with the file's binding sections applied. A missing
// file gives the defaults, and so does one that is no regular file or larger
// than kLargestSettingsFile (said on standard error); an unknown key name
// keeps the slot's key, while a gamepad line that names no button or trigger
// unbinds the action.
Bindings LoadBindings(const std::string& path, const BindTable& table);

} // namespace recomp
