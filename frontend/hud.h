#pragma once
// The HUD drawn over the game picture: the game module's lines, circles and
// diagram and the front end's own note.

#include <cstdint>
#include <string>

namespace port {

// hud.cpp
// The note (pause, speed and reset-point messages); equal text changes nothing.
void SetHudNote(const std::string& text);
// Changes whenever anything the HUD draws changes.
uint64_t HudShownSerial();
// Whether there is anything to draw at all.
bool HudShows();
// Draws circles, the diagram, the lines and last the note into a picture of
// 32-bit pixels (red in the lowest byte); everything is cut at the edges.
void DrawHud(uint32_t* pixels, int width, int height);

} // namespace port
