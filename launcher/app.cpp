#include "launcher/app.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "frontend/player_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr char kUnstorablePath[] =
    "This file's path has a line break in it, which can't be stored. Rename the file or its folder and choose it "
    "again.";

bool SameKey(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

} // namespace

// The game program keeps its saves in the same folder when no backup image
// is named: one definition serves both.
fs::path player_folder() { return port::PlayerFolder(); }

fs::path base_path() { return port::BasePath(); }

App::App(SDL_Window* window_)
    : about(&launcher::describe()), window(window_), launcher_ini(player_folder() / "launcher.ini"),
      settings(player_folder() / "settings.ini"), player_dir(player_folder()), base_dir(base_path()) {
  launcher_ini.load();
  settings.load();

  // The very first start picks the "enhanced" preset unless one is stored
  // already (the in-game menu may have stored one); later starts leave the
  // preset to the player.
  if (launcher_ini.get("launcher", "preset_chosen").empty()) {
    if (settings.get("features", "preset").empty()) {
      settings.set("features", "preset", "enhanced");
      settings.save();
    }
    launcher_ini.set("launcher", "preset_chosen", "1");
    launcher_ini.save();
  }

  load_features();
  bindings = recomp::LoadBindings(settings.path.string(), about->bind_table);

  const std::string stored = launcher_ini.get("game", about->game_key);
  if (!stored.empty())
    use_game_file(stored);
}

bool App::busy() const { return process.running(); }

int App::page_count() const { return 3; }

bool App::toggle_on(const launcher::Toggle& toggle) const { return launcher::toggle_on(launcher_ini, toggle); }

void App::set_toggle(const launcher::Toggle& toggle, bool on) {
  launcher_ini.set("video", toggle.key, on ? "1" : "0");
  if (on && toggle.requires_key != nullptr)
    launcher_ini.set("video", toggle.requires_key, "1");
  if (!on)
    for (const launcher::Toggle& other : about->toggles)
      if (SameKey(other.requires_key, toggle.key))
        launcher_ini.set("video", other.key, "0");
  launcher_ini.save();
}

void App::set_interactive() {
  interactive = true;
  reveal_focus = SDL_HasGamepad();
}

void App::use_game_file(const std::string& file) {
  game_file = file;
  launcher::Verdict checked;
  // launcher.ini holds one value per line: a path with a line break can't
  // be stored, and Play would start the disc stored before it. It is
  // refused; the stored disc stays as it was.
  if (launcher_ini.set("game", about->game_key, file)) {
    launcher_ini.save();
    checked = about->check(file);
  } else {
    checked = {launcher::kRefused, kUnstorablePath};
  }
  std::lock_guard<std::mutex> lock(pending_mutex);
  verdict = std::move(checked);
}

void App::play() {
  launch_error.clear();
  const fs::path folder = player_folder();
  launcher::make_game_folders(folder);
  // The game program reads the launcher's latest feature and binding
  // choices from here.
  settings.save();
  launcher::start_game(process, launcher_ini, folder, launch_error);
}

void App::load_features() {
  features.clear();
  features_error.clear();
  const fs::path program = game_program_path();
  std::error_code ec;
  if (!fs::exists(program, ec)) {
    features_error = "The game program wasn't found next to the launcher.";
    return;
  }
  features = launcher::query_features(program);
}
