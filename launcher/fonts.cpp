#include "launcher/fonts.h"

#include <cstring>

// The font files are assembled straight into read-only data; the build names
// them in SKYREND_FONT_REGULAR and SKYREND_FONT_SEMIBOLD.
asm(".section .rodata\n"
    ".balign 16\n"
    "skyrend_font_regular:\n"
    ".incbin \"" SKYREND_FONT_REGULAR "\"\n"
    "skyrend_font_regular_end:\n"
    ".balign 16\n"
    "skyrend_font_semibold:\n"
    ".incbin \"" SKYREND_FONT_SEMIBOLD "\"\n"
    "skyrend_font_semibold_end:\n"
    ".previous\n");

extern "C" const unsigned char skyrend_font_regular[], skyrend_font_regular_end[];
extern "C" const unsigned char skyrend_font_semibold[], skyrend_font_semibold_end[];

namespace ui {

Blob blob(const char* name) {
  if (name == nullptr)
    return {};
  if (std::strcmp(name, "font_regular") == 0)
    return {skyrend_font_regular, static_cast<size_t>(skyrend_font_regular_end - skyrend_font_regular)};
  if (std::strcmp(name, "font_semibold") == 0)
    return {skyrend_font_semibold, static_cast<size_t>(skyrend_font_semibold_end - skyrend_font_semibold)};
  return {};
}

} // namespace ui
