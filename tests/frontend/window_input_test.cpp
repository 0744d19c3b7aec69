// The window's input: keys and gamepads turned into the two pad words by the
// bindings, the menu's buttons and the BACK+START combination, and the
// gamepads' order of arrival.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "frontend/bind_table.h"
#include "frontend/movie.h"
#include "menu_glue_fixture.h"
#include "window_fixture.h"

namespace {

using WindowInput = window_test::WindowSuite;

using window_test::Keys;
using window_test::VirtualPad;
using window_test::Windowed;

void WriteSettings(Windowed& w, const std::string& text) {
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // the loader opens it.
  std::ofstream(w.port.options.settings) << text;
  // The loader is given a path and no loop: the bindings it sets belong to the whole process, not
  // to this window.
  port::LoadInputBindings(w.port.options.settings);
}

TEST_F(WindowInput, KeysReachThePadsThroughTheBindings) {
  Windowed w;
  // b=K takes player 1's B away from X. Player 2 gets Up and Start; player 1's other keys keep
  // their defaults.
  WriteSettings(w, "[keyboard1]\nb=K\n[keyboard2]\nup=W\nstart=Tab\n");
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> keys;
    SDL_Keymod mods;
    uint16_t pad1;
    uint16_t pad2;
  };
  // The expected words are sums of button bits. 0x5800 is Up 0x1000, Left 0x4000 and Start 0x0800;
  // player 2's 0x1800 is Up and Start. The Down arrow pressed along with player 2's keys still
  // belongs to player 1, as 0x2000.
  const Case cases[] = {
      {"nothing", {}, 0, 0, 0},
      {"arrows and Return", {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, 0, 0x5800, 0},
      {"the six buttons and the shoulders",
       {SDL_SCANCODE_Z, SDL_SCANCODE_C, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_Q, SDL_SCANCODE_E},
       0, 0x0400 | 0x0200 | 0x0040 | 0x0020 | 0x0010 | 0x0008 | 0x0080, 0},
      {"a rebound key takes the action", {SDL_SCANCODE_K}, 0, 0x0100, 0},
      {"its old key no longer does", {SDL_SCANCODE_X}, 0, 0, 0},
      {"player 2's keys", {SDL_SCANCODE_W, SDL_SCANCODE_TAB, SDL_SCANCODE_DOWN}, 0, 0x2000, 0x1800},
      {"Alt held: no game input", {SDL_SCANCODE_Z, SDL_SCANCODE_RETURN, SDL_SCANCODE_W}, SDL_KMOD_LALT, 0, 0},
      {"right Alt too", {SDL_SCANCODE_UP}, SDL_KMOD_RALT, 0, 0},
      {"Shift does not stop it", {SDL_SCANCODE_UP}, SDL_KMOD_LSHIFT, 0x1000, 0},
  };
  for (const Case& c : cases) {
    // Each row hands over a whole new keyboard state, so the keys of the row before count as
    // released and their bits must go.
    Keys keys;
    for (SDL_Scancode key : c.keys)
      keys.down[key] = true;
    keys.mods = c.mods;
    port::ReadLiveInput(w.loop, keys.View());
    EXPECT_EQ(w.Pads(), std::make_pair(c.pad1, c.pad2)) << c.what;
  }
}

TEST_F(WindowInput, GamepadsPlayInOrderOfArrival) {
  Windowed w;
  // The order of construction is the order in which SDL announces the pads, and so decides who
  // plays as whom.
  VirtualPad first, second, third;
  w.Events();
  ASSERT_EQ(w.loop.input.gamepads.size(), 3u);
  struct Case {
    const char* what;
    std::function<void()> press;
    uint16_t pad1;
    uint16_t pad2;
  };
  const Keys none;
  // Nothing is released between rows, so each word contains what came before. Pad 1 grows from
  // 0x0100 (B) to 0x0108 with the trigger, then to 0x9108 with Right 0x8000 and Up 0x1000. It
  // falls back to 0x0108 once the stick is inside the dead zone. An axis counts only beyond 16000,
  // in either direction.
  const Case cases[] = {
      {"first pad's SOUTH is B", [&] { first.Button(SDL_GAMEPAD_BUTTON_SOUTH, true); }, 0x0100, 0},
      {"second pad's WEST is A for player 2", [&] { second.Button(SDL_GAMEPAD_BUTTON_WEST, true); }, 0x0100, 0x0400},
      {"the third pad plays no part", [&] { third.Button(SDL_GAMEPAD_BUTTON_START, true); }, 0x0100, 0x0400},
      {"trigger at 16000 is not pressed", [&] { first.Axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 16000); }, 0x0100, 0x0400},
      {"16001 is L", [&] { first.Axis(SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 16001); }, 0x0108, 0x0400},
      {"left stick right and up steer", [&] {
         first.Axis(SDL_GAMEPAD_AXIS_LEFTX, 20000);
         first.Axis(SDL_GAMEPAD_AXIS_LEFTY, -20000);
       }, 0x9108, 0x0400},
      {"stick within the dead zone", [&] {
         first.Axis(SDL_GAMEPAD_AXIS_LEFTX, -16000);
         first.Axis(SDL_GAMEPAD_AXIS_LEFTY, 16000);
       }, 0x0108, 0x0400},
  };
  for (const Case& c : cases) {
    c.press();
    port::ReadLiveInput(w.loop, none.View());
    EXPECT_EQ(w.Pads(), std::make_pair(c.pad1, c.pad2)) << c.what;
  }

  // Without the first pad the second becomes player 1 and the third player 2.
  first.Detach();
  // The removal reaches the loop as an event too; until it is handled the list still holds three
  // pads.
  w.Events();
  ASSERT_EQ(w.loop.input.gamepads.size(), 2u);
  port::ReadLiveInput(w.loop, none.View());
  // The WEST and START pressed in the rows above are still held, so each shows up under its pad's
  // new player.
  EXPECT_EQ(w.Pads(), std::make_pair(uint16_t{0x0400}, uint16_t{0x0800}));
}

// Key and button events between two passes, then the pass's live input.
void Pass(Windowed& w, const Keys& keys = {}) {
  // Events come first: they carry the menu's key presses, which the live input step then acts on.
  // In the other order a press would wait until the next pass.
  w.Events();
  port::ReadLiveInput(w.loop, keys.View());
}

// Only queues the event, unlike the fixture's Key, which also has it handled at once. Several
// presses can so gather for a single pass.
void PushKey(SDL_Scancode scancode, bool down, SDL_Keymod mod = 0, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
  event.key.scancode = scancode;
  event.key.mod = mod;
  event.key.down = down;
  event.key.repeat = repeat;
  SDL_PushEvent(&event);
}

TEST_F(WindowInput, MenuButtonsFromKeyEventsAndEveryGamepad) {
  Windowed w;
  w.Picture(320, 224, 0xFF102030);
  VirtualPad first, second, third;
  w.Events();
  port::ToggleMenu(w.loop);
  recomp::Menu& menu = w.port.menu.menu;
  ASSERT_TRUE(menu.open);
  const int slotRow = menu_test::RowOf(menu, recomp::kRowSlot);
  const int soundRow = menu_test::RowOf(menu, recomp::kRowSound);
  // The first case moves to the row above the slot row, so there has to be one.
  ASSERT_GT(slotRow, 0);
  ASSERT_GT(soundRow, slotRow);
  menu.cursor = slotRow;

  struct Case {
    const char* what;
    std::function<void()> press; // pushes its events
    int cursor;                  // where the cursor is then
    int slot;
    bool mute;
    bool open = true;
  };
  // Press and release are both queued before the pass reads anything. A look at the keys held
  // would miss them, so the menu has to take them from the events.
  auto key = [](SDL_Scancode scancode, SDL_Keymod mod = 0, bool repeat = false) {
    return [=] {
      PushKey(scancode, true, mod, repeat);
      PushKey(scancode, false, mod);
    };
  };
  auto button = [](VirtualPad& pad, SDL_GamepadButton b) {
    // The pad is captured by reference because the presses must go to the device the loop has
    // opened; the pads outlive these functions.
    return [&pad, b] {
      pad.Button(b, true);
      pad.Button(b, false);
    };
  };
  const int up = slotRow - 1;
  // The rows build on each other: the slot goes 1, 2, 3, 2, 3 and at last 5 from two presses in
  // one pass. Alt stops game input but not the menu's direction keys. The third pad plays for
  // nobody and still moves the cursor.
  const Case cases[] = {
      {"Up arrow, pressed and released between passes", key(SDL_SCANCODE_UP), up, 1, false},
      {"Down arrow", key(SDL_SCANCODE_DOWN), slotRow, 1, false},
      {"Right arrow on the slot", key(SDL_SCANCODE_RIGHT), slotRow, 2, false},
      {"a held arrow repeats", key(SDL_SCANCODE_RIGHT, 0, true), slotRow, 3, false},
      {"Left, the player's direction key, with Alt held", key(SDL_SCANCODE_LEFT, SDL_KMOD_LALT), slotRow, 2, false},
      {"the first pad's D-pad", button(first, SDL_GAMEPAD_BUTTON_DPAD_RIGHT), slotRow, 3, false},
      {"the third pad's D-pad", button(third, SDL_GAMEPAD_BUTTON_DPAD_DOWN), slotRow + 1, 3, false},
      {"the second pad's D-pad", button(second, SDL_GAMEPAD_BUTTON_DPAD_UP), slotRow, 3, false},
      {"two presses in one pass both count",
       [] {
         for (int i = 0; i < 2; ++i) {
           PushKey(SDL_SCANCODE_RIGHT, true);
           PushKey(SDL_SCANCODE_RIGHT, false);
         }
       },
       slotRow, 5, false},
  };
  for (const Case& c : cases) {
    c.press();
    Pass(w);
    EXPECT_EQ(menu.cursor, c.cursor) << c.what;
    EXPECT_EQ(menu.slot, c.slot) << c.what;
  }

  menu.cursor = soundRow;
  // Confirming on the sound row flips mute, so the expected value shows whether a press counted:
  // on with Return, off with Space, on with SOUTH. The rows in between must leave it as it was.
  // Return with Alt held is taken as the full screen key instead.
  const Case confirms[] = {
      {"Return confirms", key(SDL_SCANCODE_RETURN), soundRow, 5, true},
      {"a held Return does not confirm again", key(SDL_SCANCODE_RETURN, 0, true), soundRow, 5, true},
      {"Space confirms", key(SDL_SCANCODE_SPACE), soundRow, 5, false},
      {"Return with Alt held does not", key(SDL_SCANCODE_RETURN, SDL_KMOD_RALT), soundRow, 5, false},
      {"the third pad's SOUTH confirms", button(third, SDL_GAMEPAD_BUTTON_SOUTH), soundRow, 5, true},
      {"a game key that is no menu key does nothing", key(SDL_SCANCODE_Z), soundRow, 5, true},
      {"Backspace goes back: the root page closes", key(SDL_SCANCODE_BACKSPACE), soundRow, 5, true, false},
  };
  for (const Case& c : confirms) {
    c.press();
    Pass(w);
    EXPECT_EQ(menu.cursor, c.cursor) << c.what;
    EXPECT_EQ(w.port.menu.mute, c.mute) << c.what;
    EXPECT_EQ(menu.open, c.open) << c.what;
  }
  SDL_SetWindowFullscreen(w.loop.window, false); // Alt+Return switched it

  port::ToggleMenu(w.loop);
  ASSERT_TRUE(menu.open);
  button(second, SDL_GAMEPAD_BUTTON_EAST)();
  Pass(w);
  EXPECT_FALSE(menu.open) << "every pad's EAST goes back";
  // Arrows, Return and Z were all pressed with the menu open, and none of it may be left in the
  // pad words.
  EXPECT_EQ(w.Pads(), std::make_pair(uint16_t{0}, uint16_t{0})) << "the game saw none of it";
}

TEST_F(WindowInput, TheFirstPadsStickMovesTheMenuOnceItsEdge) {
  Windowed w;
  w.Picture(320, 224, 0xFF102030);
  VirtualPad pad;
  w.Events();
  port::ToggleMenu(w.loop);
  recomp::Menu& menu = w.port.menu.menu;
  ASSERT_TRUE(menu.open);
  // Positive Y is down, and 20000 is beyond the dead zone, so the cursor goes from row 0 to row 1.
  pad.Axis(SDL_GAMEPAD_AXIS_LEFTY, 20000);
  Pass(w);
  EXPECT_EQ(menu.cursor, 1);
  Pass(w);
  EXPECT_EQ(menu.cursor, 1) << "held, the stick moves once";
  pad.Axis(SDL_GAMEPAD_AXIS_LEFTY, 0);
  // A pass has to see the stick at rest before the push the other way.
  Pass(w);
  pad.Axis(SDL_GAMEPAD_AXIS_LEFTY, -20000);
  Pass(w);
  EXPECT_EQ(menu.cursor, 0);
}

// Return confirms "Save state" and is also Start: held while the menu
// closes, it and everything else held then reach the game only once
// released. Shown in the recording of the run.
TEST_F(WindowInput, KeysHeldWhenTheMenuClosesReachTheGameOnlyOnceReleased) {
  test_disc::TempFolder kept; // the recording outlives the run
  const std::string movie = kept.File("played.txt");
  {
    Windowed w([&](port::Port& p) { p.options.record = movie; });
    WriteSettings(w, "[keyboard2]\nup=W\n");
    // A game frame runs only if the menu is closed after the pass. Passes spent in the menu
    // therefore don't count in the recording's frame numbers.
    auto frame = [&](const Keys& keys) {
      Pass(w, keys);
      if (!w.port.menu.menu.open)
        w.port.RunFrame();
    };
    const Keys none;
    // Frames 0 and 1, with nothing pressed.
    frame(none);
    frame(none);
    w.Picture(320, 224, 0xFF102030);
    w.Key(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(w.port.menu.menu.open);
    ASSERT_EQ(w.port.menu.menu.cursor, menu_test::RowOf(w.port.menu.menu, recomp::kRowSaveState));
    Keys held; // Return, which confirms, and player 2's Up
    held.down[SDL_SCANCODE_RETURN] = true;
    held.down[SDL_SCANCODE_W] = true;
    // The menu acts on the queued events, the game on the held state, so a real key press needs
    // both here.
    PushKey(SDL_SCANCODE_W, true);
    PushKey(SDL_SCANCODE_RETURN, true);
    // The menu is already closed when the frame lambda looks, so this same pass runs frame 2 with
    // both keys down.
    frame(held); // the state is saved and the menu closes in this pass
    ASSERT_FALSE(w.port.menu.menu.open) << w.port.menu.menu.message;
    // Frames 3 to 26: holding on, however long, does not let the keys through.
    for (int i = 0; i < 24; ++i)
      frame(held);
    Keys start;
    start.down[SDL_SCANCODE_RETURN] = true;
    // Frame 27 has only Return down and frame 28 nothing. Letting go of Up must not free Return,
    // which is still held from the menu.
    frame(start); // player 2 lets go of Up
    frame(none);  // and player 1 of Return
    frame(start); // pressed anew
    frame(start);
  } // the recording is written at shut-down

  port::Movie played;
  ASSERT_TRUE(played.Load(movie));
  // The recording keeps changes only: the opening state at frame 0 and Start at frame 29. Frame 30
  // still holds Return and adds no entry.
  const std::map<uint64_t, std::pair<uint16_t, uint16_t>> expected = {
      {0, {0, 0}}, {29, {0x0800, 0}}};
  EXPECT_EQ(played.entries, expected) << "nothing reached the game until Return was pressed anew";
}

// A replayed movie owns the pads; the player still moves through the menu.
TEST_F(WindowInput, DuringAReplayTheMenuWorksAndThePadsAreTheMovies) {
  test_disc::TempFolder kept;
  const std::string movie = kept.File("replayed.txt");
  // A movie line is a frame number and the two pad words in hexadecimal: from frame 0 on, player 1
  // holds Start.
  std::ofstream(movie) << "0 0800 0000\n";
  Windowed w([&](port::Port& p) { p.options.movie = movie; });
  w.Picture(320, 224, 0xFF102030);
  // No game frame is run in this case, so the word the movie would have set is put in by hand.
  w.port.pads[0].exchange(0x0800); // as the movie's first frame set them
  Keys keys;
  // Z is player 1's A by default. If live keys got through, the word would be 0x0400 or have that
  // bit added.
  keys.down[SDL_SCANCODE_Z] = true;
  Pass(w, keys);
  EXPECT_EQ(w.Pads(), std::make_pair(uint16_t{0x0800}, uint16_t{0})) << "live keys don't reach the game";

  w.Key(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(w.port.menu.menu.open);
  const int slotRow = menu_test::RowOf(w.port.menu.menu, recomp::kRowSlot);
  // The menu opens with its cursor on row 0, so as many Down presses as the slot row's number lead
  // there, one in each pass.
  for (int i = 0; i < slotRow; ++i) {
    PushKey(SDL_SCANCODE_DOWN, true);
    Pass(w, keys);
  }
  PushKey(SDL_SCANCODE_RIGHT, true);
  Pass(w, keys);
  EXPECT_EQ(w.port.menu.menu.cursor, slotRow);
  EXPECT_EQ(w.port.menu.menu.slot, 2);
  EXPECT_EQ(w.Pads(), std::make_pair(uint16_t{0x0800}, uint16_t{0})) << "the menu leaves the movie's pads";
  w.Key(SDL_SCANCODE_ESCAPE);
  Pass(w, keys);
  // Z is still down as the menu closes, and the pad words must stay the movie's then too.
  EXPECT_FALSE(w.port.menu.menu.open);
  EXPECT_EQ(w.Pads(), std::make_pair(uint16_t{0x0800}, uint16_t{0}));
}

TEST_F(WindowInput, GameButtonThatIsNoMenuButtonClearsTheMessage) {
  Windowed w;
  w.Picture(320, 224, 0xFF102030);
  VirtualPad pad;
  w.Events();
  port::ToggleMenu(w.loop);
  ASSERT_TRUE(w.port.menu.menu.open);
  const Keys none;
  // A first read with nothing pressed, so that the shoulder button below counts as newly pressed.
  port::ReadLiveInput(w.loop, none.View());
  w.port.menu.menu.message = "There is no state in this slot.";
  // Cleared so that the true checked below can only come from the button.
  w.loop.redrawMenu = false;
  pad.Button(SDL_GAMEPAD_BUTTON_LEFT_SHOULDER, true); // X: no menu button
  port::ReadLiveInput(w.loop, none.View());
  EXPECT_EQ(w.port.menu.menu.message, "");
  EXPECT_TRUE(w.loop.redrawMenu);
  EXPECT_TRUE(w.port.menu.menu.open);
}

TEST_F(WindowInput, BackOpensTheMenuOrPlaysWithStartAsTheToggle) {
  struct Case {
    const char* what;
    const char* settings;
    bool openAfterBack;       // BACK pressed alone
    bool openAfterCombination; // then START while BACK is held
  };
  // Unbound, BACK opens the menu at once, and the START that follows must not toggle it shut
  // again. Bound, BACK belongs to the game and the menu waits for START while BACK is held.
  const Case cases[] = {
      {"BACK unbound: BACK alone opens, START adds nothing", "", true, true},
      {"BACK bound to Z: only BACK+START opens", "[gamepad1]\nz=back\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Windowed w;
    // Written for the empty settings as well: the bindings are shared by the process, so a row
    // must not depend on what was loaded before it.
    WriteSettings(w, c.settings);
    w.Picture(320, 224, 0xFF102030);
    VirtualPad pad;
    w.Events();
    const Keys none;
    pad.Button(SDL_GAMEPAD_BUTTON_BACK, true);
    w.Events();
    port::ReadLiveInput(w.loop, none.View());
    EXPECT_EQ(w.port.menu.menu.open, c.openAfterBack);
    pad.Button(SDL_GAMEPAD_BUTTON_START, true);
    w.Events();
    port::ReadLiveInput(w.loop, none.View());
    EXPECT_EQ(w.port.menu.menu.open, c.openAfterCombination);
  }
}

TEST_F(WindowInput, StartHeldForTheCombinationReachesTheGameOnlyAfterRelease) {
  Windowed w;
  WriteSettings(w, "[gamepad1]\nz=back\n");
  w.Picture(320, 224, 0xFF102030);
  VirtualPad pad;
  w.Events();
  const Keys none;
  auto pass = [&] {
    w.Events();
    port::ReadLiveInput(w.loop, none.View());
    return w.Pads().first;
  };
  pad.Button(SDL_GAMEPAD_BUTTON_BACK, true);
  // 0x0010 is Z. Being half of the combination does not keep BACK from playing its bound button.
  EXPECT_EQ(pass(), 0x0010) << "BACK alone plays Z";
  pad.Button(SDL_GAMEPAD_BUTTON_START, true);
  pass();
  ASSERT_TRUE(w.port.menu.menu.open);
  pass();
  ASSERT_TRUE(w.port.menu.menu.open) << "held, the combination acts once";
  pad.Button(SDL_GAMEPAD_BUTTON_BACK, false);
  pad.Button(SDL_GAMEPAD_BUTTON_START, false);
  // A pass with both buttons up makes the combination ready to act again.
  pass();
  pad.Button(SDL_GAMEPAD_BUTTON_BACK, true);
  pad.Button(SDL_GAMEPAD_BUTTON_START, true);
  pass();
  ASSERT_FALSE(w.port.menu.menu.open) << "pressed again, it closes the menu";
  // The pass before closed the menu; this is the next one with both buttons still down, when the
  // game is listening again.
  EXPECT_EQ(pass(), 0) << "Start and Z held for the combination stay from the game";
  pad.Button(SDL_GAMEPAD_BUTTON_BACK, false);
  EXPECT_EQ(pass(), 0) << "Start still held: still kept back";
  pad.Button(SDL_GAMEPAD_BUTTON_START, false);
  // The release has to be seen by a pass of its own. Released and pressed again between two
  // passes, Start would look held throughout.
  pass();
  pad.Button(SDL_GAMEPAD_BUTTON_START, true);
  EXPECT_EQ(pass(), 0x0800) << "pressed anew, Start reaches the game";
}

TEST_F(WindowInput, BindingTableIsTheLaunchersAndTheInputsDefaults) {
  // The launcher and the game program read the bindings against one table.
  const recomp::BindTable& table = port::BindingTable();
  // The same address on both calls: there is one table, not a copy for each caller.
  EXPECT_EQ(&table, &port::BindingTable());
  ASSERT_EQ(table.count, port::kBoundActionCount);
  // A settings file that doesn't exist leaves the defaults, so both ways of loading can be
  // compared without writing a file.
  const recomp::Bindings loaded = recomp::LoadBindings("/nonexistent/settings.ini", table);
  port::LoadInputBindings("/nonexistent/settings.ini");
  EXPECT_EQ(port::InputBindings(), loaded);
  uint16_t all = 0;
  for (const port::BoundAction& action : port::kBoundActions) {
    // No two actions may share a bit, or one button would set off both. The bits gathered so far
    // are checked before this one is added.
    EXPECT_EQ(all & action.padBit, 0) << action.key;
    all |= action.padBit;
  }
  // Thirteen bits: 0xF000 for the directions, 0x0FF0 for Start, A, C, B, R, X, Y and Z, and 0x0008
  // for L. The lowest three belong to no action.
  EXPECT_EQ(all, 0xFFF8) << "every pad button has an action";
}

} // namespace
