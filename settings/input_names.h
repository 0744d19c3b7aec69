#pragma once
// SDL3's names of keyboard scancodes and gamepad inputs, as the binding
// sections of the settings file store them. Kept here so that the settings
// library reads and writes bindings without linking SDL.

#include <string>

namespace recomp {

// input_names.cpp
// Names compare without regard to ASCII letter case; the first match wins.
int ScancodeFromName(const std::string& name);      // 0 for an unknown or empty name
int GamepadButtonFromName(const std::string& name); // -1 for none
int GamepadAxisFromName(const std::string& name);   // -1 for none; a leading + or - is skipped
// The names for writing; the empty text where SDL has none.
const char* ScancodeName(int scancode);
const char* GamepadButtonName(int button);
const char* GamepadAxisName(int axis);

} // namespace recomp
