// The step schedule (32 steps per sample, each advancing every slot by one
// stage and running four DSP steps), the slots' last two stages, the stereo
// mixer and the finished sample with the CD-audio input.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sound/chip.h"
#include "sound/slot_stages.h"

namespace vantor::sound {

uint64_t g_cdInput = 0;
uint64_t g_cdSend = 0;
uint64_t g_cdMixed = 0;
uint8_t g_cdLastSend = 0;

namespace {


// Counters of the once-a-second sound log line.
struct SoundLog {
  uint64_t samples;
  uint64_t nonZeroOut;
  uint64_t musicSamples;
  uint64_t bufferSamples; // no chip buffer is filled: stays 0
  uint64_t noCd;
};
SoundLog g_soundLog = {};

constexpr uint64_t kSamplesPerLogLine = 44100;

int32_t Clamp16(int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, -32768, 32767)); }

int32_t MasterVolume(int32_t x, uint32_t mvol) {
  if (mvol == 0)
    return 0;
  const uint32_t m = 15 - mvol;
  int64_t y = (static_cast<int64_t>(x) << 8) >> (m >> 1);
  if (m & 1)
    y -= y >> 2;
  return Clamp16(y >> 8);
}

void WriteSoundLog(const Chip& c, int16_t cdLeft, int16_t cdRight) {
  unsigned active = 0, keyed = 0;
  for (const Slot& s : c.slots) {
    active += s.egState != kRelease;
    keyed += s.KYONB;
  }
  const Slot& s7 = c.slots[7];
  const Slot& s16 = c.slots[16];
  const Slot& s17 = c.slots[17];
  std::fprintf(stderr,
               "sound: %llu samples, out nonzero %llu, cd music %llu, chip buffer %llu, no cd %llu, active voices "
               "%u, keyed %u, MVOL %u, DAC18B %d, CD in %d,%d/%d, s7 send %u pan %u key %d, s16 key %d act %d send "
               "%u pan %u src %u, s17 key %d act %d send %u pan %u src %u mixed %llu cd_input %llu cd_send %llu "
               "last_send %u\n",
               static_cast<unsigned long long>(g_soundLog.samples),
               static_cast<unsigned long long>(g_soundLog.nonZeroOut),
               static_cast<unsigned long long>(g_soundLog.musicSamples),
               static_cast<unsigned long long>(g_soundLog.bufferSamples),
               static_cast<unsigned long long>(g_soundLog.noCd), active, keyed, c.MVOL, c.DAC18B, cdLeft, cdRight,
               c.cdReady, s7.EFSDL, s7.EFPAN, s7.KYONB, s16.KYONB, s16.playing, s16.EFSDL, s16.EFPAN, s16.SSCTL,
               s17.KYONB, s17.playing, s17.EFSDL, s17.EFPAN, s17.SSCTL, static_cast<unsigned long long>(g_cdMixed),
               static_cast<unsigned long long>(g_cdInput), static_cast<unsigned long long>(g_cdSend), g_cdLastSend);
}

} // namespace

void Chip::Finish() {
  int32_t left = MasterVolume(mixLeft, MVOL);
  int32_t right = MasterVolume(mixRight, MVOL);
  if (DAC18B) {
    // The 18-bit DAC mode takes the value four times as loud; a 16-bit sink
    // gets it clamped rather than wrapped round.
    left = Clamp16(left * 4);
    right = Clamp16(right * 4);
  }
  lastLeft = left;
  lastRight = right;
  if (switches.cdDirect.set) {
    left = Clamp16(left + dsp.EXTS[0]);
    right = Clamp16(right + dsp.EXTS[1]);
  }
  if (output && sampleSink)
    sampleSink(static_cast<int16_t>(left), static_cast<int16_t>(right));
  const bool log = switches.soundLog.set;
  if (log) {
    ++g_soundLog.samples;
    g_soundLog.nonZeroOut += left != 0 || right != 0;
  }
  mixLeft = mixRight = 0;

  int16_t cdLeft = 0, cdRight = 0;
  if (output && cdSource && cdSource(cdLeft, cdRight)) {
    ++g_soundLog.musicSamples;
  } else {
    cdLeft = cdRight = 0;
    ++g_soundLog.noCd;
  }
  dsp.EXTS[0] = cdLeft;
  dsp.EXTS[1] = cdRight;
  if (log && g_soundLog.samples % kSamplesPerLogLine == 0)
    WriteSoundLog(*this, cdLeft, cdRight);
}

[[gnu::always_inline]] inline void Chip::Output(const Slot& last, uint32_t k) {
  Mix(last.output, last.DISDL, last.DIPAN);
  if (k < 16) {
    Mix(dsp.EFREG[k], last.EFSDL, last.EFPAN);
  } else if (k < 18) {
    const int16_t cd = dsp.EXTS[k - 16];
    Mix(cd, last.EFSDL, last.EFPAN);
    if (cd != 0) {
      ++g_cdInput;
      g_cdLastSend = last.EFSDL;
      if (last.EFSDL != 0) {
        ++g_cdSend;
        ++g_cdMixed;
      }
    }
  } else if (k == 31) {
    Finish();
  }
}

void Chip::Step(uint32_t i) {
  const uint32_t k = (i - 6) & 31; // the slot in its last stage
  Slot& last = slots[k];
  Slot& s1 = slots[(i - 1) & 31];
  Slot& s2 = slots[(i - 2) & 31];

  if (!last.STWINH)
    stack[(stackPosition - 6) & 63] = static_cast<uint16_t>(last.output);
  if (oneAtATime || (dsp.step & 3) != 0) {
    Effects();
    SendMix(last);
    ReadModulation(s1, false);
    FetchFirst(s2);
    Effects();
    ReadModulation(s1, true);
    Effects();
    Pitch(slots[i & 31]);
    Advance(s1);
    Fetch(s2);
    Envelope(slots[(i - 3) & 31]);
    Level(slots[(i - 4) & 31]);
    Attenuate(slots[(i - 5) & 31]);
    Effects();
  } else {
    // The DSP steps come in fours here, with step 127 the last of a four, so
    // the stages that share nothing with the DSP run first; only the sample
    // fetches, which read memory the DSP may write, keep their places
    // between its steps.
    SendMix(last);
    ReadModulation(s1, false);
    ReadModulation(s1, true);
    Pitch(slots[i & 31]);
    Advance(s1);
    Envelope(slots[(i - 3) & 31]);
    Level(slots[(i - 4) & 31]);
    Attenuate(slots[(i - 5) & 31]);
    if (EffectsIdle()) {
      FetchFirst(s2);
      Fetch(s2);
      dsp.step = static_cast<uint8_t>(dsp.step + 4);
    } else {
      EffectsAround(s2);
    }
  }
  Output(last, k);
  stackPosition = (stackPosition + 1) & 63;
  if (i == 31)
    SampleEnd();
}

} // namespace vantor::sound
