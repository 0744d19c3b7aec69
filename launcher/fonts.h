#pragma once
// The launcher's two typefaces, Inter Regular and SemiBold, and the fallback
// for the kana, CJK ideographs and Hangul that Inter lacks (Droid Sans
// Fallback), built into the program so it draws the same on every machine.

#include <cstddef>

namespace ui {

struct Blob {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// fonts.cpp
// "font_regular", "font_semibold" or "font_fallback" (exact names); any
// other name, or the fallback in a build without it, gives no data and
// size 0.
Blob blob(const char* name);

} // namespace ui
