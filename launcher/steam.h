#pragma once
// Shortcuts to the game and the launcher in Steam's library: one desktop
// entry for each, handed to Steam's own tools, which are found on the search
// path and judged by their exit status alone.

#include <filesystem>
#include <string>
#include <vector>

// steam.cpp
// Whether `steam` or `steamos-add-to-steam` is on the search path.
bool can_add_to_steam();
// Writes both entries and registers them with Steam; message says how it
// went in every outcome. True only when both were written and registered.
bool add_to_steam(std::string& message);

namespace launcher {

// Steam's link for adding a non-Steam game; the encoded entry path follows.
inline constexpr char kAddNonSteamGameLink[] = "steam://addnonsteamgame/";
// The marker the Steam client looks for before taking such a link.
inline constexpr char kAddNonSteamGameMarker[] = "/tmp/addnonsteamgamefile";

// steam.cpp
// Whether a file or folder of that name is in one of the search path's
// folders (PATH, or "/usr/bin:/bin" without one; empty elements skipped).
bool on_path(const std::string& name);
// Runs the program (found on PATH) with its arguments and waits for it: its
// exit status, 127 when it couldn't be started, -1 when it couldn't be
// forked or waited for or didn't end normally.
int run(const std::vector<std::string>& command);
// Every byte but ASCII letters, digits, '-', '.', '_' and '~' as "%XX".
std::string percent_encoded(const std::string& text);
// Registers one entry file with Steam; true when the tool took it.
bool add(const std::filesystem::path& entry);
// Empties the marker file, or makes it; never through a link, and never a
// file that isn't the user's own.
void touch_marker(const char* path);

} // namespace launcher
