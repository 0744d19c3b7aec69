/*
 * Runs the game in an SDL window: RunWindowed opens it, makes passes until a stop condition holds,
 * and closes it. A pass handles events and input first, then either runs and paces a game frame or
 * shows the menu over a frozen picture. Output takes one of two paths, chosen by whether the Port
 * has a gpu: the GPU presents to the window itself, or the picture goes through a texture and an
 * SDL renderer. WindowLoop carries the window, the texture, the note and the frame schedule
 * between passes.
 */
#include "frontend/window.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/frontend_sdl.h"
#include "frontend/hud.h"
#include "frontend/size_limits.h"

namespace port {

namespace {

constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 480;
constexpr uint32_t kMenuPassDelayMs = 8;

bool FailWindow(WindowLoop& loop) {
  std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
  if (loop.renderer != nullptr)
    SDL_DestroyRenderer(loop.renderer);
  loop.renderer = nullptr;
  if (loop.window != nullptr)
    SDL_DestroyWindow(loop.window);
  loop.window = nullptr;
  return false;
}

// The GPU's output keeps the picture's shape inside the window as it opened;
// later resizes and full-screen changes leave it as it is.
void FitGpuOutput(WindowLoop& loop) {
  vantor::video::Gpu& gpu = *loop.port.gpu;
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(loop.window, &w, &h);
  const float a = gpu.aspect;
  // Each side is the smaller of the window's own and the one the other side implies: at 1920x1080
  // and an aspect of 4:3 both fits come to 1440, which gives 1440x1080.
  const int fitHeight = static_cast<int>(static_cast<float>(w) / a + 0.5f);
  const int fitWidth = static_cast<int>(static_cast<float>(h) * a + 0.5f);
  gpu.SetOutputSize(static_cast<uint32_t>(fitWidth < w ? fitWidth : w), static_cast<uint32_t>(fitHeight < h ? fitHeight : h));
}

void PresentSoftware(WindowLoop& loop) {
  if (loop.renderer == nullptr)
    return;
  DrawSoftwareOutput(loop);
  SDL_RenderPresent(loop.renderer);
}

// One pass with the menu closed. While paused no frame runs unless a single step was asked for,
// yet presenting and pacing go on, so the window stays alive and the schedule doesn't fall behind.
void GamePass(WindowLoop& loop) {
  Port& port = loop.port;
  if (port.gpu)
    port.gpu->overlayShown = false;
  UpdateGameNote(loop, SDL_GetTicksNS());
  if (loop.paused && !loop.step)
    loop.audio.samples.clear();
  else
    port.RunFrame();
  PushAudio(loop.audio, port.menu.Speed(), port.options.unthrottled);
  PresentGame(loop);
  if (!port.options.unthrottled) {
    const PaceStep pace = PaceFrame(loop.nextFrameTime, FramePeriod(port.menu.Speed()), SDL_GetTicksNS());
    loop.nextFrameTime = pace.next;
    if (pace.wait != 0)
      SDL_DelayPrecise(pace.wait);
  }
  // Cleared at the end, so one request runs one frame.
  loop.step = false;
}

void MenuPass(WindowLoop& loop) {
  Port& port = loop.port;
  if (loop.redrawMenu) {
    loop.redrawMenu = false;
    // The menu is drawn on a fresh copy each time; drawing on the last one would leave the old
    // menu showing through.
    loop.menuPixels = loop.frozen;
    port.menu.menu.Draw(loop.menuPixels.data(), static_cast<int32_t>(loop.frozenWidth),
                        static_cast<int32_t>(loop.frozenHeight));
    if (port.gpu) {
      port.gpu->SetOverlay(loop.menuPixels.data(), loop.frozenWidth, loop.frozenHeight);
    } else if (loop.texture != nullptr && loop.textureWidth == loop.frozenWidth &&
               loop.textureHeight == loop.frozenHeight) {
      // The upload covers a whole picture of the frozen size, hence the check that the texture has
      // that size.
      SDL_UpdateTexture(loop.texture, nullptr, loop.menuPixels.data(), static_cast<int>(loop.frozenWidth * 4));
    }
  }
  if (port.gpu)
    port.gpu->Present(loop.window);
  else
    PresentSoftware(loop);
  // Closing the menu starts the schedule afresh instead of catching up.
  SDL_Delay(kMenuPassDelayMs);
  loop.nextFrameTime = SDL_GetTicksNS();
}

} // namespace

bool OpenWindow(WindowLoop& loop) {
  Port& port = loop.port;
  if (loop.hidden)
    SDL_SetHint("SDL_MAC_BACKGROUND_APP", "1");
  if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return false;
  }
  LoadInputBindings(port.options.settings);

  const int scale = WindowScale(port.options.scale);
  SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE;
  if (port.gpu)
    flags |= SDL_WINDOW_HIGH_PIXEL_DENSITY;
  if (port.options.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN;
  if (loop.hidden)
    flags |= SDL_WINDOW_HIDDEN;
  loop.window = SDL_CreateWindow("vantor", 320 * scale, 240 * scale, flags);
  if (loop.window == nullptr)
    return FailWindow(loop);

  if (!port.gpu) {
    loop.renderer = SDL_CreateRenderer(loop.window, nullptr);
    if (loop.renderer == nullptr)
      return FailWindow(loop);
    // Waiting for the display would compete with the pacing in GamePass.
    SDL_SetRenderVSync(loop.renderer, 0);
    SDL_SetRenderLogicalPresentation(loop.renderer, kLogicalWidth, kLogicalHeight, SDL_LOGICAL_PRESENTATION_LETTERBOX);
  } else {
    if (!SDL_ClaimWindowForGPUDevice(port.gpuDevice, loop.window))
      return FailWindow(loop);
    // Pacing is the loop's own: the swapchain must not wait for the display.
    if (SDL_WindowSupportsGPUPresentMode(port.gpuDevice, loop.window, SDL_GPU_PRESENTMODE_IMMEDIATE))
      SDL_SetGPUSwapchainParameters(port.gpuDevice, loop.window, SDL_GPU_SWAPCHAINCOMPOSITION_SDR,
                                    SDL_GPU_PRESENTMODE_IMMEDIATE);
    FitGpuOutput(loop);
  }

  port.menu.mute = port.options.mute;
  OpenAudio(loop.audio, port);
  // Taken after the window and audio are open, so the time that took doesn't count as delay.
  loop.nextFrameTime = SDL_GetTicksNS();
  loop.startTime = SDL_GetTicksNS();
  return true;
}

bool BeginPass(WindowLoop& loop) {
  const Port& port = loop.port;
  // The limit is held against port.frame and not loop.pass, so menu passes, which run no frame,
  // don't use it up.
  if (port.quit || (port.options.frames != 0 && port.options.frames <= port.frame))
    return false;
  loop.running = true;
  ++loop.pass;
  return true;
}

void RunPass(WindowLoop& loop) {
  Port& port = loop.port;
  RunTestSteps(loop);
  if (loop.log)
    LogWindow(loop, SDL_GetTicksNS());
  SDL_Event event;
  while (SDL_PollEvent(&event))
    HandleEvent(loop, event);
  // A replay takes the pads from the movie in the frame step; the live
  // input leaves them alone then but still drives the menu.
  ReadLiveInput(loop, CurrentKeyboard());
  ApplyMute(loop.audio, port.menu.mute, loop.lastAppliedMute);
  // Decided after events and input, so a menu they open or close takes effect in this same pass.
  if (port.menu.menu.open)
    MenuPass(loop);
  else
    GamePass(loop);
}

void HoldNote(WindowLoop& loop, const std::string& text, uint64_t now) {
  loop.note = text;
  SetHudNote(text);
  loop.noteHeldUntil = now + kNoteHoldNs;
}

void UpdateGameNote(WindowLoop& loop, uint64_t now) {
  // 0 stands for no held note. Until the time set by HoldNote has passed, the pause and speed
  // notes wait, so they can't overwrite its message at once.
  if (loop.noteHeldUntil != 0 && loop.noteHeldUntil < now)
    loop.noteHeldUntil = 0;
  if (loop.noteHeldUntil != 0)
    return;
  const int speed = loop.port.menu.Speed();
  // The pause text goes before the speed: at 50 % the note reads "SPEED 50%" while running and
  // kPausedNote while paused.
  loop.note = loop.paused ? kPausedNote : speed != 100 ? "SPEED " + std::to_string(speed) + "%" : "";
  SetHudNote(loop.note);
}

void PresentGame(WindowLoop& loop) {
  Port& port = loop.port;
  if (port.gpu) {
    port.UpdateHud();
    port.gpu->Present(loop.window);
    return;
  }
  {
    // Held while size and pixels are read, so both belong to the same picture; released before
    // presenting, which needs just the texture.
    std::lock_guard<std::mutex> lock(port.pictureLock);
    const uint32_t width = port.pictureWidth;
    const uint32_t height = port.pictureHeight;
    if (width != 0 && height != 0 && loop.renderer != nullptr) {
      if (loop.texture == nullptr || loop.textureWidth != width || loop.textureHeight != height) {
        if (loop.texture != nullptr)
          SDL_DestroyTexture(loop.texture);
        loop.texture = SDL_CreateTexture(loop.renderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING,
                                         static_cast<int>(width), static_cast<int>(height));
        loop.textureWidth = loop.texture != nullptr ? width : 0;
        loop.textureHeight = loop.texture != nullptr ? height : 0;
        if (loop.texture != nullptr)
          SDL_SetTextureScaleMode(loop.texture, SDL_SCALEMODE_NEAREST);
        else
          port.StopOnFailure("SDL texture " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                             SDL_GetError() + ": stopping");
      }
      if (loop.texture != nullptr) {
        // The HUD goes onto a copy, so port.picture itself stays without it.
        loop.shown.assign(port.picture.begin(), port.picture.begin() + size_t{width} * height);
        DrawHud(loop.shown.data(), static_cast<int>(width), static_cast<int>(height));
        SDL_UpdateTexture(loop.texture, nullptr, loop.shown.data(), static_cast<int>(width * 4));
      }
    }
  }
  PresentSoftware(loop);
}

void DrawSoftwareOutput(WindowLoop& loop) {
  // Black fills the bars that the letterboxed 640x480 area leaves at the window's edges.
  SDL_SetRenderDrawColor(loop.renderer, 0, 0, 0, 255);
  SDL_RenderClear(loop.renderer);
  if (loop.texture != nullptr)
    SDL_RenderTexture(loop.renderer, loop.texture, nullptr, nullptr);
}

void CloseWindow(WindowLoop& loop) {
  Port& port = loop.port;
  CloseAudio(loop.audio, port);
  CloseGamepads(loop.input);
  // The texture goes before its renderer: destroying the renderer frees its textures, and a later
  // SDL_DestroyTexture would touch freed memory.
  if (loop.texture != nullptr)
    SDL_DestroyTexture(loop.texture);
  loop.texture = nullptr;
  if (loop.renderer != nullptr) {
    SDL_DestroyRenderer(loop.renderer);
    loop.renderer = nullptr;
  } else if (port.gpuDevice != nullptr && loop.window != nullptr) {
    // The GPU may still be working on frames for this window, so that work is finished before the
    // window is given up.
    SDL_WaitForGPUIdle(port.gpuDevice);
    SDL_ReleaseWindowFromGPUDevice(port.gpuDevice, loop.window);
  }
  if (loop.window != nullptr)
    SDL_DestroyWindow(loop.window);
  loop.window = nullptr;
}

int RunWindowed(Port& port) {
  WindowLoop loop(port);
  loop.hidden = std::getenv("VANTOR_WINDOW_HIDDEN") != nullptr;
  loop.log = std::getenv("VANTOR_WINDOW_LOG") != nullptr;
  loop.steps = ParseTestSteps(std::getenv("VANTOR_WINDOW_KEYS"));
  // A failed OpenWindow has already taken down its window and renderer, and audio is opened near
  // its end, after the last step that can fail, so CloseWindow isn't called here.
  if (!OpenWindow(loop))
    return 1;
  while (BeginPass(loop)) {
    RunPass(loop);
    if (!loop.running)
      break;
  }
  CloseWindow(loop);
  return 0;
}

} // namespace port
