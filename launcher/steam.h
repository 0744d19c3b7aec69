#pragma once
// Shortcuts to the game and the launcher in Steam's library. Stands in for
// the shortcut code until it is built: Steam is never found, so the Game
// page shows no Steam card.

#include <string>

// steam.cpp
// Whether Steam's tools are on the search path.
bool can_add_to_steam();
// Writes the shortcuts and registers them; the message says how it went.
bool add_to_steam(std::string& message);
