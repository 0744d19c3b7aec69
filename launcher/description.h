#pragma once
// Everything of the launcher that belongs to this one game: its texts, the
// game file's filter and settings key, the check and argument hooks, the
// display toggles, the bind table and the notes. The rest of the launcher
// reads them from here and is written for any game of this kind.

#include <SDL3/SDL_dialog.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/disc_check.h"
#include "settings/bindings.h"

namespace launcher {

// A display switch kept in section video of launcher.ini.
struct Toggle {
  const char* key;
  const char* label;
  const char* help;
  bool default_on;
  // Key of another toggle that must be on for this one to count; null for
  // none. (Named so because "requires" is a C++ keyword.)
  const char* requires_key;
};

// What the argument hook builds the game program's command line from.
struct Launch {
  std::string disc;                 // the stored game file, possibly empty
  std::filesystem::path folder;     // the player folder
  std::function<bool(const char* key)> on; // whether that display toggle is on
};

struct Note {
  const char* title;
  const char* text;
};

struct Description {
  const char* subtitle;
  bool has_game_file;
  const char* features_title;
  const char* features_intro; // null: the Features page builds its own
  bool show_presets;
  const char* platform_phrase;
  const char* game_heading;
  const char* game_intro;
  const char* no_file_text;
  const char* not_set_up_text;
  SDL_DialogFileFilter file_filter;
  const char* game_key; // key of the game file in section game of launcher.ini
  Verdict (*check)(const std::string& file);
  std::vector<std::string> (*build_arguments)(const Launch& launch);
  bool make_saves_folder;
  const char* mute_option;
  bool show_preset_line;
  std::vector<Toggle> toggles;
  recomp::BindTable bind_table;
  const char* notes_title;
  std::vector<Note> notes;
};

// description.cpp
// Built on the first call, never changed afterwards.
const Description& describe();
// The Description's argument hook: the game program's command line after
// its name, in the order the game program documents.
std::vector<std::string> arguments(const Launch& launch);
// Whether the environment marks a console-style desktop (gamescope, Steam's
// gamepad interface, a Steam Deck), where the game starts in full screen
// unless the player chose otherwise. Reads the environment at each call;
// describe() asks once.
bool console_desktop();

} // namespace launcher
