#include "settings/bindings.h"

#include <algorithm>
#include <cstdio>

#include "settings/ini.h"
#include "settings/input_names.h"
#include "settings/player_file.h"

namespace recomp {

namespace {

constexpr int kLeftTrigger = 4;
constexpr int kRightTrigger = 5;

void ApplyKey(int32_t& slot, const std::string& value) {
  if (value == "none") {
    slot = 0;
    return;
  }
  // An unknown name keeps what the slot had.
  if (const int code = ScancodeFromName(value); code != 0)
    slot = code;
}

void ApplyPad(PadInput& slot, const std::string& value) {
  slot = PadInput{};
  if (value == "none")
    return;
  if (const int button = GamepadButtonFromName(value); button >= 0) {
    slot.button = button;
    return;
  }
  // Only the triggers work as buttons; a stick or an unknown name unbinds.
  const int axis = GamepadAxisFromName(value);
  if (axis == kLeftTrigger || axis == kRightTrigger)
    slot.axis = axis;
}

} // namespace

Bindings LoadBindings(const std::string& path, const BindTable& table) {
  // A table larger than the record is cut to its size.
  const int count = table.entries ? std::clamp(table.count, 0, kMaxBindActions) : 0;
  const int players = std::clamp(table.players, 0, kMaxBindPlayers);

  Bindings bindings;
  for (int p = 0; p < players; ++p) {
    for (int i = 0; i < count; ++i) {
      bindings.keys[p][i] = table.entries[i].key[p];
      bindings.pads[p][i] = table.entries[i].pad[p];
    }
  }

  std::string text;
  std::string message;
  if (!ReadFile(path, kLargestSettingsFile, text, message)) {
    if (!message.empty())
      std::fprintf(stderr, "settings: %s\n", message.c_str());
    return bindings;
  }

  // Section names are taken as written: up to the first "]", not trimmed.
  // Lines before the first section belong to none of the binding sections.
  std::string section;
  for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = Trimmed(text.substr(start, end - start));
    if (line.empty())
      continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));

    for (int p = 0; p < players; ++p) {
      const std::string number = std::to_string(p + 1);
      const bool keyboard = section == "keyboard" + number;
      const bool gamepad = section == "gamepad" + number;
      if (!keyboard && !gamepad)
        continue;
      for (int i = 0; i < count; ++i) {
        if (!table.entries[i].name || key != table.entries[i].name)
          continue;
        if (keyboard)
          ApplyKey(bindings.keys[p][i], value);
        else
          ApplyPad(bindings.pads[p][i], value);
      }
    }
  }
  return bindings;
}

} // namespace recomp
