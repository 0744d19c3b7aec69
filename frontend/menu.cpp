// The front end's side of the in-game menu: the rows it offers (save states
// and the slot, speed, sound, the reset point, the game's optional features,
// quit and resume), the menu's answers turned into front-end actions, and the
// picture the menu is drawn over.

#include "frontend/menu.h"

#include "frontend/frontend_sdl.h"
#include "runtime/game.h"

namespace port {

namespace {

constexpr int kSpeeds[] = {100, 50, 25};
const char* const kSpeedNames[] = {"100%", "50%", "25%"};
constexpr int kSpeedCount = 3;

constexpr int32_t kResetPointSet = 1;
constexpr int32_t kResetPointGo = 2;

// Pad bits that drive the menu from a pad word.
constexpr uint16_t kPadUp = 0x1000;
constexpr uint16_t kPadDown = 0x2000;
constexpr uint16_t kPadLeft = 0x4000;
constexpr uint16_t kPadRight = 0x8000;
constexpr uint16_t kPadConfirm = 0x0F00; // Start, A, B or C

recomp::MenuRow Entry(uint32_t kind) { return {kind, 0, {}, {}}; }

} // namespace

void Menu::Configure(bool withStates) {
  configured = true;
  recomp::MenuConfig config;

  if (withStates)
    config.groups.push_back(
        {Entry(recomp::kEntrySaveState), Entry(recomp::kEntryLoadState), Entry(recomp::kEntrySlot)});
  std::vector<recomp::MenuRow> settings = {Entry(recomp::kEntryLinks), Entry(recomp::kEntrySpeed),
                                           Entry(recomp::kEntrySound)};
  if (withStates) {
    settings.push_back({recomp::kEntryCustom, kResetPointSet, "Set reset point",
                        "Keeps the game as it is now as the point to practise from (F2)."});
    settings.push_back({recomp::kEntryCustom, kResetPointGo, "Go to reset point",
                        "Goes back to the reset point (F3, or the right stick's click)."});
  }
  config.groups.push_back(std::move(settings));
  config.groups.push_back({Entry(recomp::kEntryQuit), Entry(recomp::kEntryResume)});

  // The feature names are the module's static texts; the list is taken now
  // so that the indexes the menu hands back stay those of this configuration.
  std::vector<const char*> names;
  for (const vantor::FeatureDef& def : vantor::TheGame().features) {
    config.features.push_back({def.group, def.label, def.help, {}});
    names.push_back(def.name);
  }
  config.feature_value = [names](size_t i) { return i < names.size() && vantor::FeatureOn(names[i]) ? 1 : 0; };
  config.set_feature = [names](size_t i, int value) {
    if (i < names.size())
      vantor::SetFeature(names[i], value != 0);
  };

  config.speeds.assign(kSpeedNames, kSpeedNames + kSpeedCount);
  config.speed_help = "Left/Right: how fast the game runs (- and = keys). F4 stops it and F8 goes on a frame at a time.";
  config.muted = [this] { return mute; };
  config.set_muted = [this](bool muted) { mute = muted; };
  config.confirm_keys = "Enter or A";
  config.back_keys = "Esc";
  menu.Configure(std::move(config));
}

void Menu::Open(bool withStates) {
  Configure(withStates);
  menu.Open();
}

Menu::Action Menu::Buttons(uint16_t padWord) {
  uint32_t bits = 0;
  if (padWord & kPadUp)
    bits |= recomp::kMenuUp;
  if (padWord & kPadDown)
    bits |= recomp::kMenuDown;
  if (padWord & kPadLeft)
    bits |= recomp::kMenuLeft;
  if (padWord & kPadRight)
    bits |= recomp::kMenuRight;
  if (padWord & kPadConfirm)
    bits |= recomp::kMenuConfirm;
  // A press of a button the menu doesn't use still dismisses the message.
  if (padWord != 0 && bits == 0 && menu.open)
    menu.message.clear();
  return Press(bits);
}

Menu::Action Menu::Press(uint32_t menuBits) {
  const recomp::MenuAction action = menu.Buttons(menuBits);
  switch (action.first) {
  case recomp::kActSaveState: return kSaveState;
  case recomp::kActLoadState: return kLoadState;
  case recomp::kActQuit: return kQuit;
  case recomp::kActCustom: return action.second == kResetPointSet ? kSetResetPoint : kGoToResetPoint;
  default: return kNone;
  }
}

void Menu::SetSpeed(int percent) {
  if (!configured)
    Configure(true);
  menu.SetSpeed(percent >= 100 ? 0 : percent < 50 ? 2 : 1);
}

int Menu::Speed() const {
  return menu.speed >= 0 && menu.speed < kSpeedCount ? kSpeeds[menu.speed] : 100;
}

bool Port::MenuPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height) {
  if (gpu) {
    if (!gpu->Read(pixels))
      return false;
    width = gpu->outputWidth;
    height = gpu->outputHeight;
    return width != 0 && height != 0 && pixels.size() >= size_t{width} * height;
  }
  std::lock_guard<std::mutex> lock(pictureLock);
  pixels = picture;
  width = pictureWidth;
  height = pictureHeight;
  return width != 0 && height != 0;
}

void Port::MenuAct(Menu::Action action) {
  recomp::Menu& shown = menu.menu;
  if (action == Menu::kNone)
    return;
  if (action == Menu::kQuit) {
    quit = true;
    shown.open = false;
    return;
  }
  const std::string path = StatePath(shown.slot);
  std::string message;
  bool done = false;
  switch (action) {
  case Menu::kSaveState: done = SaveState(path, message); break;
  case Menu::kLoadState: done = LoadState(path, message); break;
  case Menu::kSetResetPoint: done = SetResetPoint(message); break;
  case Menu::kGoToResetPoint: done = GoToResetPoint(message); break;
  default: return;
  }
  if (done)
    shown.open = false;
  else
    shown.message = message;
}

} // namespace port
