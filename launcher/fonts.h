#pragma once
// The launcher's two typefaces, Inter Regular and SemiBold, built into the
// program so it draws the same on every machine.

#include <cstddef>

namespace ui {

struct Blob {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// fonts.cpp
// "font_regular" or "font_semibold" (exact names); any other name gives no
// data and size 0.
Blob blob(const char* name);

} // namespace ui
