/*
 * Gathers the stereo samples of a running frame through a callback and hands them to SDL as one
 * block when the frame is over. The port gets a plain pointer to the AudioSink, so the sink must
 * stay at its address from OpenAudio until CloseAudio. When no device opens, the stream stays null
 * and the other functions still work, without sound.
 */
#include "frontend/audio_output.h"

#include <cstdio>

#include "frontend/frontend_sdl.h"

namespace port {

namespace {

void Collect(int16_t left, int16_t right, void* user) {
  std::vector<int16_t>& samples = static_cast<AudioSink*>(user)->samples;
  samples.push_back(left);
  samples.push_back(right);
}

} // namespace

void OpenAudio(AudioSink& sink, Port& port) {
  const SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, 44100};
  sink.stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
  if (sink.stream == nullptr) {
    std::fprintf(stderr, "Audio: %s\n", SDL_GetError());
    return;
  }
  // SDL opens a device stream paused; without this the queue would fill and nothing would play.
  SDL_ResumeAudioStreamDevice(sink.stream);
  port.audioSink = Collect;
  port.audioUser = &sink;
}

void ApplyMute(AudioSink& sink, bool mute, bool& lastApplied) {
  if (sink.stream == nullptr || mute == lastApplied)
    return;
  SDL_SetAudioStreamGain(sink.stream, mute ? 0.0f : 1.0f);
  lastApplied = mute;
}

void PushAudio(AudioSink& sink, int speedPercent, bool unthrottled) {
  if (speedPercent == 100 && sink.stream != nullptr && !sink.samples.empty()) {
    // Unthrottled frames come faster than the device plays them: the queue
    // is capped rather than left to grow without end.
    const bool full = unthrottled && SDL_GetAudioStreamQueued(sink.stream) > kUnthrottledQueueLimit;
    if (!full)
      SDL_PutAudioStreamData(sink.stream, sink.samples.data(),
                             static_cast<int>(sink.samples.size() * sizeof(int16_t)));
  }
  // Cleared on each path, so sound from a frame run at another speed is not played late.
  sink.samples.clear();
}

void CloseAudio(AudioSink& sink, Port& port) {
  port.audioSink = nullptr;
  port.audioUser = nullptr;
  if (sink.stream != nullptr)
    SDL_DestroyAudioStream(sink.stream);
  sink.stream = nullptr;
}

} // namespace port
