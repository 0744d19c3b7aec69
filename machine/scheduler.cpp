#include <algorithm>
#include <cstdio>

#include "machine/machine.h"

namespace vantor::machine {

namespace {

inline void Earliest(uint64_t& target, uint64_t due) {
  if (due != 0 && due < target)
    target = due;
}

} // namespace

void Machine::Run() {
  uint64_t target = std::min(vdp.nextPhase, nextSample);
  Earliest(target, smpc.commandDue);
  Earliest(target, scu.timer1Due);
  Earliest(target, vdp.drawEnd);
  Earliest(target, cd.nextPeriod);

  if (now < target) {
    const uint64_t window = target - now;
    masterCarry = 0;
    uint64_t m = 0;
    if (!slaveOn) {
      while (m < window)
        m = master.Advance(window, m);
    } else {
      // While exactly one processor idles, or an inter-processor signal has
      // opened a close-interleave window, the two alternate in short slices
      // so that each sees the other's writes soon; otherwise each runs the
      // whole window at once.
      uint64_t s = slaveOffset;
      while (m < window) {
        uint64_t slice = kInterleaveSlice;
        if (master.idle == slave.idle && interleave == 0)
          slice = window;
        const uint64_t limit = std::min(m + slice, window);
        const uint64_t reached = master.Advance(limit, m);
        s = slave.Advance(reached, s);
        interleave -= std::min(interleave, reached - m);
        m = reached;
      }
      while (s < m)
        s = slave.Advance(m, s);
      slaveOffset = s - m;
    }
    now += m;
  } else {
    now += masterCarry;
    masterCarry = 0;
  }

  while (now >= vdp.nextPhase)
    VdpPhase();
  while (now >= nextSample)
    SoundSample();
  if (smpc.commandDue != 0 && smpc.commandDue <= now) {
    smpc.commandDue = 0;
    SmpcCommand();
  }
  if (scu.timer1Due != 0 && scu.timer1Due <= now)
    ScuTimer1();
  if (vdp.drawEnd != 0 && vdp.drawEnd <= now)
    Vdp1DrawEnd();
  if (cd.nextPeriod != 0 && cd.nextPeriod <= now)
    CdPeriodic();
}

void Machine::RunFrame() {
  frameDone = false;
  const uint64_t start = now;
  while (!frameDone) {
    Run();
    if (now - start >= kFrameCycleLimit) {
      if (!frameLimitReported) {
        frameLimitReported = true;
        std::fprintf(stderr, "vantor: a frame did not end within %llu master cycles; frames are cut there\n",
                     static_cast<unsigned long long>(kFrameCycleLimit));
      }
      return;
    }
  }
}

void Machine::SoundSample() {
  if (soundOn) {
    uint64_t d = soundDebt;
    while (d < kSampleCycles) {
      const unsigned cycles = m68k.Step();
      d += cycles;
      // A stopped 68000 waits for an interrupt: it has used up this sample.
      if (m68k.stopped || cycles == 0)
        d = std::max(d, kSampleCycles);
    }
    soundDebt = d - kSampleCycles;
  }
  chip->Sample();
  const uint64_t x = sampleRemainder + clockRate;
  nextSample += x / kSampleRate;
  sampleRemainder = x % kSampleRate;
}

} // namespace vantor::machine
