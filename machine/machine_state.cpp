// The machine's save-state section: memories, scheduler values and device
// records, then the sections of both processors, the 68000, the sound chip
// and the renderer, between the tags MACH and ENDM.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "machine/state.h"

namespace vantor::machine {

namespace {

// A memory of fixed size, stored as a byte vector. The renderer, the sound
// chip and the memory pointers hold on to these buffers, so a stored length
// other than the memory's own is refused before any byte is copied.
void Memory(Archive& archive, uint8_t* data, uint64_t size) {
  if (archive.writing) {
    archive.Value(size);
    archive.Bytes(data, size);
    return;
  }
  uint64_t length = 0;
  archive.Bytes(&length, sizeof length);
  if (!archive.ok || length != size || archive.Remaining() < size) {
    archive.ok = false;
    return;
  }
  archive.Bytes(data, size);
}

// The checks a load applies to the values it took. Each answers whether a
// machine could hold them; a load that took any other fails (the machine is
// put back). Two kinds matter: flag bytes other than 0 and 1, and times that
// would stop the clock or keep a frame from ever ending.

// Every flag of the four device records.
bool DeviceFlagsValid(const Machine& m) {
  for (const ScuDmaChannel& ch : m.scu.dma)
    if (AnyNotAFlag(ch.enabled, ch.indirect, ch.readUpdate, ch.writeUpdate))
      return false;
  const SmpcState& smpc = m.smpc;
  const VdpState& vdp = m.vdp;
  const CdState& cd = m.cd;
  return !AnyNotAFlag(m.scu.timerEnable, m.scu.timer1Mode) &&
         !AnyNotAFlag(smpc.reportActive, smpc.waitFrame, smpc.peripheralEnable, smpc.resetDisabled) &&
         !AnyNotAFlag(vdp.hblank, vdp.vblank, vdp.modeChanged, vdp.manualChange, vdp.changeSwap, vdp.fbcrWritten,
                      vdp.vblankErase, vdp.vblankEraseLatched, vdp.erasePending, vdp.drawEnded,
                      vdp.drawEndedBefore) &&
         !AnyNotAFlag(cd.reading, cd.periodicReports, cd.deleteAfter);
}

// The video timing indexes its frame table by row, field and event, and
// takes its line phases and frame table from TVMD at the display-mode latch:
// as TVMD gives them when it was not written since, else as some mode gives
// them. Any other table could make a frame never end (or never reach its
// frame-done line), and a phase of no length would leave the timing due at
// the same moment for ever.
bool VideoTimingUsable(const VdpState& vdp) {
  if (vdp.row > 1 || vdp.field > 1 || vdp.event > kFrameEnd || vdp.phase > 3)
    return false;
  auto latchedFrom = [&vdp](uint16_t tvmd) {
    const VdpModeTiming t = VdpTimingOf(tvmd);
    return std::memcmp(t.phaseCycles, vdp.phaseCycles, sizeof t.phaseCycles) == 0 &&
           std::memcmp(t.frameLines, vdp.frameLines, sizeof t.frameLines) == 0;
  };
  if (!NotAFlag(vdp.modeChanged) && !vdp.modeChanged)
    return latchedFrom(vdp.vdp2Registers[0]);
  for (uint16_t tvmd = 0; tvmd < 0x100; ++tvmd) // the timing comes from TVMD's low byte
    if (latchedFrom(tvmd))
      return true;
  return false;
}

// About 5,400 years of machine time: no machine counts this far, and due
// times near the end of the counter would wrap and be due for ever.
constexpr uint64_t kLatestTime = uint64_t{1} << 62;
// The furthest ahead of now that a device schedules an optional event: a
// VDP1 list at its cap of 16,384 commands ends 1,050,576 cycles after its
// walk; SMPC commands, SCU timer 1 and CD periods come far sooner.
constexpr uint64_t kFurthestEvent = uint64_t{1} << 21;

// A due time is never behind now between two run steps (each step handles
// what became due) and never further ahead than its device schedules it. A
// time far behind would be handled once per period until it catches up,
// one far ahead would let the processors run that long in one step.
bool DueSoon(uint64_t due, uint64_t now, uint64_t furthest) { return due >= now && due - now <= furthest; }
bool NoneOrDueSoon(uint64_t due, uint64_t now) { return due == 0 || DueSoon(due, now, kFurthestEvent); }

bool DeviceTimesUsable(const Machine& m) {
  const uint32_t* phases = m.vdp.phaseCycles;
  const uint64_t longestPhase = std::max({phases[0], phases[1], phases[2], phases[3]});
  return DueSoon(m.vdp.nextPhase, m.now, longestPhase) &&
         NoneOrDueSoon(m.smpc.commandDue, m.now) && NoneOrDueSoon(m.scu.timer1Due, m.now) &&
         NoneOrDueSoon(m.vdp.drawEnd, m.now) && NoneOrDueSoon(m.cd.nextPeriod, m.now);
}

// A sample step moves the next sample on by (remainder + clock rate) / 44,100
// cycles, the remainder staying below 44,100; a clock change can leave the
// sample that the faster clock set due.
bool SoundTimingUsable(const Machine& m) {
  const uint64_t longestSample = (kSampleRate - 1 + uint64_t{kClock352}) / kSampleRate;
  return m.sampleRemainder < kSampleRate && DueSoon(m.nextSample, m.now, longestSample);
}

template <typename Buffer>
void Memory(Archive& archive, Buffer& memory) {
  Memory(archive, memory.data(), memory.size());
}

// Remembers the first item a load could not take, for the message.
struct LoadCheck {
  const Archive& archive;
  const char* failed = nullptr;
  void After(const char* item) {
    if (!archive.writing && !archive.ok && failed == nullptr)
      failed = item;
  }
};

// The section in stream order, one path for both directions. Returns the
// first item that a load could not take (nullptr when all went well).
const char* Section(Machine& m, Archive& archive) {
  LoadCheck check{archive};
  if (!archive.ok)
    check.failed = "a section before it";
  archive.Tag(kTagMachine);
  check.After("the section tag");
  Memory(archive, m.highRam);
  Memory(archive, m.lowRam);
  Memory(archive, m.soundRam);
  Memory(archive, m.vdp1Ram);
  Memory(archive, m.framebuffers[0]);
  Memory(archive, m.framebuffers[1]);
  Memory(archive, m.vdp2Ram);
  Memory(archive, m.colorRam);
  check.After("the memories");
  archive.Value(m.now);
  archive.Value(m.masterCarry);
  archive.Value(m.slaveOffset);
  archive.Value(m.interleave);
  // The carry is 0 between steps (a step adds it to now), and the
  // close-interleave window only counts down from its length.
  archive.Refuse(m.now >= kLatestTime || m.masterCarry != 0 || m.interleave > kInterleaveWindow);
  check.After("the scheduler values");
  archive.Value(m.clockRate);
  archive.Value(m.clock352);
  archive.Value(m.slaveOn);
  // Every time the scheduler computes follows from the clock: any other rate
  // (0 among them) would stop time or divide by zero.
  archive.Refuse(AnyNotAFlag(m.clock352, m.slaveOn) || m.clockRate != (m.clock352 ? kClock352 : kClock320));
  check.After("the clock");
  archive.Value(m.scu);
  archive.Value(m.smpc);
  archive.Value(m.vdp);
  archive.Value(m.cd);
  archive.Refuse(!DeviceFlagsValid(m) || !VideoTimingUsable(m.vdp) || !DeviceTimesUsable(m));
  check.After("the device records");
  archive.Value(m.soundOn);
  archive.Value(m.soundDebt);
  archive.Value(m.nextSample);
  archive.Value(m.sampleRemainder);
  archive.Refuse(NotAFlag(m.soundOn) || !SoundTimingUsable(m));
  check.After("the sound timing");
  m.master.Serialize(archive);
  check.After("the master processor");
  m.slave.Serialize(archive);
  check.After("the slave processor");
  m.m68k.Serialize(archive);
  check.After("the sound CPU");
  m.chip->Serialize(archive);
  check.After("the sound chip");
  m.renderer->Serialize(archive);
  check.After("the video renderer");
  archive.Tag(kTagMachineEnd);
  check.After("the end tag");
  return check.failed;
}

} // namespace

void Machine::Serialize(Archive& archive) {
  if (archive.writing) {
    Section(*this, archive);
    return;
  }
  // A load that fails part-way would leave a mix of two states: keep what
  // the machine holds now and put it back when the stream turns out bad.
  std::vector<unsigned char> before;
  Archive keep{&before, 0, true, true};
  Section(*this, keep);

  const char* failed = Section(*this, archive);
  if (!archive.ok) {
    Archive restore{&before, 0, false, true};
    Section(*this, restore);
    std::fprintf(stderr,
                 "vantor: machine state not loaded: bad or missing data in %s; the machine is unchanged\n",
                 failed != nullptr ? failed : "the section");
  }

  // The buffers never move, but the pointers follow the memories all the
  // same; translated code must compare its guest bytes again.
  ramHigh = highRam.data();
  ramLow = lowRam.data();
  ++g_codeEpoch;
  ++g_activity;
}

} // namespace vantor::machine
