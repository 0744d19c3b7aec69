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

  // menu.cpp: opening and buttons
  void Open(bool withStates);
  Action Buttons(uint16_t padWord);

  bool mute = false;
  recomp::Menu menu;
  bool configured = false;
};

} // namespace port
