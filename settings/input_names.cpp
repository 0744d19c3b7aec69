/*
 * Translates between the input names in binding settings and SDL's numbers with three tables whose
 * index is the number itself. Find goes from text to index with a linear scan through SameName,
 * and NameOf goes back with a range check; the public functions pick the table and the value for
 * failure. The tables are constant, so the calls share no changing state and need no order. A name
 * read and written again comes back in the table's spelling, whatever its letter case was.
 */
#include "settings/input_names.h"

#include <cstddef>

namespace recomp {

namespace {

// SDL3's scancode names, by scancode; gaps have no name. The settings file
// stores keys by these names, so they must stay exactly SDL's.
constexpr const char* kScancodeNames[] = {
    nullptr, nullptr, nullptr, nullptr,
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "Return", "Escape", "Backspace", "Tab", "Space",
    "-", "=", "[", "]", "\\", "#", ";", "'", "`", ",", ".", "/",
    "CapsLock",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "PrintScreen", "ScrollLock", "Pause", "Insert", "Home", "PageUp",
    "Delete", "End", "PageDown", "Right", "Left", "Down", "Up",
    "Numlock", "Keypad /", "Keypad *", "Keypad -", "Keypad +", "Keypad Enter",
    "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5",
    "Keypad 6", "Keypad 7", "Keypad 8", "Keypad 9", "Keypad 0", "Keypad .",
    "NonUSBackslash", "Application", "Power", "Keypad =",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    "Execute", "Help", "Menu", "Select", "Stop", "Again", "Undo",
    "Cut", "Copy", "Paste", "Find", "Mute", "VolumeUp", "VolumeDown",
    nullptr, nullptr, nullptr, // 130-132: the locking keys
    "Keypad ,", "Keypad = (AS400)",
    "International 1", "International 2", "International 3", "International 4",
    "International 5", "International 6", "International 7", "International 8",
    "International 9",
    "Language 1", "Language 2", "Language 3", "Language 4", "Language 5",
    "Language 6", "Language 7", "Language 8", "Language 9",
    "AltErase", "SysReq", "Cancel", "Clear", "Prior", "Return", "Separator",
    "Out", "Oper", "Clear / Again", "CrSel", "ExSel",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 165-175
    nullptr, nullptr, nullptr, nullptr, nullptr,
    "Keypad 00", "Keypad 000", "ThousandsSeparator", "DecimalSeparator",
    "CurrencyUnit", "CurrencySubUnit",
    "Keypad (", "Keypad )", "Keypad {", "Keypad }", "Keypad Tab", "Keypad Backspace",
    "Keypad A", "Keypad B", "Keypad C", "Keypad D", "Keypad E", "Keypad F",
    "Keypad XOR", "Keypad ^", "Keypad %", "Keypad <", "Keypad >",
    "Keypad &", "Keypad &&", "Keypad |", "Keypad ||", "Keypad :", "Keypad #",
    "Keypad Space", "Keypad @", "Keypad !",
    "Keypad MemStore", "Keypad MemRecall", "Keypad MemClear", "Keypad MemAdd",
    "Keypad MemSubtract", "Keypad MemMultiply", "Keypad MemDivide",
    "Keypad +/-", "Keypad Clear", "Keypad ClearEntry",
    "Keypad Binary", "Keypad Octal", "Keypad Decimal", "Keypad Hexadecimal",
    nullptr, nullptr, // 222-223
    "Left Ctrl", "Left Shift", "Left Alt", "Left GUI",
    "Right Ctrl", "Right Shift", "Right Alt", "Right GUI",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, // 232-256
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
    "ModeSwitch", "Sleep", "Wake", "ChannelUp", "ChannelDown",
    "MediaPlay", "MediaPause", "MediaRecord", "MediaFastForward", "MediaRewind",
    "MediaTrackNext", "MediaTrackPrevious", "MediaStop", "Eject",
    "MediaPlayPause", "MediaSelect",
    "AC New", "AC Open", "AC Close", "AC Exit", "AC Save", "AC Print",
    "AC Properties", "AC Search", "AC Home", "AC Back", "AC Forward",
    "AC Stop", "AC Refresh", "AC Bookmarks",
    "SoftLeft", "SoftRight", "Call", "EndCall",
};
// An entry added or dropped by mistake would shift the names after it to wrong scancodes; the
// count catches that, but not two swapped names.
static_assert(std::size(kScancodeNames) == 291, "scancode names run up to EndCall (290)");

// SDL3's gamepad button names, by button number.
constexpr const char* kButtonNames[] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
    "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
    "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad",
    "misc2", "misc3", "misc4", "misc5", "misc6",
};

// SDL3's gamepad axis names, by axis number.
constexpr const char* kAxisNames[] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger",
};

// SDL compares these names without regard to ASCII letter case.
bool SameName(const std::string& text, const char* name) {
  size_t i = 0;
  for (; i < text.size() && name[i] != '\0'; ++i) {
    char a = text[i];
    char b = name[i];
    // Only A to Z are folded, by hand, so the result does not depend on the locale and other bytes
    // must match exactly.
    if (a >= 'A' && a <= 'Z')
      a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z')
      b = static_cast<char>(b - 'A' + 'a');
    if (a != b)
      return false;
  }
  // Both must end together: "Left" against "Left Ctrl" leaves the loop at 4 with a space still to
  // come, so it is no match.
  return i == text.size() && name[i] == '\0';
}

// The first entry with the name, or -1; the empty text names nothing.
template <size_t N>
int Find(const char* const (&names)[N], const std::string& text) {
  if (text.empty())
    return -1;
  // Gaps are skipped before SameName, which would read through the null pointer. "Return" stands
  // at 40 and 158, so the text gives 40 and scancode 158 does not survive being written and read
  // back.
  for (size_t i = 0; i < N; ++i) {
    if (names[i] && SameName(text, names[i]))
      return static_cast<int>(i);
  }
  return -1;
}

// Gives the empty text for a negative number, one past the table or a gap, so callers get no null
// pointer. The result is a string literal and must not be freed.
template <size_t N>
const char* NameOf(const char* const (&names)[N], int index) {
  if (index < 0 || static_cast<size_t>(index) >= N || !names[index])
    return "";
  return names[index];
}

} // namespace

// Turns the -1 of Find into 0, which cannot be mistaken for a key because entry 0 is a gap.
int ScancodeFromName(const std::string& name) {
  const int code = Find(kScancodeNames, name);
  return code < 0 ? 0 : code;
}

// Failure stays -1 here, since 0 is a real button, "a".
int GamepadButtonFromName(const std::string& name) { return Find(kButtonNames, name); }

// The sign is dropped and not reported: "-leftx" and "+leftx" both give 0, so a caller that needs
// the direction must read it from the text. A sign alone leaves the empty text and gives -1.
int GamepadAxisFromName(const std::string& name) {
  // Axis names may carry a direction sign, as in controller mappings.
  if (!name.empty() && (name[0] == '+' || name[0] == '-'))
    return Find(kAxisNames, name.substr(1));
  return Find(kAxisNames, name);
}

const char* ScancodeName(int scancode) { return NameOf(kScancodeNames, scancode); }

const char* GamepadButtonName(int button) { return NameOf(kButtonNames, button); }

const char* GamepadAxisName(int axis) { return NameOf(kAxisNames, axis); }

} // namespace recomp
