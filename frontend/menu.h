#pragma once
// The front end's side of the in-game menu: what the menu shows and the
// actions its choices ask of the front end.

#include <cstdint>

#include "settings/menu.h"

namespace port {

struct Menu {
  enum Action : int32_t {
    kNone = 0,
    kSaveState = 1,
    kLoadState = 2,
    kSetResetPoint = 3,
    kGoToResetPoint = 4,
    kQuit = 5,
  };

  // menu.cpp: opening, buttons and the speed
  void Configure(bool withStates);
  void Open(bool withStates);
  Action Buttons(uint16_t padWord);
  Action Press(uint32_t menuBits);
  void SetSpeed(int percent);
  int Speed() const;

  bool mute = false;
  recomp::Menu menu;
  bool configured = false;
};

} // namespace port
