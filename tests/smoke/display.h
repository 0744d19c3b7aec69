#pragma once
// The smoke tests need a display; scripts/test starts Xvfb when none is set.

#include <cstdlib>

namespace smoke {

inline bool HaveDisplay() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

} // namespace smoke
