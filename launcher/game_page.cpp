// The Game page: the game disc and its check, the display and sound
// options, Play with its messages, and the Steam card.

#include <system_error>

#include "launcher/app.h"
#include "launcher/layout.h"
#include "launcher/steam.h"
#include "launcher/ui.h"

namespace fs = std::filesystem;

namespace {

// game_page runs every frame, so the answer is kept; a change during the run shows only after a
// restart.
bool SteamOffered() {
  static const bool offered = can_add_to_steam(); // asked once per run
  return offered;
}

} // namespace

void App::game_page(float width) {
  const ui::Palette& p = ui::palette();
  layout::title("Skyrend", about->game_intro, width);

  launcher::Verdict shown;
  {
    // One copy taken under the lock serves the whole frame, so the text, the mark and the Play
    // button agree even if the verdict changes meanwhile.
    std::lock_guard<std::mutex> lock(pending_mutex);
    shown = verdict;
  }
  const bool has_file = !game_file.empty();

  layout::heading(about->game_heading);
  layout::Card disc = layout::begin_card(width);
  const std::string label =
      ui::fit_start(has_file ? game_file : about->no_file_text, ui::regular, 14, width - ui::px(200));
  layout::row(label.c_str(), has_file ? shown.text.c_str() : nullptr, width, 130, 36, [&] {
    if (ui::button("Choose…", ui::secondary, 130, true, 36)) {
      // With a gamepad in use this opens the same browser that frame turns to when dialog_failed
      // is set.
      if (ui::gamepad_in_use())
        open_browser();
      else
        choose_game_file();
    }
  });
  browser();
  if (has_file) {
    // The mark sits to the left of the card's start and is drawn only once a file is chosen. Any
    // state other than verified or accepted gets the cross.
    const ImVec2 mark(disc.start.x - ui::px(14), disc.start.y + ui::px(24));
    if (shown.state == launcher::kVerified)
      ui::check_mark(mark, ui::px(12), p.success);
    else if (shown.state == launcher::kAccepted)
      ui::check_mark(mark, ui::px(12), p.accent);
    else
      ui::cross_mark(mark, ui::px(12), p.error);
  }
  disc.end();

  if (!about->toggles.empty()) {
    ui::gap(24);
    layout::heading("DISPLAY");
    layout::Card card = layout::begin_card(width);
    for (size_t i = 0; i < about->toggles.size(); ++i) {
      const launcher::Toggle& toggle = about->toggles[i];
      if (i != 0)
        layout::inset_separator(width);
      // A toggle whose requirement is off shows off.
      const bool on = toggle.requires_key != nullptr ? toggle_on(toggle) : toggle_state(launcher_ini, toggle);
      // ImGui hides everything from ## on, so the key serves as the widget's ID without appearing
      // as a label.
      const std::string id = std::string("##") + toggle.key;
      layout::row(toggle.label, toggle.help, width, 42, 24, [&] {
        if (ui::toggle(id.c_str(), on))
          set_toggle(toggle, !on);
      });
    }
    card.end();
  }

  // Offered only when the Description names a mute option, the one that arguments_for adds to the
  // command line when this setting is 1.
  if (about->mute_option != nullptr) {
    ui::gap(24);
    layout::heading("SOUND");
    layout::Card card = layout::begin_card(width);
    // Only the exact text 1 counts as muted.
    const bool muted = launcher_ini.get("audio", "muted") == "1";
    layout::row("Muted", "Start the game with no sound. The game's menu switches it back on.", width, 42, 24, [&] {
      if (ui::toggle("##muted", muted)) {
        launcher_ini.set("audio", "muted", muted ? "0" : "1");
        launcher_ini.save();
      }
    });
    card.end();
  }

  ui::gap(28);
  std::error_code ec;
  // Looked up every frame, so a program that appears later enables Play without a restart. exists
  // follows links: a dangling skyrend_app, which game_program_path still picks, counts as not
  // found. The error code keeps a failed lookup from throwing.
  const bool program_found = fs::exists(game_program_path(), ec);
  const bool running = busy();
  const bool playable = shown.state != launcher::kRefused && program_found && !running;

  if (about->show_preset_line) {
    const std::string preset = recomp::Preset(settings);
    const std::string line = preset == "pure"       ? std::string("Features: Pure (exactly as ") + about->platform_phrase + ")"
                             : preset == "enhanced" ? std::string("Features: Enhanced")
                                                    : std::string("Features: Custom");
    ui::text(line.c_str(), ui::regular, 12.5f, p.text_secondary);
    ui::gap(12);
  }

  // ImGui builds the ID only from the part starting at ###, so the button stays the same item,
  // focus included, when its label changes.
  if (ui::button(running ? "Playing…###play" : "Play###play", ui::primary, 200, playable, 48))
    play();
  // Hands the first focus over to Play once. While focus rests on the remembered item but Play is
  // disabled, the ID is kept and the next frame tries again. If focus has gone elsewhere the ID is
  // dropped, so Play doesn't pull it back later.
  if (first_focus_id != 0) {
    if (first_focus_id == GImGui->NavId) {
      // The first item a gamepad player lands on is Play.
      if (playable) {
        ui::focus_item();
        first_focus_id = 0;
      }
    } else {
      first_focus_id = 0;
    }
  }

  // At most one message is shown, the first that applies. The exit code stays stored until another
  // child ends, so it is hidden while a game runs; a game ended by a signal shows code -1.
  std::string message;
  if (!program_found)
    message = "The game program wasn't found next to the launcher.";
  else if (!launch_error.empty())
    message = launch_error;
  else if (!running && process.exit_code() != 0)
    message = "The game stopped with code " + std::to_string(process.exit_code()) + ".";
  if (!message.empty()) {
    ui::gap(10);
    ui::text(message.c_str(), ui::regular, 12.5f, p.error, width);
  }

  if (SteamOffered()) {
    ui::gap(28);
    layout::heading("STEAM");
    layout::Card card = layout::begin_card(width);
    // Once steam_message holds text, it takes the place of the explanation.
    const char* help = !steam_message.empty() ? steam_message.c_str()
                                              : "Adds \"Skyrend\" (straight into the game) and \"Skyrend Launcher\" "
                                                "to your Steam library, to play from Game Mode.";
    layout::row("Play from Steam", help, width, 150, 36, [&] {
      // Enabled under the same conditions as Play.
      if (ui::button("Add to Steam", ui::secondary, 150, playable, 36))
        add_to_steam(steam_message);
    });
    card.end();
  }
}
