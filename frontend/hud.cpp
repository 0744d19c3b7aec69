// Stands in for the HUD until it is built: the game module of this game
// publishes nothing, so there is nothing to draw.

#include "frontend/hud.h"

#include "frontend/frontend_sdl.h"

namespace port {

void DrawHud(uint32_t*, int, int) {}

void Port::UpdateHud() {}

} // namespace port
