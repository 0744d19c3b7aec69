// The Controllers page: the connected gamepads, a live test of one, and the
// key and gamepad input of every pad action per player, edited by capture
// and stored in settings.ini's binding sections at once.

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/app.h"
#include "launcher/layout.h"
#include "launcher/ui.h"

namespace {

constexpr int kMaxListedPads = 4;
// SDL reports a trigger from 0 to 32767, so it has to be pulled about halfway to count as a press.
constexpr int kTriggerThreshold = 16000;
constexpr Uint64 kEarlyGamepadMs = 2000; // a pad this early counts as there from the start
constexpr float kChipWidth = 170;
constexpr float kPadColumn = 180;

const char* const kLabels[][2] = {
    {"a", "A / Cross (bottom)"},
    {"b", "B / Circle (right)"},
    {"x", "X / Square (left)"},
    {"y", "Y / Triangle (top)"},
    {"leftshoulder", "Left shoulder"},
    {"rightshoulder", "Right shoulder"},
    {"lefttrigger", "Left trigger"},
    {"righttrigger", "Right trigger"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
    {"start", "Start"},
    {"back", "Back / Select"},
    {"guide", "Guide"},
    {"leftstick", "Left stick click"},
    {"rightstick", "Right stick click"},
    {"none", "Not set"},
};

// SDL's name of a gamepad input, "none" when unbound or nameless.
std::string PadName(const recomp::PadInput& input) {
  // A button takes precedence over an axis; with both negative the name stays null and becomes
  // "none".
  const char* name = nullptr;
  if (input.button >= 0)
    name = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(input.button));
  else if (input.axis >= 0)
    name = SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(input.axis));
  return name != nullptr && name[0] != '\0' ? name : "none";
}

// Scancode 0 stands for no key throughout the bindings. A key SDL has no name for also reads as
// "none".
std::string KeyName(int32_t key) {
  const char* name = key != 0 ? SDL_GetScancodeName(static_cast<SDL_Scancode>(key)) : nullptr;
  return name != nullptr && name[0] != '\0' ? name : "none";
}

// The unbound gamepad input, which bind compares against so that clearing is not treated as a
// swap.
constexpr recomp::PadInput kNoPad{-1, -1};

} // namespace

std::string pad_label(const std::string& name) {
  for (const auto& row : kLabels)
    if (name == row[0])
      return row[1];
  return name;
}

// Saves the old binding, moves any conflicting one, then writes the new one and stores everything.
// If a player has Z on action 0 and X on action 1, giving X to action 0 leaves Z on action 1.
void App::bind(int player, bool pad, int action, int scancode, recomp::PadInput input) {
  const recomp::BindTable& table = about->bind_table;
  if (pad) {
    const recomp::PadInput old = bindings.pads[player][action];
    // Clearing must skip the search: every action already unbound would match and be handed this
    // action's old input. Only this player's inputs are searched, so two players may use the same
    // button.
    if (input != kNoPad)
      for (int a = 0; a < table.count; ++a)
        if (a != action && bindings.pads[player][a] == input)
          bindings.pads[player][a] = old; // a swap
    bindings.pads[player][action] = input;
  } else {
    const int32_t old = bindings.keys[player][action];
    // Key 0 is skipped for the same reason as an unbound gamepad input. The search covers all
    // players here, leaving out just the slot being set.
    if (scancode != 0)
      for (int p = 0; p < table.players; ++p)
        for (int a = 0; a < table.count; ++a)
          if ((p != player || a != action) && bindings.keys[p][a] == scancode)
            // The keyboard is shared: another player loses the key.
            bindings.keys[p][a] = p == player ? old : 0;
    bindings.keys[player][action] = scancode;
  }
  save_bindings();
}

// Writes names rather than numbers, under sections numbered from 1: player index 0 goes to
// "keyboard1" and "gamepad1". Cleared bindings are written as "none", so an older stored value is
// replaced.
bool App::save_bindings() {
  const recomp::BindTable& table = about->bind_table;
  for (int p = 0; p < table.players; ++p) {
    const std::string number = std::to_string(p + 1);
    for (int a = 0; a < table.count; ++a) {
      const char* key = table.entries[a].name;
      settings.set("keyboard" + number, key, KeyName(bindings.keys[p][a]));
      settings.set("gamepad" + number, key, PadName(bindings.pads[p][a]));
    }
  }
  return settings.save();
}

// A capture_action of -1 means no capture is on. The binding goes to bind_player as it stands when
// the event arrives, so whatever changes the player must end the capture first.
bool App::capture(const SDL_Event& event) {
  if (capture_action < 0)
    return false;
  const int player = bind_player;
  const int action = capture_action;
  switch (event.type) {
  case SDL_EVENT_KEY_DOWN: {
    // A key still held from before the capture, such as the one that activated the chip, sends
    // repeats that would otherwise be bound at once.
    if (event.key.repeat)
      return true;
    const SDL_Scancode key = event.key.scancode;
    if (key == SDL_SCANCODE_BACKSPACE || key == SDL_SCANCODE_DELETE) {
      // These two keys clear the side being captured, keyboard or gamepad, and so can't be bound
      // to an action here.
      bind(player, capture_pad, action, 0, kNoPad);
    } else if (key == SDL_SCANCODE_ESCAPE) {
      // Leaves the binding as it was.
    } else if (capture_pad) {
      // Other keys are swallowed and the capture stays on.
      return true; // a gamepad input is awaited
    } else {
      bind(player, false, action, key, kNoPad);
    }
    capture_action = -1;
    return true;
  }
  case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    // While a key is awaited, a gamepad button binds nothing but still ends the capture and is
    // taken.
    if (capture_pad)
      bind(player, true, action, 0, {event.gbutton.button, -1});
    capture_action = -1;
    release_wait = true;
    return true;
  case SDL_EVENT_GAMEPAD_AXIS_MOTION:
    // Only triggers bind as axes. Stick movement and light trigger pulls are left untaken and the
    // capture goes on. A left trigger at 20000 is stored as button -1 with the trigger's axis
    // number.
    if (capture_pad && event.gaxis.value > kTriggerThreshold &&
        (event.gaxis.axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || event.gaxis.axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER)) {
      bind(player, true, action, 0, {-1, event.gaxis.axis});
      capture_action = -1;
      release_wait = true;
      return true;
    }
    return false;
  default:
    return false;
  }
}

// Capture comes first so that a press meant as a binding does nothing else. Events it leaves
// alone, such as a dropped file, are still handled below.
bool App::consume(const SDL_Event& event) {
  if (capture_action >= 0 && capture(event))
    return true;
  if (event.type == SDL_EVENT_GAMEPAD_ADDED) {
    if (interactive && SDL_GetTicks() < kEarlyGamepadMs)
      reveal_focus = true;
    // Reported as not taken, so the caller can go on handling the new gamepad.
    return false;
  }
  if (event.type == SDL_EVENT_DROP_FILE && event.drop.data != nullptr) {
    if (about->has_game_file) {
      use_game_file(event.drop.data);
      page = 0;
    }
    // A drop is taken even when there is no game file to set.
    return true;
  }
  return false;
}

// Draws the page and acts on its buttons in the same call, so a change made near the top already
// shows in the rows below it. Binding itself happens in capture, between draws; the chips only
// choose the action and the device.
void App::controllers_page(float width) {
  const ui::Palette& p = ui::palette();
  const recomp::BindTable& table = about->bind_table;
  layout::title("Controllers",
                "The keyboard always works. Gamepads show up here when connected; press buttons and move the sticks "
                "to check they work.",
                width);

  int count = 0;
  // SDL allocates this array and the page must free it. Every use of pads has to come before the
  // SDL_free below, which in turn comes before the early return.
  SDL_JoystickID* pads = SDL_GetGamepads(&count);
  layout::heading("CONNECTED");
  {
    layout::Card card = layout::begin_card(width);
    if (count == 0)
      layout::row("No controllers connected", nullptr, width, 0, 0);
    // Gamepads past the fourth are not listed, though they are still opened below.
    for (int i = 0; i < std::min(count, kMaxListedPads); ++i) {
      if (i != 0)
        layout::inset_separator(width);
      const char* name = SDL_GetGamepadNameForID(pads[i]);
      const std::string help = "Controller " + std::to_string(i + 1);
      // The row index keeps buttons with the same label apart for ImGui.
      ImGui::PushID(i);
      layout::row(name != nullptr ? name : "?", help.c_str(), width, 110, 36, [&] {
        const bool testing = i == test_pad;
        if (ui::button(testing ? "Testing" : "Test", testing ? ui::primary : ui::secondary, 110, true, 36))
          test_pad = i;
      });
      ImGui::PopID();
    }
    card.end();
  }
  ui::gap(24);

  // The index is clamped because gamepads can be unplugged: test_pad 2 with one left tests index
  // 0. SDL returns null for a gamepad that isn't open yet, so a new one gets its test card on a
  // draw after the loop below has opened it.
  SDL_Gamepad* tested = count > 0 ? SDL_GetGamepadFromID(pads[std::min(test_pad, count - 1)]) : nullptr;
  if (tested != nullptr) {
    layout::heading("TEST");
    layout::Card card = layout::begin_card(width);
    std::string pressed;
    for (int b = 0; b < SDL_GAMEPAD_BUTTON_COUNT; ++b) {
      if (!SDL_GetGamepadButton(tested, static_cast<SDL_GamepadButton>(b)))
        continue;
      const char* name = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(b));
      if (!pressed.empty())
        pressed += "  ";
      pressed += name != nullptr ? name : "?";
    }
    layout::row("Buttons", pressed.empty() ? "(press any button)" : pressed.c_str(), width, 0, 0);
    layout::inset_separator(width);
    // Scales to about -1 to 1; the lowest raw value, -32768, still prints as -1.00.
    auto axis = [&](SDL_GamepadAxis a) { return SDL_GetGamepadAxis(tested, a) / 32767.0; };
    char sticks[96];
    std::snprintf(sticks, sizeof sticks, "left %+.2f %+.2f   right %+.2f %+.2f", axis(SDL_GAMEPAD_AXIS_LEFTX),
                  axis(SDL_GAMEPAD_AXIS_LEFTY), axis(SDL_GAMEPAD_AXIS_RIGHTX), axis(SDL_GAMEPAD_AXIS_RIGHTY));
    layout::row("Sticks", sticks, width, 0, 0);
    card.end();
    ui::gap(24);
    // Button and stick states are read while drawing, so more frames are needed to show them
    // changing.
    ui::request_frames(2); // the test is live
  }

  // SDL sends button and axis events only for opened gamepads, so capture depends on this. The
  // list of ids keeps each one from being opened again on every draw; a failed open isn't listed
  // and is tried again next time.
  if (table.count > 0) {
    for (int i = 0; i < count; ++i) {
      if (std::find(opened_pads.begin(), opened_pads.end(), pads[i]) != opened_pads.end())
        continue;
      if (SDL_OpenGamepad(pads[i]) != nullptr)
        opened_pads.push_back(pads[i]);
    }
  }
  SDL_free(pads);
  if (table.count <= 0)
    return draw_notes(width);

  layout::heading("BUTTONS");
  // Has to come before the chips are drawn: a click elsewhere cancels, while a chip pressed
  // further down can still start its own capture.
  if (capture_action >= 0 && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
    capture_action = -1;

  if (table.players >= 2) {
    for (int pl = 0; pl < table.players; ++pl) {
      if (pl != 0)
        ImGui::SameLine(0, ui::px(8));
      const std::string label = "Player " + std::to_string(pl + 1);
      if (ui::button(label.c_str(), pl == bind_player ? ui::primary : ui::secondary, 110, true, 36)) {
        bind_player = pl;
        // Without this the awaited key would be bound for the newly chosen player.
        capture_action = -1;
      }
    }
    ImGui::SameLine(0, ui::px(8));
  }
  // Resets the chosen player only, on both devices. Another player using one of the restored keys
  // loses it, since the keyboard is shared; a default of 0 takes nothing away. Gamepad inputs need
  // no such check, being separate for each player.
  if (ui::button("Back to the usual layout", ui::quiet, 200, true, 36)) {
    for (int a = 0; a < table.count; ++a) {
      const int32_t key = table.entries[a].key[bind_player];
      bindings.keys[bind_player][a] = key;
      bindings.pads[bind_player][a] = table.entries[a].pad[bind_player];
      for (int other = 0; other < table.players; ++other)
        for (int b = 0; b < table.count && key != 0; ++b)
          if (other != bind_player && bindings.keys[other][b] == key)
            bindings.keys[other][b] = 0;
    }
    capture_action = -1;
    save_bindings();
  }
  ui::gap(10);

  layout::Card card = layout::begin_card(width);
  const char* help_one = "The keyboard and the gamepad. Click a button here, then press the key or the gamepad button for it.";
  const char* help_first = "The keyboard and the first gamepad. Click a button here, then press the key or the gamepad button for it.";
  const char* help_second = "The keyboard and the second gamepad. Click a button here, then press the key or the gamepad button for it.";
  const std::string player_label = "Player " + std::to_string(bind_player + 1);
  const bool one = table.players < 2;
  layout::row(one ? "Buttons" : player_label.c_str(), one ? help_one : (bind_player == 0 ? help_first : help_second),
              width, 350, 18, [&] {
                const ImVec2 at = ImGui::GetCursorScreenPos();
                ui::text("Keyboard", ui::semibold, 12.5f, p.text_secondary);
                ImGui::SetCursorScreenPos(ImVec2(at.x + ui::px(kPadColumn), at.y));
                ui::text("Gamepad", ui::semibold, 12.5f, p.text_secondary);
              });
  for (int a = 0; a < table.count; ++a) {
    layout::inset_separator(width);
    ImGui::PushID(a);
    layout::row(table.entries[a].label, nullptr, width, 350, 34, [&] {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      // At most one chip on the page is waiting, as a single action index and a device flag
      // describe the capture.
      const bool key_capturing = capture_action == a && !capture_pad;
      const bool pad_capturing = capture_action == a && capture_pad;
      const int32_t key = bindings.keys[bind_player][a];
      const std::string key_text = key_capturing ? "Press a key..." : key == 0 ? "Not set" : KeyName(key);
      const std::string pad_text =
          pad_capturing ? "Press a button..." : pad_label(PadName(bindings.pads[bind_player][a]));
      ImRect rect;
      // Pressing another chip during a capture simply moves the capture there; no binding changes
      // until an event arrives.
      if (ui::key_chip("##key", key_text.c_str(), key_capturing, kChipWidth, rect)) {
        capture_action = a;
        capture_pad = false;
      }
      // Placed from the row's saved start position, so the chip lines up under the "Gamepad"
      // heading whatever the first chip did to the cursor.
      ImGui::SetCursorScreenPos(ImVec2(at.x + ui::px(kPadColumn), at.y));
      if (ui::key_chip("##pad", pad_text.c_str(), pad_capturing, kChipWidth, rect)) {
        capture_action = a;
        capture_pad = true;
      }
    });
    ImGui::PopID();
  }
  card.end();
  ui::gap(8);
  ui::text("While a button waits: Esc leaves it as it was, Backspace leaves it with nothing. Giving a key or a button "
           "that is in use swaps the two. A gamepad's left stick always works as the directions.",
           ui::regular, 12.5f, p.text_secondary, width);
  ui::gap(24);
  // Keeps the page redrawing while a chip waits for input.
  if (capture_action >= 0)
    ui::request_frames(2);
  draw_notes(width);
}

// With no notes, neither the heading nor an empty card is drawn.
void App::draw_notes(float width) {
  if (about->notes.empty())
    return;
  layout::heading(about->notes_title);
  layout::Card card = layout::begin_card(width);
  for (size_t i = 0; i < about->notes.size(); ++i) {
    if (i != 0)
      layout::inset_separator(width);
    layout::row(about->notes[i].title, about->notes[i].text, width, 0, 0);
  }
  card.end();
}
