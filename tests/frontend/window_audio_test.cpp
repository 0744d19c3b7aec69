// The audio output on SDL's silent driver: samples collected during a frame,
// queued at 100 % speed only, the unthrottled cap on the queue, mute as the
// stream's gain, and the sink taken out of the port at the end.

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

using WindowAudio = window_test::WindowSuite;

using window_test::Windowed;

// The device is paused so that nothing drains while a case looks at the queue.
struct Held {
  Windowed w;
  port::AudioSink& sink = w.loop.audio;

  Held() {
    EXPECT_NE(sink.stream, nullptr) << "the silent driver opens a stream";
    if (sink.stream != nullptr)
      SDL_PauseAudioStreamDevice(sink.stream);
  }
  int Queued() const { return SDL_GetAudioStreamQueued(sink.stream); }
  void Frame(int samples) {
    for (int i = 0; i < samples; ++i)
      w.port.TakeSample(static_cast<int16_t>(i), static_cast<int16_t>(-i));
  }
};

TEST_F(WindowAudio, SamplesOfAFrameAreCollectedInterleaved) {
  Held h;
  ASSERT_NE(h.sink.stream, nullptr);
  h.w.port.TakeSample(7, -7);
  h.w.port.TakeSample(300, -300);
  EXPECT_EQ(h.sink.samples, (std::vector<int16_t>{7, -7, 300, -300}));
}

TEST_F(WindowAudio, QueuedOnlyAtFullSpeed) {
  struct Case {
    int speed;
    bool unthrottled;
    int queuedBefore; // bytes already waiting
    bool pushed;
  };
  const Case cases[] = {
      {100, false, 0, true},      {50, false, 0, false},     {25, false, 0, false},
      {100, false, 80000, true},  // throttled play never drops
      {100, true, 35276, true},   // under 0.2 s waiting
      {100, true, 35280, false},  // over it: the frame is dropped
      {50, true, 0, false},
  };
  for (const Case& c : cases) {
    Held h;
    ASSERT_NE(h.sink.stream, nullptr);
    std::vector<int16_t> filler(c.queuedBefore / 2, 0);
    if (!filler.empty())
      SDL_PutAudioStreamData(h.sink.stream, filler.data(), c.queuedBefore);
    ASSERT_EQ(h.Queued(), c.queuedBefore);
    h.Frame(737);
    port::PushAudio(h.sink, c.speed, c.unthrottled);
    EXPECT_EQ(h.Queued(), c.queuedBefore + (c.pushed ? 737 * 4 : 0))
        << c.speed << "% unthrottled " << c.unthrottled << " after " << c.queuedBefore;
    EXPECT_TRUE(h.sink.samples.empty()) << "cleared in every case";
  }
}

TEST_F(WindowAudio, SoundResumesWithTheNextFrameBackAtFullSpeed) {
  Held h;
  ASSERT_NE(h.sink.stream, nullptr);
  h.Frame(10);
  port::PushAudio(h.sink, 50, false);
  h.Frame(20);
  port::PushAudio(h.sink, 100, false);
  EXPECT_EQ(h.Queued(), 20 * 4) << "only the frame played at 100 %";
}

TEST_F(WindowAudio, MuteSetsTheGainWhenItChanges) {
  Held h;
  ASSERT_NE(h.sink.stream, nullptr);
  bool applied = false;
  port::ApplyMute(h.sink, true, applied);
  EXPECT_EQ(SDL_GetAudioStreamGain(h.sink.stream), 0.0f);
  EXPECT_TRUE(applied);
  SDL_SetAudioStreamGain(h.sink.stream, 0.5f);
  port::ApplyMute(h.sink, true, applied);
  EXPECT_EQ(SDL_GetAudioStreamGain(h.sink.stream), 0.5f) << "unchanged flag: the stream is left alone";
  port::ApplyMute(h.sink, false, applied);
  EXPECT_EQ(SDL_GetAudioStreamGain(h.sink.stream), 1.0f);
}

TEST_F(WindowAudio, MuteOptionSilencesTheFirstPass) {
  Windowed w([](port::Port& p) {
    p.options.mute = true;
    p.options.unthrottled = true;
  });
  ASSERT_NE(w.loop.audio.stream, nullptr);
  ASSERT_TRUE(port::BeginPass(w.loop));
  port::RunPass(w.loop);
  EXPECT_EQ(SDL_GetAudioStreamGain(w.loop.audio.stream), 0.0f);
  w.port.menu.mute = false; // the menu's sound row
  ASSERT_TRUE(port::BeginPass(w.loop));
  port::RunPass(w.loop);
  EXPECT_EQ(SDL_GetAudioStreamGain(w.loop.audio.stream), 1.0f);
}

TEST_F(WindowAudio, ClosingTakesTheSinkOutOfThePort) {
  Windowed w;
  ASSERT_NE(w.loop.audio.stream, nullptr);
  EXPECT_NE(w.port.audioSink, nullptr);
  port::CloseAudio(w.loop.audio, w.port);
  EXPECT_EQ(w.port.audioSink, nullptr);
  EXPECT_EQ(w.loop.audio.stream, nullptr);
  w.port.TakeSample(1, 1); // goes nowhere, reaches no freed stream
  EXPECT_TRUE(w.loop.audio.samples.empty());
}

} // namespace
