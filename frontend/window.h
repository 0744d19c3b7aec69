#pragma once
// The game program's window loop: one pass per emulated frame with the
// scripted test steps, events, input, the frame, presentation with the HUD
// and pacing at the game's frame rate scaled by the chosen speed; the menu
// drawn over a frozen picture while it is open.

#include <SDL3/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/audio_output.h"
#include "frontend/input.h"

namespace port {

class Port;

// VANTOR_WINDOW_KEYS item: in pass `pass`, do `action`.
struct TestStep {
  uint64_t pass = 0;
  std::string action;
};

// The note shown while paused.
constexpr const char kPausedNote[] = "PAUSED  F8: A FRAME ON  F4: GO ON";

struct WindowLoop {
  explicit WindowLoop(Port& owner) : port(owner) {}

  Port& port;
  bool hidden = false; // VANTOR_WINDOW_HIDDEN
  bool log = false;    // VANTOR_WINDOW_LOG
  std::vector<TestStep> steps;
  uint64_t pass = 0;
  bool running = true;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr; // software drawing only
  SDL_Texture* texture = nullptr;
  uint32_t textureWidth = 0;
  uint32_t textureHeight = 0;
  std::vector<uint32_t> shown; // the picture with the HUD drawn into it
  uint64_t nextFrameTime = 0;
  uint64_t startTime = 0;
  bool paused = false;
  bool step = false; // one frame requested while paused
  std::string note;
  uint64_t noteHeldUntil = 0; // 0: not held
  std::vector<uint32_t> frozen;
  uint32_t frozenWidth = 0;
  uint32_t frozenHeight = 0;
  std::vector<uint32_t> menuPixels;
  bool redrawMenu = false;
  bool lastAppliedMute = false;
  std::string lastLogText;
  uint64_t lastLoggedFrame = ~uint64_t{0};
  AudioSink audio;
  InputState input;
};

// window_steps.cpp: scripted test steps and the window log
std::vector<TestStep> ParseTestSteps(const char* text);
void RunTestSteps(WindowLoop& loop);
std::string WindowStateText(const WindowLoop& loop);
void LogWindow(WindowLoop& loop, uint64_t now);

// pacing.cpp
struct PaceStep {
  uint64_t next; // the next frame time
  uint64_t wait; // nanoseconds to wait now
};
// Nanoseconds per frame at this speed.
uint64_t FramePeriod(int speedPercent);
PaceStep PaceFrame(uint64_t nextFrameTime, uint64_t period, uint64_t now);

// window.cpp
// SDL, the window, its renderer or GPU swapchain and the audio output; false
// after printing why.
bool OpenWindow(WindowLoop& loop);
// Leaves the loop (false) on a quit request or at the frame limit.
bool BeginPass(WindowLoop& loop);
void RunPass(WindowLoop& loop);
// A note set by a hotkey, held for a while over the loop's own note.
void HoldNote(WindowLoop& loop, const std::string& text, uint64_t now);
void UpdateGameNote(WindowLoop& loop, uint64_t now);
void PresentGame(WindowLoop& loop);
// Software drawing: the texture letterboxed on black, not yet presented.
void DrawSoftwareOutput(WindowLoop& loop);
void CloseWindow(WindowLoop& loop);

} // namespace port
