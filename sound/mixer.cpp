// The step schedule (32 steps per sample, each advancing every slot by one
// stage and running four DSP steps), the slots' last two stages, the stereo
// mixer and the finished sample with the CD-audio input.

#include <algorithm>
#include <bit>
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

// The effect return of slot k < 18: EFREG[k], or a CD-audio channel.
[[gnu::always_inline]] inline void Chip::MixEffect(const Slot& last, uint32_t k) {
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
  }
}

[[gnu::always_inline]] inline void Chip::Output(const Slot& last, uint32_t k) {
  Mix(last.output, last.DISDL, last.DIPAN);
  if (k < 18)
    MixEffect(last, k);
  else if (k == 31)
    Finish();
}

void Chip::Step(uint32_t i) {
  CatchUpLfos();
  quietKnown = 0;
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

// Quiet: no slot sounds or can start to, and the DSP has no program. Each
// slot is released (or in decay 2) at the silent level, stopped, on its
// sample source, without the amplitude LFO and without modulation to read
// from the stack, which holds only zeros; its output between samples is
// what Step leaves there (slots 27 and 28 their interpolated sample, stage 3
// done and stage 5 not yet; the others the attenuated 0). No key-on is
// pending, no delay-memory write either, and the DSP counter is where
// every sample starts it. Then a sample changes only the counters,
// the noise register, the LFOs, the MIXS banks and the mixes, which
// QuietSample advances directly.
bool Chip::Quiet() {
  if (oneAtATime || keyOnPending || dsp.length != 0 || dsp.writePending || dsp.step != 104 || (noise >> 17) != 0)
    return false;
  for (const uint16_t v : stack)
    if (v != 0)
      return false;
  uint16_t sends[2] = {};
  for (uint32_t j = 0; j < 32; ++j) {
    const Slot& s = slots[j];
    if (s.playing || s.SSCTL != 0 || s.reverse || s.loopReached || s.phase != 0 || s.envBypass ||
        s.egLevel != 1023 || s.egOut != 1023 || (s.egState != kRelease && s.egState != kDecay2) || s.ALFOS != 0 ||
        s.alfo != 0 || (s.MDL > 4 && (s.modX != 0 || s.modY != 0)))
      return false;
    if (s.output != (j == 27 || j == 28 ? Interpolated(s) : 0))
      return false;
    sends[j < 26] |= static_cast<uint16_t>(1u << s.ISEL);
  }
  quietSends[0] = sends[0];
  quietSends[1] = sends[1];
  return true;
}

namespace {

// The sends of slots with zero output: each MIXS entry they reach that is
// still fresh this sample becomes 0, whatever the send level.
void ClearSends(Dsp& d, uint16_t sends) {
  for (uint32_t fresh = d.freshMask & sends; fresh != 0; fresh &= fresh - 1)
    d.MIXS[d.bank | static_cast<uint32_t>(std::countr_zero(fresh))] = 0;
  d.freshMask &= static_cast<uint16_t>(~sends);
}

} // namespace

void Chip::QuietSample() {
  ++quietSamples;
  keyOnExecuting = 0; // keyOnPending is 0
  // 32 steps of the noise register at once: bit 16 takes bit 0 ^ bit 5 as
  // it shifts right, so 12 steps (and 8) come from the register as it is.
  uint32_t n = noise;
  n = (n >> 12) | (((n ^ (n >> 5)) & 0xFFF) << 5);
  n = (n >> 12) | (((n ^ (n >> 5)) & 0xFFF) << 5);
  n = (n >> 8) | (((n ^ (n >> 5)) & 0xFF) << 9);
  noise = n;
  if (quietLfoLag < quietLfoSlack) {
    ++quietLfoLag;
  } else {
    AddLfoLag();
    uint32_t slack = ~0u;
    for (Slot& s : slots) {
      if (++s.lfoCounter >= s.lfoInterval) {
        ++s.lfoPosition;
        s.lfoCounter = 0;
      }
      if (s.LFORE)
        s.lfoPosition = 0;
      slack = std::min(slack, s.lfoInterval - 1 - s.lfoCounter); // lfoCounter < lfoInterval now
    }
    quietLfoSlack = slack;
  }
  // Steps 0-5: the sends of slots 26-31, then the DSP's sample turn and the
  // finished sample; steps 6-31: the sends of slots 0-25 into the new bank
  // and the effect returns of slots 0-17. The slots' own outputs are 0.
  Dsp& d = dsp;
  ClearSends(d, quietSends[0]);
  d.freshMask = 0xFFFF;
  d.bank ^= 16;
  --d.MDEC_CT;
  Finish();
  ClearSends(d, quietSends[1]);
  for (uint32_t k = 0; k < 18; ++k)
    MixEffect(slots[k], k);
  stackPosition = (stackPosition + 32) & 63;
  SampleEnd();
}

// Quiet samples that turned no LFO: each added one to every counter.
void Chip::AddLfoLag() {
  for (Slot& s : slots)
    s.lfoCounter += quietLfoLag;
  quietLfoLag = 0;
}

void Chip::Sample() {
  if (!quietKnown)
    quietKnown = Quiet();
  if (quietKnown) {
    QuietSample();
    return;
  }
  for (uint32_t i = 0; i < 32; ++i)
    Step(i);
}

} // namespace vantor::sound
