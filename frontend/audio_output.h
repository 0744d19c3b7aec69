#pragma once
// The emulated sound played through one SDL audio stream: the samples of a
// frame are collected while it runs and pushed after it, at 100 % speed only.

#include <SDL3/SDL_audio.h>

#include <cstdint>
#include <vector>

namespace port {

class Port;

// Queued bytes above which an unthrottled run drops a frame's samples
// (0.2 s of 16-bit stereo at 44.1 kHz).
constexpr int kUnthrottledQueueLimit = 35279;

struct AudioSink {
  SDL_AudioStream* stream = nullptr; // none when the output could not be opened
  std::vector<int16_t> samples;      // interleaved left, right
};

// audio_output.cpp
// Opens the default playback device; on success the port's samples come here.
void OpenAudio(AudioSink& sink, Port& port);
// Sets the stream's gain when mute differs from the value last applied.
void ApplyMute(AudioSink& sink, bool mute, bool& lastApplied);
// After a frame: queues its samples at 100 % speed; the samples are cleared.
void PushAudio(AudioSink& sink, int speedPercent, bool unthrottled);
// Takes the sink out of the port first, so no sample reaches a freed stream.
void CloseAudio(AudioSink& sink, Port& port);

} // namespace port
