/*
 * Embeds the font files in the program image when it is assembled and hands them out by name. Each
 * file lies between a start and an end label, and blob turns the matching pair of labels into a
 * pointer and a length. The pointer leads straight into read-only data, so nothing is copied or
 * freed and the bytes stay valid as long as the program runs.
 */
#include "launcher/fonts.h"

#include <cstring>

// The font files are assembled straight into read-only data; the build names
// them in SKYREND_FONT_REGULAR, SKYREND_FONT_SEMIBOLD and, when it has one,
// SKYREND_FONT_FALLBACK.
asm(".section .rodata\n"
    ".balign 16\n"
    "skyrend_font_regular:\n"
    ".incbin \"" SKYREND_FONT_REGULAR "\"\n"
    "skyrend_font_regular_end:\n"
    ".balign 16\n"
    "skyrend_font_semibold:\n"
    ".incbin \"" SKYREND_FONT_SEMIBOLD "\"\n"
    "skyrend_font_semibold_end:\n"
#ifdef SKYREND_FONT_FALLBACK
    ".balign 16\n"
    "skyrend_font_fallback:\n"
    ".incbin \"" SKYREND_FONT_FALLBACK "\"\n"
    "skyrend_font_fallback_end:\n"
#endif
    ".previous\n");

// C linkage keeps these names unmangled, so they match the labels in the assembly above.
extern "C" const unsigned char skyrend_font_regular[], skyrend_font_regular_end[];
extern "C" const unsigned char skyrend_font_semibold[], skyrend_font_semibold_end[];
#ifdef SKYREND_FONT_FALLBACK
extern "C" const unsigned char skyrend_font_fallback[], skyrend_font_fallback_end[];
#endif

namespace ui {

namespace {

// The end label directly follows the last byte, before any padding for the next font, so the
// distance is the exact file size.
Blob Between(const unsigned char* begin, const unsigned char* end) {
  return {begin, static_cast<size_t>(end - begin)};
}

} // namespace

Blob blob(const char* name) {
  // strcmp must not be given a null pointer.
  if (name == nullptr)
    return {};
  if (std::strcmp(name, "font_regular") == 0)
    return Between(skyrend_font_regular, skyrend_font_regular_end);
  if (std::strcmp(name, "font_semibold") == 0)
    return Between(skyrend_font_semibold, skyrend_font_semibold_end);
#ifdef SKYREND_FONT_FALLBACK
  if (std::strcmp(name, "font_fallback") == 0)
    return Between(skyrend_font_fallback, skyrend_font_fallback_end);
#endif
  return {};
}

} // namespace ui
