/*
 * Picks the player's folder and the programs' own by trying sources in turn, falling through to
 * the next when one gives nothing usable.
 */
#include "frontend/player_folder.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>

#include <cstdlib>
#include <system_error>

namespace port {

namespace {

constexpr char kAppName[] = "Skyrend";

} // namespace

std::filesystem::path PlayerFolder() {
  const char* home = std::getenv("SKYREND_HOME");
  if (home != nullptr && home[0] != '\0')
    return std::filesystem::path(home);
  if (char* pref = SDL_GetPrefPath("", kAppName)) {
    std::filesystem::path folder(pref);
    // SDL_GetPrefPath hands over memory the caller must free; the path above has already copied
    // the text.
    SDL_free(pref);
    return folder;
  }
  return BasePath() / "user";
}

std::filesystem::path BasePath() {
  const char* base = SDL_GetBasePath();
  std::error_code ec;
  if (base != nullptr && std::filesystem::is_directory(base, ec))
    return std::filesystem::path(base);
  return std::filesystem::current_path(ec);
}

} // namespace port
