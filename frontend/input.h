#pragma once
// The keyboard and up to two gamepads turned into the two pad words through
// the player's bindings, the in-game menu driven from the same devices, and
// the window's hotkeys (menu, save states, reset point, pause, single frame,
// speed, save slot, full screen).

#include <SDL3/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/bindings.h"

namespace port {

struct WindowLoop;

// A stick or trigger counts as pressed beyond this.
constexpr int16_t kAxisThreshold = 16000;
// How long a hotkey's note stays before the loop's own note returns.
constexpr uint64_t kNoteHoldNs = 1500000000;

// Kept by the window loop across passes.
struct InputState {
  std::vector<SDL_Gamepad*> gamepads; // in order of arrival: the first is player 1
  uint16_t lastPad1 = 0;              // pad word 1 of the previous pass, before masking
  // The menu's directions held on player 1's sticks in the previous pass:
  // the sticks move the menu on their edges, keys and buttons by their events.
  uint32_t lastMenuBits = 0;
  bool combinationHeld = false; // BACK+START held since it acted
  bool backToggled = false;     // BACK's own press toggled the menu and BACK is still down
  // Per player: bits held when the menu closed, kept from the game until released.
  uint16_t heldMask[2] = {0, 0};
  bool menuShown = false; // the menu was open at some moment since the last live input step
  bool menuActed = false; // a menu press acted since the last live input step
};

// The keyboard as the live input step reads it: SDL's key state in the
// window loop, a made-up one in the tests.
struct KeyboardView {
  const bool* keys = nullptr; // indexed by scancode
  int count = 0;
  SDL_Keymod mods = 0;
};

// input.cpp
// The bindings the input reads: the defaults until loaded from the settings file.
void LoadInputBindings(const std::string& settingsPath);
const recomp::Bindings& InputBindings();
// A button bound to a game action belongs to the game, never to the menu.
bool GamepadButtonBound(int button);
KeyboardView CurrentKeyboard();
// Hotkeys, gamepads arriving and leaving, and the menu's presses: a press
// and release between two passes still moves the menu.
void HandleEvent(WindowLoop& loop, const SDL_Event& event);
// The pad words from the keyboard and the gamepads (left alone while a movie
// is replayed), the sticks' menu directions and the BACK+START combination.
void ReadLiveInput(WindowLoop& loop, const KeyboardView& keyboard);
// Opening takes the frozen picture first; without a picture the menu stays closed.
void ToggleMenu(WindowLoop& loop);
void CloseGamepads(InputState& input);

} // namespace port
