#pragma once
// The picture the launcher's renderer just drew, written as a PNG file.

#include <SDL3/SDL_render.h>

#include <string>

namespace launcher {

// screenshot.cpp
// False when the picture can't be read or the file can't be written; then
// nothing is written.
bool save_screenshot(SDL_Renderer* renderer, const std::string& path);

} // namespace launcher
