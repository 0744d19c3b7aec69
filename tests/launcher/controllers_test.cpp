// Binding capture and the Controllers page: what each input does to a
// waiting capture, how a taken key or button moves, what settings.ini holds
// afterwards, and the other events the App takes first.

#include "app_session.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <gtest/gtest.h>

#include "files.h"
#include "settings/ini.h"

namespace {

using launcher_test::AppSession;

// Positions of the actions within a player's keys and pads; capture_action counts the same way, so
// a new order in the bind table has to be followed here.
constexpr int kUp = 0, kStart = 4, kB = 6, kL = 11;

// Fills in the scancode but no key code, as bindings are stored by scancode. A repeat is what SDL
// sends while a key is held down.
SDL_Event Key(SDL_Scancode scancode, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.scancode = scancode;
  e.key.down = true;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Button(SDL_GamepadButton button) {
  SDL_Event e{};
  e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
  e.gbutton.button = static_cast<Uint8>(button);
  e.gbutton.down = true;
  return e;
}

// SDL reports a trigger from 0 at rest to 32767 fully pulled, and a stick from -32768 to 32767.
SDL_Event Axis(SDL_GamepadAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
  e.gaxis.axis = static_cast<Uint8>(axis);
  e.gaxis.value = value;
  return e;
}

TEST(Capture, EachInputEndsOrKeepsTheCapture) {
  // A gamepad input is a button and an axis, with -1 for the one not in use; -1 in both means
  // nothing is bound.
  const recomp::PadInput none{-1, -1};
  const recomp::PadInput dpup{SDL_GAMEPAD_BUTTON_DPAD_UP, -1};
  struct Case {
    const char* what;
    int player;
    bool pad;
    SDL_Event event;
    bool consumed, still_capturing, release_wait;
    int32_t up_key;          // player's Up key afterwards; SDL_SCANCODE_UP: the player's default
    recomp::PadInput up_pad; // player's Up gamepad input afterwards
  };
  // Keys that don't fit a gamepad capture are swallowed while it goes on waiting. A gamepad button
  // ends a key capture but binds nothing. A trigger counts from 16001 on, and a stick is left
  // alone even at full tilt. release_wait is set in the rows where a gamepad input ended the
  // capture, and in no other.
  const Case cases[] = {
      {"a key", 0, false, Key(SDL_SCANCODE_K), true, false, false, SDL_SCANCODE_K, dpup},
      {"a repeat", 0, false, Key(SDL_SCANCODE_K, true), true, true, false, SDL_SCANCODE_UP, dpup},
      {"Escape", 0, false, Key(SDL_SCANCODE_ESCAPE), true, false, false, SDL_SCANCODE_UP, dpup},
      {"Backspace", 0, false, Key(SDL_SCANCODE_BACKSPACE), true, false, false, 0, dpup},
      {"Delete on the pad", 0, true, Key(SDL_SCANCODE_DELETE), true, false, false, SDL_SCANCODE_UP, none},
      {"a key for the pad", 0, true, Key(SDL_SCANCODE_K), true, true, false, SDL_SCANCODE_UP, dpup},
      {"a button", 0, true, Button(SDL_GAMEPAD_BUTTON_GUIDE), true, false, true, SDL_SCANCODE_UP,
       {SDL_GAMEPAD_BUTTON_GUIDE, -1}},
      {"a button for the key", 0, false, Button(SDL_GAMEPAD_BUTTON_GUIDE), true, false, true, SDL_SCANCODE_UP, dpup},
      {"a trigger half pulled", 0, true, Axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16000), false, true, false,
       SDL_SCANCODE_UP, dpup},
      {"a trigger pulled", 0, true, Axis(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 16001), true, false, true, SDL_SCANCODE_UP,
       {-1, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER}},
      {"a stick", 0, true, Axis(SDL_GAMEPAD_AXIS_LEFTX, 32767), false, true, false, SDL_SCANCODE_UP, dpup},
      {"player 2's key", 1, false, Key(SDL_SCANCODE_K), true, false, false, SDL_SCANCODE_K, dpup},
  };
  for (const Case& c : cases) {
    // A new session for each case, since a capture changes the bindings and settings.ini.
    AppSession s;
    App& app = *s.app;
    app.bind_player = c.player;
    app.capture_action = kUp;
    app.capture_pad = c.pad;
    // consume works on the capture set by hand above, as if a chip on the page had started it.
    // True means the App kept the event for itself.
    EXPECT_EQ(app.consume(c.event), c.consumed) << c.what;
    EXPECT_EQ(app.capture_action >= 0, c.still_capturing) << c.what;
    EXPECT_EQ(app.release_wait, c.release_wait) << c.what;
    const int32_t default_key = c.player == 0 ? SDL_SCANCODE_UP : 0;
    EXPECT_EQ(app.bindings.keys[c.player][kUp], c.up_key == SDL_SCANCODE_UP ? default_key : c.up_key) << c.what;
    EXPECT_EQ(app.bindings.pads[c.player][kUp], c.up_pad) << c.what;
  }
}

TEST(Capture, ATakenInputSwapsWithinAPlayerAndMovesBetweenPlayers) {
  AppSession s;
  App& app = *s.app;
  // Player 1's B key (X) given to Up: B gets Up's old key.
  app.bind(0, false, kUp, SDL_SCANCODE_X, {});
  EXPECT_EQ(app.bindings.keys[0][kUp], SDL_SCANCODE_X);
  EXPECT_EQ(app.bindings.keys[0][kB], SDL_SCANCODE_UP);
  // Player 2 takes X: player 1's Up is left with nothing.
  app.bind(1, false, kStart, SDL_SCANCODE_X, {});
  // Between players there is no swap: the key moves over, and its old owner ends up with 0.
  EXPECT_EQ(app.bindings.keys[1][kStart], SDL_SCANCODE_X);
  EXPECT_EQ(app.bindings.keys[0][kUp], 0);
  // A gamepad input swaps within the player only.
  const recomp::PadInput left_trigger{-1, SDL_GAMEPAD_AXIS_LEFT_TRIGGER};
  // For a gamepad input the scancode argument is unused and passed as 0. The left trigger was L's,
  // so L gets Up's old D-pad button in exchange.
  app.bind(0, true, kUp, 0, left_trigger);
  EXPECT_EQ(app.bindings.pads[0][kUp], left_trigger);
  EXPECT_EQ(app.bindings.pads[0][kL], (recomp::PadInput{SDL_GAMEPAD_BUTTON_DPAD_UP, -1}));
  // Player 2 has the same trigger on L and keeps it, as one gamepad input may serve both players.
  EXPECT_EQ(app.bindings.pads[1][kL], left_trigger);

  // Every change is in settings.ini at once, and reads back the same.
  const recomp::Bindings reread = recomp::LoadBindings(s.File("settings.ini"), app.about->bind_table);
  // Loads the file through the same bind table the App uses, so the comparison covers both
  // players' keys and gamepad inputs.
  EXPECT_EQ(reread, app.bindings);
}

TEST(Capture, SavedBindingsAlternateKeyboardAndGamepadPerPlayer) {
  AppSession s;
  ASSERT_TRUE(s.app->save_bindings());
  recomp::Ini saved(s.File("settings.ini"));
  saved.load();
  std::vector<std::string> sections;
  // Collects the section headers in file order, which get alone would not show.
  for (const std::string& line : saved.lines)
    if (!line.empty() && line[0] == '[')
      sections.push_back(line);
  // The features section comes first because the App's first start stored the preset before the
  // bindings were saved.
  EXPECT_EQ(sections, (std::vector<std::string>{"[features]", "[keyboard1]", "[gamepad1]", "[keyboard2]", "[gamepad2]"}));
  EXPECT_EQ(saved.get("keyboard1", "start"), "Return");
  EXPECT_EQ(saved.get("gamepad1", "r"), "righttrigger");
  EXPECT_EQ(saved.get("gamepad1", "up"), "dpup");
  // An action without a key is written out as none and not left away.
  EXPECT_EQ(saved.get("keyboard2", "up"), "none");
}

TEST(Capture, TheUsualLayoutComesBackForOnePlayer) {
  AppSession s;
  App& app = *s.app;
  app.bind(0, false, kUp, SDL_SCANCODE_K, {});
  app.bind(0, true, kUp, 0, {SDL_GAMEPAD_BUTTON_GUIDE, -1});
  app.bind(1, false, kB, SDL_SCANCODE_X, {}); // player 1's default for B
  app.page = 2;
  // The page has to be laid out before the focus can move onto its items.
  s.Frames(2);
  // The page's first items: Player 1, Player 2, then the reset button.
  s.EnterPage();
  s.Press(ImGuiKey_RightArrow);
  s.Press(ImGuiKey_RightArrow);
  // Two steps right lead from Player 1 over Player 2 to the reset button, and Space presses it.
  // Player 1 is the one selected, so its layout is what comes back.
  s.Press(ImGuiKey_Space);
  EXPECT_EQ(app.bindings.keys[0][kUp], SDL_SCANCODE_UP);
  EXPECT_EQ(app.bindings.keys[0][kB], SDL_SCANCODE_X);
  EXPECT_EQ(app.bindings.pads[0][kUp], (recomp::PadInput{SDL_GAMEPAD_BUTTON_DPAD_UP, -1}));
  // X goes back to player 1's B, so player 2 loses it, just as when a key is bound by hand.
  EXPECT_EQ(app.bindings.keys[1][kB], 0);
  EXPECT_EQ(recomp::LoadBindings(s.File("settings.ini"), app.about->bind_table), app.bindings);
}

TEST(Capture, AChipStartsACaptureAndAClickCancelsIt) {
  AppSession s;
  App& app = *s.app;
  app.page = 2;
  s.Frames(2);
  s.EnterPage();
  // Player 1 and 2 buttons, then the Up row's keyboard chip.
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_Space);
  // Up has index 0, so a running capture is recognised by a value of 0 or more, and -1 stands for
  // none.
  EXPECT_EQ(app.capture_action, kUp);
  EXPECT_FALSE(app.capture_pad);
  // A point near the bottom edge of the 980 by 660 window, away from the chip that has the focus.
  s.Click(100, 640);
  EXPECT_EQ(app.capture_action, -1);
}

TEST(Consume, DroppedFilesAndEarlyGamepads) {
  AppSession s;
  App& app = *s.app;
  app.page = 2;
  launcher_test::Write(s.File("disc.mds"), "");
  SDL_Event drop{};
  drop.type = SDL_EVENT_DROP_FILE;
  std::string path = s.File("disc.mds");
  // The event just points at path's characters, so path has to outlive the call to consume.
  drop.drop.data = path.c_str();
  EXPECT_TRUE(app.consume(drop));
  EXPECT_EQ(app.game_file, path);
  // The drop came while page 2 was open; the App turns to page 0, where the verdict belongs.
  EXPECT_EQ(app.page, 0);
  EXPECT_EQ(app.verdict.state, launcher::kAccepted);

  SDL_Event added{};
  added.type = SDL_EVENT_GAMEPAD_ADDED;
  app.reveal_focus = false;
  // False lets the event travel on to the others who need it, although the App has already reacted
  // by revealing the focus.
  EXPECT_FALSE(app.consume(added));
  EXPECT_TRUE(app.reveal_focus); // the test runs well within the first two seconds

  // With no capture waiting, the same key that a capture would swallow is left to the page.
  EXPECT_FALSE(app.consume(Key(SDL_SCANCODE_K)));
}

TEST(PadLabel, SdlNamesAsShown) {
  EXPECT_EQ(pad_label("a"), "A / Cross (bottom)");
  EXPECT_EQ(pad_label("lefttrigger"), "Left trigger");
  EXPECT_EQ(pad_label("none"), "Not set");
  // A name without a label of its own is shown as SDL spells it.
  EXPECT_EQ(pad_label("misc1"), "misc1");
}

} // namespace
