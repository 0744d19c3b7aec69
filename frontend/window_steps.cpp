/*
 * Turns the scripted step text into a list of pass-numbered actions, carries out those whose
 * number equals the loop's current pass, and reports the window's state on stderr. Matching is by
 * equality, so a step whose pass has gone by is not made up later. Key steps travel through SDL's
 * event queue and take effect when the events are read. The log keeps its last text and frame in
 * the loop record, which is how it holds back repeats.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/frontend_sdl.h"
#include "frontend/window.h"

namespace port {

namespace {

// The keys a test step can press, by name.
struct NamedKey {
  const char* name;
  SDL_Scancode scancode;
};

constexpr NamedKey kKeys[] = {
    {"ESC", SDL_SCANCODE_ESCAPE}, {"MINUS", SDL_SCANCODE_MINUS}, {"EQUALS", SDL_SCANCODE_EQUALS},
    {"F1", SDL_SCANCODE_F1},      {"F2", SDL_SCANCODE_F2},       {"F3", SDL_SCANCODE_F3},
    {"F4", SDL_SCANCODE_F4},      {"F5", SDL_SCANCODE_F5},       {"F6", SDL_SCANCODE_F6},
    {"F7", SDL_SCANCODE_F7},      {"F8", SDL_SCANCODE_F8},       {"F9", SDL_SCANCODE_F9},
    {"F10", SDL_SCANCODE_F10},    {"F11", SDL_SCANCODE_F11},     {"F12", SDL_SCANCODE_F12},
    // The menu takes its keys from their events too.
    {"UP", SDL_SCANCODE_UP},      {"DOWN", SDL_SCANCODE_DOWN},   {"LEFT", SDL_SCANCODE_LEFT},
    {"RIGHT", SDL_SCANCODE_RIGHT}, {"RETURN", SDL_SCANCODE_RETURN}, {"SPACE", SDL_SCANCODE_SPACE},
    {"BACKSPACE", SDL_SCANCODE_BACKSPACE},
};

constexpr const char kShotPrefix[] = "SHOT=";

} // namespace

// Null gives no steps. "3:F4,10:QUIT" gives {3, "F4"} and {10, "QUIT"}, kept in text order.
std::vector<TestStep> ParseTestSteps(const char* text) {
  std::vector<TestStep> steps;
  if (text == nullptr)
    return steps;
  const std::string all = text;
  size_t start = 0;
  // The last item leaves start at size + 1, which ends the loop. An empty text or a trailing comma
  // yields one empty item, dropped below for want of a colon.
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string::npos)
      comma = all.size();
    const std::string item = all.substr(start, comma - start);
    start = comma + 1;
    // Only the first colon splits, so "5:SHOT=a:b" keeps "SHOT=a:b" as its action.
    const size_t colon = item.find(':');
    if (colon == std::string::npos)
      continue;
    // A pass that is not a number reads as 0, a pass that never comes.
    const std::string pass = item.substr(0, colon);
    // strtoull alone would accept leading spaces, a sign or trailing letters, so digits are
    // checked first.
    const bool number = !pass.empty() && pass.find_first_not_of("0123456789") == std::string::npos;
    steps.push_back({number ? std::strtoull(pass.c_str(), nullptr, 10) : 0, item.substr(colon + 1)});
  }
  return steps;
}

void RunTestSteps(WindowLoop& loop) {
  // The whole list is scanned, so several steps can share a pass; those after a QUIT in the same
  // pass still run.
  for (const TestStep& step : loop.steps) {
    if (step.pass != loop.pass)
      continue;
    if (step.action == "QUIT")
      loop.running = false;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (step.action.rfind(kShotPrefix, 0) == 0)
      loop.port.SaveShot(step.action.substr(std::strlen(kShotPrefix)));
    for (const NamedKey& key : kKeys) {
      if (step.action != key.name)
        continue;
      // Pushed events leave the keyboard state alone: they act as hotkeys
      // and menu keys, never as game buttons.
      SDL_Event event{};
      event.type = SDL_EVENT_KEY_DOWN;
      event.key.scancode = key.scancode;
      SDL_PushEvent(&event);
    }
  }
}

std::string WindowStateText(const WindowLoop& loop) {
  const Menu& menu = loop.port.menu;
  // An open menu hides the paused state in the text.
  const char* state = menu.menu.open ? "menu" : loop.paused ? "stopped" : "running";
  return std::string(state) + " speed " + std::to_string(menu.Speed()) + " slot " + std::to_string(menu.menu.slot) +
         " note \"" + loop.note + "\"";
}

void LogWindow(WindowLoop& loop, uint64_t now) {
  const std::string text = WindowStateText(loop);
  const uint64_t frame = loop.port.frame;
  // The second test stops a repeat on every pass while the frame count stands still, say paused at
  // frame 120.
  const bool minute = frame % 60 == 0 && frame != loop.lastLoggedFrame;
  if (text == loop.lastLogText && !minute)
    return;
  loop.lastLogText = text;
  loop.lastLoggedFrame = frame;
  // Both times are unsigned nanoseconds, so now must not lie before startTime.
  std::fprintf(stderr, "window: pass %llu frame %llu at %.0f ms: %s\n", static_cast<unsigned long long>(loop.pass),
               static_cast<unsigned long long>(frame), static_cast<double>(now - loop.startTime) / 1000000.0,
               text.c_str());
}

} // namespace port
