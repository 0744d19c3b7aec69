/*
 * Plays the stored game without the launcher's window. run_stored_game polls until the game's
 * process ends and hands back text rather than showing it; play_directly turns that text into a
 * message box.
 */
#include "launcher/play.h"

#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_timer.h>

#include "launcher/app.h"

namespace launcher {

namespace {

constexpr Uint32 kPollMs = 100;

} // namespace

int run_stored_game(std::string& message, bool& refused) {
  const Description& d = describe();
  const std::filesystem::path folder = player_folder();
  recomp::Ini launcher_ini(folder / "launcher.ini");
  launcher_ini.load();

  refused = false;
  // The check refuses an empty name too: nothing stored, nothing to play.
  if (d.check(launcher_ini.get("game", d.game_key)).state == kRefused) {
    refused = true;
    message = d.not_set_up_text;
    return 1;
  }
  make_game_folders(folder);
  GameProcess process;
  if (!start_game(process, launcher_ini, folder, message))
    return 1;
  while (process.running())
    SDL_Delay(kPollMs);
  // Joined before the exit code is read, so the waiter has finished by then.
  if (process.waiter.joinable())
    process.waiter.join();
  return process.exit_code();
}

int play_directly() {
  std::string message;
  bool refused = false;
  const int code = run_stored_game(message, refused);
  // The text decides whether a box appears, not the exit code: a nonzero code without text closes
  // silently.
  if (!message.empty())
    SDL_ShowSimpleMessageBox(refused ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR, "Skyrend", message.c_str(),
                             nullptr);
  return code;
}

} // namespace launcher
