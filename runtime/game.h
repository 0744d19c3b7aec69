#pragma once
// The game module: where code written for this one game attaches to the
// system. This game's module registers nothing.

namespace vantor {

// game.cpp
// The module's single entry point; may run more than once.
void RegisterGame();

} // namespace vantor
