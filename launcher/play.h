#pragma once
// The window-less --play path: the stored game started directly, the
// launcher waiting for it to end.

#include <string>

namespace launcher {

// play.cpp
// Starts the game stored in launcher.ini and returns its exit code once it
// ends (-1 when a signal ended it). 1 with refused set and the not-set-up
// text when the stored disc is refused or missing; 1 with the start's error
// text when it can't be started.
int run_stored_game(std::string& message, bool& refused);
// run_stored_game with its refusal or failure shown in a message box.
int play_directly();

} // namespace launcher
