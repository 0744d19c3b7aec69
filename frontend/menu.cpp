// Stands in for the menu glue until it is built: the menu opens with no
// rows and no button asks for an action; quitting is the one action the
// front end carries out. The speed choices and the picture the menu is drawn
// over already work, since the window's hotkeys use them.

#include "frontend/menu.h"

#include "frontend/frontend_sdl.h"

namespace port {

namespace {

constexpr int kSpeeds[] = {100, 50, 25};

} // namespace

void Menu::Configure(bool) {
  configured = true;
  recomp::MenuConfig config;
  config.speeds = {"100%", "50%", "25%"};
  config.muted = [this] { return mute; };
  config.set_muted = [this](bool muted) { mute = muted; };
  menu.Configure(std::move(config));
}

void Menu::Open(bool withStates) {
  Configure(withStates);
  menu.open = true;
}

Menu::Action Menu::Buttons(uint16_t) { return kNone; }

Menu::Action Menu::Press(uint32_t menuBits) {
  const recomp::MenuAction action = menu.Buttons(menuBits);
  switch (action.first) {
  case recomp::kActSaveState: return kSaveState;
  case recomp::kActLoadState: return kLoadState;
  case recomp::kActQuit: return kQuit;
  case recomp::kActCustom: return action.second == 1 ? kSetResetPoint : kGoToResetPoint;
  default: return kNone;
  }
}

void Menu::SetSpeed(int percent) {
  if (!configured)
    Configure(true);
  menu.SetSpeed(percent >= 100 ? 0 : percent < 50 ? 2 : 1);
}

int Menu::Speed() const {
  return menu.speed >= 0 && menu.speed <= 2 ? kSpeeds[menu.speed] : 100;
}

bool Port::MenuPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
  if (gpu) {
    if (!gpu->Read(pixels))
      return false;
    width = gpu->outputWidth;
    height = gpu->outputHeight;
    return true;
  }
  std::lock_guard<std::mutex> lock(pictureLock);
  pixels = picture;
  width = pictureWidth;
  height = pictureHeight;
  return width != 0 && height != 0;
}

void Port::MenuAct(Menu::Action action) {
  if (action == Menu::kQuit) {
    quit = true;
    menu.menu.open = false;
  }
}

} // namespace port
