#pragma once
// The 5 by 8 bitmap font of the in-game menu and the HUD.

#include <cstdint>

namespace recomp::text {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphAdvance = 6; // columns from one character to the next
constexpr int kGlyphRows = 8;
constexpr int kGlyphBodyRows = 7; // the eighth row holds only descenders

// Characters 0x20 to 0x7E, five column bytes each, left column first; bit 0
// is the top row.
extern const uint8_t kFont[95 * kGlyphColumns];

// menu_font.cpp
// The five column bytes of a character; one outside 0x20-0x7E is drawn as '?'.
const uint8_t* Glyph(unsigned char c);

} // namespace recomp::text
