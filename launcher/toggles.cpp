/*
 * Works out a toggle's effective state from its stored value and, by recursion through FindToggle,
 * from the chain of toggles it requires, which must not loop back on itself.
 */
#include "launcher/toggles.h"

#include <cstring>

namespace launcher {

namespace {

const Toggle* FindToggle(const char* key) {
  if (key == nullptr)
    return nullptr;
  for (const Toggle& toggle : describe().toggles)
    if (std::strcmp(toggle.key, key) == 0)
      return &toggle;
  return nullptr;
}

} // namespace

bool toggle_state(const recomp::Ini& launcher_ini, const Toggle& toggle) {
  const std::string value = launcher_ini.get("video", toggle.key);
  // Only the exact opposite value overrides the default: a stored "2" stays on when default_on is
  // set and off otherwise.
  return toggle.default_on ? value != "0" : value == "1";
}

bool toggle_on(const recomp::Ini& launcher_ini, const Toggle& toggle) {
  if (!toggle_state(launcher_ini, toggle))
    return false;
  return toggle.requires_key == nullptr || toggle_on(launcher_ini, toggle.requires_key);
}

bool toggle_on(const recomp::Ini& launcher_ini, const char* key) {
  const Toggle* toggle = FindToggle(key);
  return toggle != nullptr && toggle_on(launcher_ini, *toggle);
}

} // namespace launcher
