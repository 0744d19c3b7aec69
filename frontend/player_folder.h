#pragma once
// The folders that the launcher and the game program agree on: the player's
// folder, which holds settings.ini, the saves and the logs, and the folder
// the two programs are installed in.

#include <filesystem>

namespace port {

// player_folder.cpp
// SKYREND_HOME when set and not empty (as given), else SDL's preference
// folder for "Skyrend" (which SDL makes), else BasePath() / "user". Asked
// afresh each call.
std::filesystem::path PlayerFolder();
// The programs' own folder, else the current working directory.
std::filesystem::path BasePath();

} // namespace port
