// The window's hotkeys as SDL delivers them: menu, pause and single frames,
// speed, save slot, save states, reset point, full screen; and the notes
// they leave.

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

using WindowHotkeys = window_test::WindowSuite;

using window_test::Windowed;

TEST_F(WindowHotkeys, ChangeTheLoopsState) {
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> keys;
    bool paused;
    bool step;
    int slot;
    int speed;
  };
  // The expected values count from a fresh start: running, slot 1, 100 %. The slots form a ring of
  // nine, so F6 twice goes 1, 9, 8. The speeds form a ladder of 100, 50 and 25 that stops at both
  // ends.
  const Case cases[] = {
      {"F4 stops", {SDL_SCANCODE_F4}, true, false, 1, 100},
      {"F4 again goes on", {SDL_SCANCODE_F4, SDL_SCANCODE_F4}, false, false, 1, 100},
      {"F8 stops and asks for a frame", {SDL_SCANCODE_F8}, true, true, 1, 100},
      {"F6 from slot 1 wraps to 9", {SDL_SCANCODE_F6}, false, false, 9, 100},
      {"F6 twice", {SDL_SCANCODE_F6, SDL_SCANCODE_F6}, false, false, 8, 100},
      {"F7 up", {SDL_SCANCODE_F7, SDL_SCANCODE_F7}, false, false, 3, 100},
      {"F7 from 9 wraps to 1", {SDL_SCANCODE_F6, SDL_SCANCODE_F7}, false, false, 1, 100},
      {"MINUS", {SDL_SCANCODE_MINUS}, false, false, 1, 50},
      {"MINUS twice", {SDL_SCANCODE_MINUS, SDL_SCANCODE_MINUS}, false, false, 1, 25},
      {"MINUS stays at 25", {SDL_SCANCODE_MINUS, SDL_SCANCODE_MINUS, SDL_SCANCODE_MINUS}, false, false, 1, 25},
      {"EQUALS from 25", {SDL_SCANCODE_MINUS, SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS}, false, false, 1, 50},
      {"EQUALS twice from 25",
       {SDL_SCANCODE_MINUS, SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_EQUALS}, false, false, 1, 100},
      {"EQUALS at 100", {SDL_SCANCODE_EQUALS}, false, false, 1, 100},
      {"other keys do nothing", {SDL_SCANCODE_F10, SDL_SCANCODE_F12, SDL_SCANCODE_Z}, false, false, 1, 100},
  };
  for (const Case& c : cases) {
    // A new front end for each row, since pause, slot and speed would otherwise carry over into
    // the next.
    Windowed w;
    for (SDL_Scancode key : c.keys)
      w.Key(key);
    EXPECT_EQ(w.loop.paused, c.paused) << c.what;
    EXPECT_EQ(w.loop.step, c.step) << c.what;
    EXPECT_EQ(w.port.menu.menu.slot, c.slot) << c.what;
    EXPECT_EQ(w.port.menu.Speed(), c.speed) << c.what;
  }
}

TEST_F(WindowHotkeys, RepeatsActLikePressesButForTheMenuKeys) {
  Windowed w;
  // Escape below opens the menu only if there is a picture to freeze.
  w.Picture(320, 224, 0xFF000000);
  w.Key(SDL_SCANCODE_F7, 0, true);
  EXPECT_EQ(w.port.menu.menu.slot, 2);
  w.Key(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(w.port.menu.menu.open);
  w.Key(SDL_SCANCODE_ESCAPE, 0, true);
  w.Key(SDL_SCANCODE_F1, 0, true);
  EXPECT_TRUE(w.port.menu.menu.open) << "a held menu key does not flicker the menu";
  w.Key(SDL_SCANCODE_F1);
  EXPECT_FALSE(w.port.menu.menu.open);
}

TEST_F(WindowHotkeys, MenuOpensOnlyOverAPicture) {
  Windowed w;
  w.Key(SDL_SCANCODE_F1);
  EXPECT_FALSE(w.port.menu.menu.open) << "no picture yet";
  w.Picture(320, 224, 0xFF445566);
  w.Key(SDL_SCANCODE_F1);
  ASSERT_TRUE(w.port.menu.menu.open);
  // Opening asks for a redraw and keeps a copy of the picture in the loop, one 32-bit value per
  // pixel, with its size.
  EXPECT_TRUE(w.loop.redrawMenu);
  EXPECT_EQ(w.loop.frozenWidth, 320u);
  EXPECT_EQ(w.loop.frozenHeight, 224u);
  EXPECT_EQ(w.loop.frozen, std::vector<uint32_t>(320 * 224, 0xFF445566));
}

TEST_F(WindowHotkeys, SaveStateKeysOnlyWithTheMenuClosed) {
  Windowed w;
  w.Picture(320, 224, 0xFF000000);
  w.Key(SDL_SCANCODE_F7); // slot 2
  testing::internal::CaptureStderr();
  w.Key(SDL_SCANCODE_F9);
  const std::string closed = testing::internal::GetCapturedStderr();
  // rfind from position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(closed.rfind("state 2: ", 0), 0u) << closed;
  // The first newline is the last character: exactly one line. Empty text would slip through, as
  // both sides would then be npos, but the check before this one fails on it.
  EXPECT_EQ(closed.find('\n'), closed.size() - 1) << closed;

  w.Key(SDL_SCANCODE_F1);
  ASSERT_TRUE(w.port.menu.menu.open);
  testing::internal::CaptureStderr();
  w.Key(SDL_SCANCODE_F5);
  w.Key(SDL_SCANCODE_F9);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(WindowHotkeys, ResetPointNotes) {
  Windowed w;
  w.Key(SDL_SCANCODE_F3);
  EXPECT_EQ(w.loop.note, "No reset point has been set.");
  // 0 means that no note is held; anything else is the time until which the note stays.
  EXPECT_NE(w.loop.noteHeldUntil, 0u);
  w.Key(SDL_SCANCODE_F2);
  EXPECT_EQ(w.loop.note, "RESET POINT SET");
}

TEST_F(WindowHotkeys, SpeedNoteIsHeldThenGivesWayToTheLoopsOwn) {
  Windowed w;
  // Down and up again ends at 100 %, where the loop has no note of its own. What shows is only the
  // answer to the key press.
  w.Key(SDL_SCANCODE_MINUS);
  w.Key(SDL_SCANCODE_EQUALS);
  EXPECT_EQ(w.loop.note, "SPEED 100%");
  const uint64_t until = w.loop.noteHeldUntil;
  ASSERT_NE(until, 0u);
  // The time is passed in, so both sides of the hold's end are tried without waiting.
  port::UpdateGameNote(w.loop, until - 1);
  EXPECT_EQ(w.loop.note, "SPEED 100%") << "still held";
  port::UpdateGameNote(w.loop, until + 1);
  EXPECT_EQ(w.loop.note, "") << "at 100 % the loop shows nothing";

  w.Key(SDL_SCANCODE_MINUS);
  w.Key(SDL_SCANCODE_F4);
  // Pausing does not cut the hold short: the speed note stays until its time is over.
  port::UpdateGameNote(w.loop, w.loop.noteHeldUntil - 1);
  EXPECT_EQ(w.loop.note, "SPEED 50%");
  port::UpdateGameNote(w.loop, w.loop.noteHeldUntil + 1);
  EXPECT_EQ(w.loop.note, port::kPausedNote) << "the pause note replaces the speed note";
  w.Key(SDL_SCANCODE_F4);
  // Time 0 lies before the end of the old hold, so that hold must be gone by now, or the pause
  // note would stay.
  port::UpdateGameNote(w.loop, 0);
  EXPECT_EQ(w.loop.note, "SPEED 50%") << "running slower, the speed note stays";
}

TEST_F(WindowHotkeys, GamepadMenuAndResetPointButtons) {
  Windowed w;
  w.Picture(320, 224, 0xFF000000);
  window_test::VirtualPad pad;
  // Lets the loop take in SDL's announcement of the pad before the first button is pressed.
  w.Events();
  pad.Button(SDL_GAMEPAD_BUTTON_RIGHT_STICK, true);
  w.Events();
  EXPECT_EQ(w.loop.note, "RESET POINT SET") << "no reset point yet: the click sets one";
  pad.Button(SDL_GAMEPAD_BUTTON_RIGHT_STICK, false);
  pad.Button(SDL_GAMEPAD_BUTTON_LEFT_STICK, true);
  w.Events();
  EXPECT_TRUE(w.port.menu.menu.open) << "the left stick's click opens the menu";
  // The flag tells a toggle made by BACK from one made by the stick: it stays false here and is
  // true after BACK below.
  EXPECT_FALSE(w.loop.input.backToggled);
  pad.Button(SDL_GAMEPAD_BUTTON_LEFT_STICK, false);
  pad.Button(SDL_GAMEPAD_BUTTON_BACK, true);
  w.Events();
  EXPECT_FALSE(w.port.menu.menu.open) << "BACK closes it";
  EXPECT_TRUE(w.loop.input.backToggled);
}

TEST_F(WindowHotkeys, QuitEventEndsThePass) {
  Windowed w;
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  SDL_PushEvent(&quit);
  w.Events();
  // The event only clears the running flag. The window stays open until the fixture closes it.
  EXPECT_FALSE(w.loop.running);
}

} // namespace
