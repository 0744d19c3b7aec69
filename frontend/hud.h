#pragma once
// The HUD drawn over the game picture: the game module's lines, circles and
// diagram and the front end's own note.

#include <cstdint>

namespace port {

// hud.cpp
void DrawHud(uint32_t* pixels, int width, int height);

} // namespace port
