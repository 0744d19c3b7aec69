// Stands in for the menu glue until it is built: the menu opens with no
// rows and no button asks for an action; quitting is the one action the
// front end carries out.

#include "frontend/menu.h"

#include "frontend/frontend_sdl.h"

namespace port {

void Menu::Open(bool) {
  configured = true;
  menu.open = true;
}

Menu::Action Menu::Buttons(uint16_t) { return kNone; }

void Port::MenuAct(Menu::Action action) {
  if (action == Menu::kQuit) {
    quit = true;
    menu.menu.open = false;
  }
}

} // namespace port
