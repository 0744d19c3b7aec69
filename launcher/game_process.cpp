#include "launcher/game_process.h"

#include "launcher/app.h"

namespace launcher {

std::vector<std::string> arguments(const Launch& launch) {
  auto on = [&](const char* key) { return launch.on && launch.on(key); };
  std::vector<std::string> list = {
      "--disc",     launch.disc,
      "--backup",   (launch.folder / "saves" / "backup.bin").string(),
      "--settings", (launch.folder / "settings.ini").string(),
  };
  if (on("fullscreen"))
    list.push_back("--fullscreen");
  const bool high_resolution = on("high_resolution");
  if (high_resolution && on("widescreen"))
    list.push_back("--widescreen");
  if (!high_resolution) {
    list.push_back("--video");
    list.push_back("software");
  }
  return list;
}

} // namespace launcher

// The feature query comes with the child-process code; until then the
// launcher knows no optional features.
void App::load_features() {
  features.clear();
  features_error.clear();
}
