// Stands in for the HUD until it is built: the game module of this game
// publishes nothing, and the note is kept (the window loop sets it) but not
// drawn yet.

#include "frontend/hud.h"

#include "frontend/frontend_sdl.h"

namespace port {

namespace {

std::string g_note;
uint64_t g_noteSerial = 0;

} // namespace

void DrawHud(uint32_t*, int, int) {}

void SetHudNote(const std::string& text) {
  if (text == g_note)
    return;
  g_note = text;
  ++g_noteSerial;
}

uint64_t HudShownSerial() { return g_noteSerial; }

void Port::UpdateHud() {}

} // namespace port
