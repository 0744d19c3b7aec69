#include "frontend/input.h"

#include <cstdio>

#include "frontend/bind_table.h"
#include "frontend/frontend_sdl.h"
#include "frontend/hud.h"
#include "frontend/window.h"

namespace port {

namespace {

recomp::Bindings Defaults() {
  const recomp::BindTable& table = BindingTable();
  recomp::Bindings bindings;
  for (int p = 0; p < recomp::kMaxBindPlayers; ++p)
    for (int i = 0; i < recomp::kMaxBindActions; ++i)
      if (i < table.count && p < table.players) {
        bindings.keys[p][i] = table.entries[i].key[p];
        bindings.pads[p][i] = table.entries[i].pad[p];
      }
  return bindings;
}

recomp::Bindings g_bindings = Defaults();

bool KeyDown(const KeyboardView& keyboard, int scancode) {
  return scancode > 0 && scancode < keyboard.count && keyboard.keys[scancode];
}

bool InputPressed(SDL_Gamepad* gamepad, const recomp::PadInput& input) {
  if (input.button != -1)
    return SDL_GetGamepadButton(gamepad, static_cast<SDL_GamepadButton>(input.button));
  return input.axis != -1 && SDL_GetGamepadAxis(gamepad, static_cast<SDL_GamepadAxis>(input.axis)) > kAxisThreshold;
}

uint16_t GamepadPad(SDL_Gamepad* gamepad, int player) {
  uint16_t pad = 0;
  for (int i = 0; i < kBoundActionCount; ++i)
    if (InputPressed(gamepad, g_bindings.pads[player][i]))
      pad |= kBoundActions[i].padBit;
  // The left stick always steers, whatever the bindings.
  const int16_t x = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
  const int16_t y = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTY);
  if (x < -kAxisThreshold)
    pad |= 0x4000;
  if (x > kAxisThreshold)
    pad |= 0x8000;
  if (y < -kAxisThreshold)
    pad |= 0x1000;
  if (y > kAxisThreshold)
    pad |= 0x2000;
  return pad;
}

// The first four bound actions are the directions; as menu bits, in that order.
constexpr uint32_t kDirectionMenuBits[4] = {recomp::kMenuUp, recomp::kMenuDown, recomp::kMenuLeft,
                                            recomp::kMenuRight};
constexpr uint32_t kMenuDirections = recomp::kMenuUp | recomp::kMenuDown | recomp::kMenuLeft | recomp::kMenuRight;

// A press the open menu takes. Not while BACK+START is held for the
// combination.
void MenuPress(WindowLoop& loop, uint32_t bits) {
  Port& port = loop.port;
  if (bits == 0 || !port.menu.menu.open || loop.input.combinationHeld)
    return;
  port.MenuAct(port.menu.Press(bits));
  loop.redrawMenu = true;
  loop.input.menuActed = true;
}

// Arrows, Space, Return and Backspace, and player 1's direction keys. A
// held direction repeats; confirm and back act once per press.
void MenuKey(WindowLoop& loop, const SDL_KeyboardEvent& key) {
  const bool alt = (key.mod & SDL_KMOD_ALT) != 0;
  uint32_t bits = 0;
  switch (key.scancode) {
  case SDL_SCANCODE_UP: bits = recomp::kMenuUp; break;
  case SDL_SCANCODE_DOWN: bits = recomp::kMenuDown; break;
  case SDL_SCANCODE_LEFT: bits = recomp::kMenuLeft; break;
  case SDL_SCANCODE_RIGHT: bits = recomp::kMenuRight; break;
  case SDL_SCANCODE_SPACE: bits = recomp::kMenuConfirm; break;
  case SDL_SCANCODE_RETURN: bits = alt ? 0 : recomp::kMenuConfirm; break; // Alt+Return: full screen
  case SDL_SCANCODE_BACKSPACE: bits = recomp::kMenuBack; break;
  default: break;
  }
  // Alt keeps the keyboard from the game, and so from its bound keys.
  for (int i = 0; i < 4 && !alt; ++i)
    if (key.scancode != SDL_SCANCODE_UNKNOWN && g_bindings.keys[0][i] == key.scancode)
      bits |= kDirectionMenuBits[i];
  MenuPress(loop, key.repeat ? bits & kMenuDirections : bits);
}

// The D-pad, SOUTH and EAST of every gamepad, and the first gamepad's
// buttons bound to player 1's directions.
void MenuButton(WindowLoop& loop, const SDL_GamepadButtonEvent& press) {
  uint32_t bits = 0;
  switch (press.button) {
  case SDL_GAMEPAD_BUTTON_DPAD_UP: bits = recomp::kMenuUp; break;
  case SDL_GAMEPAD_BUTTON_DPAD_DOWN: bits = recomp::kMenuDown; break;
  case SDL_GAMEPAD_BUTTON_DPAD_LEFT: bits = recomp::kMenuLeft; break;
  case SDL_GAMEPAD_BUTTON_DPAD_RIGHT: bits = recomp::kMenuRight; break;
  case SDL_GAMEPAD_BUTTON_SOUTH: bits = recomp::kMenuConfirm; break;
  case SDL_GAMEPAD_BUTTON_EAST: bits = recomp::kMenuBack; break;
  default: break;
  }
  const std::vector<SDL_Gamepad*>& gamepads = loop.input.gamepads;
  if (!gamepads.empty() && SDL_GetGamepadID(gamepads.front()) == press.which)
    for (int i = 0; i < 4; ++i)
      if (g_bindings.pads[0][i] == recomp::PadInput{press.button, -1})
        bits |= kDirectionMenuBits[i];
  MenuPress(loop, bits);
}

// The menu's directions that player 1's gamepad holds on its sticks and
// bound axes; buttons come as events.
uint32_t StickMenuBits(const InputState& input) {
  if (input.gamepads.empty())
    return 0;
  SDL_Gamepad* gamepad = input.gamepads.front();
  const int16_t x = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTX);
  const int16_t y = SDL_GetGamepadAxis(gamepad, SDL_GAMEPAD_AXIS_LEFTY);
  uint32_t bits = (x < -kAxisThreshold ? recomp::kMenuLeft : 0) | (x > kAxisThreshold ? recomp::kMenuRight : 0) |
                  (y < -kAxisThreshold ? recomp::kMenuUp : 0) | (y > kAxisThreshold ? recomp::kMenuDown : 0);
  for (int i = 0; i < 4; ++i) {
    const recomp::PadInput& input1 = g_bindings.pads[0][i];
    if (input1.button == -1 && input1.axis != -1 &&
        SDL_GetGamepadAxis(gamepad, static_cast<SDL_GamepadAxis>(input1.axis)) > kAxisThreshold)
      bits |= kDirectionMenuBits[i];
  }
  return bits;
}

void ResetPointHotkey(WindowLoop& loop, bool set) {
  std::string message;
  const bool ok = set ? loop.port.SetResetPoint(message) : loop.port.GoToResetPoint(message);
  HoldNote(loop, ok ? (set ? "RESET POINT SET" : "RESET") : message, SDL_GetTicksNS());
}

void StateHotkey(WindowLoop& loop, bool save) {
  Port& port = loop.port;
  const int slot = port.menu.menu.slot;
  std::string message;
  const std::string path = port.StatePath(slot);
  if (!(save ? port.SaveState(path, message) : port.LoadState(path, message)))
    std::fprintf(stderr, "state %d: %s\n", slot, message.c_str());
}

void SpeedHotkey(WindowLoop& loop, int percent) {
  Menu& menu = loop.port.menu;
  menu.SetSpeed(percent);
  HoldNote(loop, "SPEED " + std::to_string(menu.Speed()) + "%", SDL_GetTicksNS());
}

void HandleKey(WindowLoop& loop, const SDL_KeyboardEvent& key) {
  Menu& menu = loop.port.menu;
  const bool menuOpen = menu.menu.open;
  switch (key.scancode) {
  case SDL_SCANCODE_ESCAPE:
  case SDL_SCANCODE_F1:
    if (!key.repeat)
      ToggleMenu(loop);
    break;
  case SDL_SCANCODE_F5:
  case SDL_SCANCODE_F9:
    if (!menuOpen)
      StateHotkey(loop, key.scancode == SDL_SCANCODE_F5);
    break;
  case SDL_SCANCODE_F2:
  case SDL_SCANCODE_F3:
    if (!menuOpen)
      ResetPointHotkey(loop, key.scancode == SDL_SCANCODE_F2);
    break;
  case SDL_SCANCODE_F4:
    loop.paused = !loop.paused;
    break;
  case SDL_SCANCODE_F8:
    loop.paused = true;
    loop.step = true;
    break;
  case SDL_SCANCODE_F6:
    menu.menu.slot = (menu.menu.slot + 7) % 9 + 1;
    loop.redrawMenu = true;
    break;
  case SDL_SCANCODE_F7:
    menu.menu.slot = menu.menu.slot % 9 + 1;
    loop.redrawMenu = true;
    break;
  case SDL_SCANCODE_MINUS:
    SpeedHotkey(loop, menu.Speed() == 100 ? 50 : 25);
    break;
  case SDL_SCANCODE_EQUALS:
    SpeedHotkey(loop, menu.Speed() == 25 ? 50 : 100);
    break;
  case SDL_SCANCODE_F11:
  case SDL_SCANCODE_RETURN:
    if (key.scancode == SDL_SCANCODE_F11 || (key.mod & SDL_KMOD_ALT) != 0)
      SDL_SetWindowFullscreen(loop.window, (SDL_GetWindowFlags(loop.window) & SDL_WINDOW_FULLSCREEN) == 0);
    break;
  default:
    break;
  }
}

void HandleGamepadButton(WindowLoop& loop, int button) {
  if (GamepadButtonBound(button))
    return;
  if (button == SDL_GAMEPAD_BUTTON_BACK || button == SDL_GAMEPAD_BUTTON_LEFT_STICK) {
    ToggleMenu(loop);
    if (!loop.input.backToggled)
      loop.input.backToggled = button == SDL_GAMEPAD_BUTTON_BACK;
  } else if (button == SDL_GAMEPAD_BUTTON_RIGHT_STICK && !loop.port.menu.menu.open) {
    ResetPointHotkey(loop, loop.port.resetPoint.empty());
  }
}

// SDL may announce one gamepad more than once; listed twice it would play
// for both players.
void AddGamepad(InputState& input, SDL_JoystickID id) {
  for (SDL_Gamepad* listed : input.gamepads)
    if (SDL_GetGamepadID(listed) == id)
      return;
  if (SDL_Gamepad* gamepad = SDL_OpenGamepad(id))
    input.gamepads.push_back(gamepad);
}

void RemoveGamepad(InputState& input, SDL_JoystickID id) {
  for (auto it = input.gamepads.begin(); it != input.gamepads.end(); ++it) {
    if (SDL_GetGamepadID(*it) == id) {
      SDL_CloseGamepad(*it);
      input.gamepads.erase(it);
      return;
    }
  }
}

} // namespace

void LoadInputBindings(const std::string& settingsPath) { g_bindings = recomp::LoadBindings(settingsPath, BindingTable()); }

const recomp::Bindings& InputBindings() { return g_bindings; }

bool GamepadButtonBound(int button) {
  const recomp::BindTable& table = BindingTable();
  for (int p = 0; p < table.players; ++p)
    for (int i = 0; i < table.count; ++i)
      if (g_bindings.pads[p][i] == recomp::PadInput{button, -1})
        return true;
  return false;
}

KeyboardView CurrentKeyboard() {
  KeyboardView keyboard;
  keyboard.keys = SDL_GetKeyboardState(&keyboard.count);
  keyboard.mods = SDL_GetModState();
  return keyboard;
}

void ToggleMenu(WindowLoop& loop) {
  Menu& menu = loop.port.menu;
  loop.input.menuShown |= menu.menu.open;
  if (menu.menu.open) {
    menu.menu.open = false;
    return;
  }
  if (!loop.port.MenuPicture(loop.frozen, loop.frozenWidth, loop.frozenHeight))
    return;
  menu.Open(true);
  loop.redrawMenu = true;
}

void HandleEvent(WindowLoop& loop, const SDL_Event& event) {
  const recomp::Menu& menu = loop.port.menu.menu;
  // Only a menu open before the event takes it: the key that opens the
  // menu does not also act in it.
  const bool wasOpen = menu.open;
  loop.input.menuShown |= wasOpen;
  switch (event.type) {
  case SDL_EVENT_QUIT:
    loop.running = false;
    break;
  case SDL_EVENT_KEY_DOWN:
    HandleKey(loop, event.key);
    if (wasOpen && menu.open)
      MenuKey(loop, event.key);
    break;
  case SDL_EVENT_GAMEPAD_ADDED:
    AddGamepad(loop.input, event.gdevice.which);
    break;
  case SDL_EVENT_GAMEPAD_REMOVED:
    RemoveGamepad(loop.input, event.gdevice.which);
    break;
  case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
    HandleGamepadButton(loop, event.gbutton.button);
    if (wasOpen && menu.open)
      MenuButton(loop, event.gbutton);
    break;
  default:
    break;
  }
  loop.input.menuShown |= menu.open;
}

void ReadLiveInput(WindowLoop& loop, const KeyboardView& keyboard) {
  InputState& input = loop.input;
  Port& port = loop.port;
  const bool alt = (keyboard.mods & SDL_KMOD_ALT) != 0;
  // A replayed movie gives the game its pads; the player still has the menu.
  const bool replay = !port.options.movie.empty();
  input.menuShown |= port.menu.menu.open;

  uint16_t pads[2] = {0, 0};
  // Alt belongs to the window's own keys (Alt+Return): no game input with it.
  if (!alt)
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < kBoundActionCount; ++i)
        if (KeyDown(keyboard, g_bindings.keys[p][i]))
          pads[p] |= kBoundActions[i].padBit;
  for (size_t g = 0; g < input.gamepads.size() && g < 2; ++g)
    pads[g] |= GamepadPad(input.gamepads[g], static_cast<int>(g));

  // BACK+START toggles the menu on gamepads whose BACK plays the game.
  uint16_t newlyPressed = 0;
  if (input.gamepads.empty()) {
    newlyPressed = pads[0] & ~input.lastPad1;
    input.backToggled = false;
    input.combinationHeld = false;
  } else {
    bool back = false;
    bool combination = false;
    for (SDL_Gamepad* gamepad : input.gamepads) {
      const bool backDown = SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_BACK);
      back |= backDown;
      combination |= backDown && SDL_GetGamepadButton(gamepad, SDL_GAMEPAD_BUTTON_START);
    }
    if (combination && !input.combinationHeld) {
      if (input.backToggled) {
        // BACK's own press already toggled the menu.
        input.backToggled = back;
      } else {
        ToggleMenu(loop);
        if (port.menu.menu.open)
          input.backToggled = false;
      }
      input.combinationHeld = true;
      input.heldMask[0] = pads[0];
    } else {
      newlyPressed = pads[0] & ~input.lastPad1;
      input.backToggled = input.backToggled && back;
      input.combinationHeld = combination;
    }
  }
  input.menuShown |= port.menu.menu.open;

  const uint32_t stickBits = StickMenuBits(input);
  if (port.menu.menu.open) {
    MenuPress(loop, stickBits & ~input.lastMenuBits);
    // A game button that is no menu button dismisses the menu's message,
    // unless a press just acted (and may have set it).
    if (!input.menuActed && newlyPressed != 0) {
      port.menu.menu.message.clear();
      loop.redrawMenu = true;
    }
  }
  if (input.menuShown) {
    // The game sees nothing while the menu is open, also in the pass in
    // which it closed; what is held then (Return that confirmed a row is
    // also Start) reaches the game only once released.
    for (int p = 0; p < 2; ++p)
      input.heldMask[p] = pads[p];
  } else {
    for (int p = 0; p < 2; ++p)
      input.heldMask[p] &= pads[p];
  }
  if (!replay) {
    port.pads[0].exchange(pads[0] & ~input.heldMask[0]);
    port.pads[1].exchange(pads[1] & ~input.heldMask[1]);
  }
  input.lastMenuBits = stickBits;
  input.lastPad1 = pads[0];
  input.menuShown = false;
  input.menuActed = false;
}

void CloseGamepads(InputState& input) {
  for (SDL_Gamepad* gamepad : input.gamepads)
    SDL_CloseGamepad(gamepad);
  input.gamepads.clear();
}

} // namespace port
