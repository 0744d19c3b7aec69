#pragma once
// A small PNG writer for screenshots, shared by both programs: 8-bit RGB,
// one IDAT chunk compressed by zlib, no filtering.

#include <cstdint>

namespace recomp {

// png.cpp
// Pixels are 32-bit with red in the lowest byte, then green and blue; the
// top byte (alpha) is dropped. Rows follow each other without padding.
// False when the file can't be opened or written; an image with no pixels
// is refused too.
bool WritePng(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height);

} // namespace recomp
