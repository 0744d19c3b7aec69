#pragma once
// The thirteen bindable pad actions with their default keys and gamepad
// inputs: the one default bind table that the game program reads the
// player's bindings against and that the launcher shows and edits. Kept
// apart from the window's input code so the launcher links it without the
// machine.

#include <cstdint>

#include "settings/bindings.h"

namespace port {

struct BoundAction {
  const char* key;   // the key in the binding sections
  const char* label; // display text
  uint16_t padBit;
};

constexpr int kBoundActionCount = 13;

// bind_table.cpp
// In the order of the actions everywhere else (bind table rows, binding slots).
extern const BoundAction kBoundActions[kBoundActionCount];
// Built once on first use; the same object on every call.
const recomp::BindTable& BindingTable();

} // namespace port
