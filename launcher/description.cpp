/*
 * Fills the one Description the launcher works from and turns a launch into the game program's
 * arguments. Build stores check_disc and arguments as function pointers beside the texts, so
 * callers can reach both through describe(). The toggle keys tie the parts together: Build
 * declares them, and arguments asks for the same strings through Launch::on.
 */
#include "launcher/description.h"

#include <cstdlib>
#include <cstring>

#include "frontend/bind_table.h"

namespace launcher {

namespace {

// An unset variable is no match, and a set one must equal the value in full.
bool EnvironmentIs(const char* name, const char* value) {
  const char* text = std::getenv(name);
  return text != nullptr && std::strcmp(text, value) == 0;
}

Description Build() {
  Description d;
  d.subtitle = "native port";
  d.has_game_file = true;
  d.features_title = "Features";
  d.features_intro = nullptr;
  d.show_presets = true;
  d.platform_phrase = "on the Saturn";
  d.game_heading = "GAME DISC";
  d.game_intro = "Choose your own copy of the game (a disc image). It stays where it is: the launcher only reads it.";
  d.no_file_text = "No game disc chosen. Drop its .cue file on this window or choose it.";
  d.not_set_up_text = "The game isn't set up yet. Open the launcher (without --play) once to choose your game disc.";
  // The launcher's own browser splits this pattern too: extensions without their dots, parted by
  // ';'.
  d.file_filter = {"Saturn disc image", "cue;chd;iso;ccd;mds"};
  d.game_key = "disc";
  d.check = check_disc;
  d.build_arguments = arguments;
  d.make_saves_folder = true;
  d.mute_option = "--mute";
  d.show_preset_line = false;
  d.toggles = {
      {"fullscreen", "Full screen", "F11 switches while playing.", console_desktop(), nullptr},
      {"high_resolution", "High resolution", "Polygons drawn at the window's resolution. Off: the original's.", true,
       nullptr},
      {"widescreen", "Widescreen", "16:9: fights show more at the sides. Needs high resolution.", false,
       "high_resolution"},
  };
  d.bind_table = port::BindingTable();
  d.notes_title = "WHILE PLAYING";
  d.notes = {{"Keys", "Esc or F1: menu (save states, cheats, training aids, quit)   F11: full screen. On a gamepad: "
                      "Back (Select), alone or with Start, or a stick's click opens and closes the menu. (A button "
                      "given to the game above does only that.)"}};
  return d;
}

} // namespace

const Description& describe() {
  static const Description kDescription = Build();
  return kDescription;
}

std::vector<std::string> arguments(const Launch& launch) {
  // Calling an empty std::function would throw; here it counts as every toggle being off.
  auto on = [&](const char* key) { return launch.on && launch.on(key); };
  // An empty disc is still passed as an argument, so each option here keeps its value.
  std::vector<std::string> list = {
      "--disc",     launch.disc,
      "--backup",   (launch.folder / "saves" / "backup.bin").string(),
      "--settings", (launch.folder / "settings.ini").string(),
  };
  if (on("fullscreen"))
    list.push_back("--fullscreen");
  const bool high_resolution = on("high_resolution");
  // Widescreen that is on without high resolution is left out: the list then ends in --video
  // software.
  if (high_resolution && on("widescreen"))
    list.push_back("--widescreen");
  if (!high_resolution) {
    list.push_back("--video");
    list.push_back("software");
  }
  return list;
}

bool console_desktop() {
  return EnvironmentIs("XDG_CURRENT_DESKTOP", "gamescope") || EnvironmentIs("SteamGamepadUI", "1") ||
         EnvironmentIs("SteamDeck", "1");
}

} // namespace launcher
