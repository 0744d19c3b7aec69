// The window's input: keys and gamepads turned into the two pad words by the
// bindings, the menu's buttons and the BACK+START combination, and the
// gamepads' order of arrival.

#include <gtest/gtest.h>

#include <fstream>

#include "frontend/bind_table.h"
#include "window_fixture.h"

namespace {

using WindowInput = window_test::WindowSuite;

using window_test::Keys;
using window_test::VirtualPad;
using window_test::Windowed;

void WriteSettings(Windowed& w, const std::string& text) {
  std::ofstream(w.port.options.settings) << text;
  port::LoadInputBindings(w.port.options.settings);
}

TEST_F(WindowInput, KeysReachThePadsThroughTheBindings) {
  Windowed w;
  WriteSettings(w, "[keyboard1]\nb=K\n[keyboard2]\nup=W\nstart=Tab\n");
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> keys;
    SDL_Keymod mods;
    uint16_t pad1;
    uint16_t pad2;
  };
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
  w.Events();
  ASSERT_EQ(w.loop.input.gamepads.size(), 2u);
  port::ReadLiveInput(w.loop, none.View());
  EXPECT_EQ(w.Pads(), std::make_pair(uint16_t{0x0400}, uint16_t{0x0800}));
}

TEST_F(WindowInput, MenuButtonsFromKeysAndEveryGamepad) {
  Windowed w;
  w.Picture(320, 224, 0xFF102030);
  VirtualPad first, second, third;
  w.Events();
  port::ToggleMenu(w.loop);
  ASSERT_TRUE(w.port.menu.menu.open);
  const Keys none;
  port::ReadLiveInput(w.loop, none.View());

  Keys keys;
  keys.down[SDL_SCANCODE_Z] = true;
  third.Button(SDL_GAMEPAD_BUTTON_SOUTH, true);
  port::ReadLiveInput(w.loop, keys.View());
  EXPECT_EQ(w.Pads(), std::make_pair(uint16_t{0}, uint16_t{0})) << "the game sees nothing while the menu is open";
  EXPECT_EQ(w.loop.input.lastMenuBits & recomp::kMenuConfirm, recomp::kMenuConfirm) << "the third pad drives the menu";
  third.Button(SDL_GAMEPAD_BUTTON_SOUTH, false);

  struct Bits {
    const char* what;
    std::vector<SDL_Scancode> keys;
    SDL_Keymod mods;
    uint32_t bits;
  };
  const Bits bits[] = {
      {"arrows", {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT}, 0, recomp::kMenuUp | recomp::kMenuRight},
      {"space confirms", {SDL_SCANCODE_SPACE}, 0, recomp::kMenuConfirm},
      {"Return confirms", {SDL_SCANCODE_RETURN}, 0, recomp::kMenuConfirm},
      {"not with Alt held; arrows still move", {SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN}, SDL_KMOD_LALT,
       recomp::kMenuDown},
      {"Backspace goes back", {SDL_SCANCODE_BACKSPACE}, 0, recomp::kMenuBack},
      {"a bound key's direction", {SDL_SCANCODE_LEFT}, 0, recomp::kMenuLeft},
  };
  for (const Bits& b : bits) {
    Keys k;
    for (SDL_Scancode key : b.keys)
      k.down[key] = true;
    k.mods = b.mods;
    port::ReadLiveInput(w.loop, k.View());
    EXPECT_EQ(w.loop.input.lastMenuBits, b.bits) << b.what;
    port::ReadLiveInput(w.loop, none.View());
  }
}

TEST_F(WindowInput, GameButtonThatIsNoMenuButtonClearsTheMessage) {
  Windowed w;
  w.Picture(320, 224, 0xFF102030);
  VirtualPad pad;
  w.Events();
  port::ToggleMenu(w.loop);
  ASSERT_TRUE(w.port.menu.menu.open);
  const Keys none;
  port::ReadLiveInput(w.loop, none.View());
  w.port.menu.menu.message = "There is no state in this slot.";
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
  const Case cases[] = {
      {"BACK unbound: BACK alone opens, START adds nothing", "", true, true},
      {"BACK bound to Z: only BACK+START opens", "[gamepad1]\nz=back\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Windowed w;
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
  EXPECT_EQ(pass(), 0x0010) << "BACK alone plays Z";
  pad.Button(SDL_GAMEPAD_BUTTON_START, true);
  pass();
  ASSERT_TRUE(w.port.menu.menu.open);
  pass();
  ASSERT_TRUE(w.port.menu.menu.open) << "held, the combination acts once";
  pad.Button(SDL_GAMEPAD_BUTTON_BACK, false);
  pad.Button(SDL_GAMEPAD_BUTTON_START, false);
  pass();
  pad.Button(SDL_GAMEPAD_BUTTON_BACK, true);
  pad.Button(SDL_GAMEPAD_BUTTON_START, true);
  pass();
  ASSERT_FALSE(w.port.menu.menu.open) << "pressed again, it closes the menu";
  EXPECT_EQ(pass(), 0) << "Start and Z held for the combination stay from the game";
  pad.Button(SDL_GAMEPAD_BUTTON_BACK, false);
  EXPECT_EQ(pass(), 0) << "Start still held: still kept back";
  pad.Button(SDL_GAMEPAD_BUTTON_START, false);
  pass();
  pad.Button(SDL_GAMEPAD_BUTTON_START, true);
  EXPECT_EQ(pass(), 0x0800) << "pressed anew, Start reaches the game";
}

TEST_F(WindowInput, BindingTableIsTheLaunchersAndTheInputsDefaults) {
  // The launcher and the game program read the bindings against one table.
  const recomp::BindTable& table = port::BindingTable();
  EXPECT_EQ(&table, &port::BindingTable());
  ASSERT_EQ(table.count, port::kBoundActionCount);
  const recomp::Bindings loaded = recomp::LoadBindings("/nonexistent/settings.ini", table);
  port::LoadInputBindings("/nonexistent/settings.ini");
  EXPECT_EQ(port::InputBindings(), loaded);
  uint16_t all = 0;
  for (const port::BoundAction& action : port::kBoundActions) {
    EXPECT_EQ(all & action.padBit, 0) << action.key;
    all |= action.padBit;
  }
  EXPECT_EQ(all, 0xFFF8) << "every pad button has an action";
}

} // namespace
