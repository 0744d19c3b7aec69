// The machine's save-state section: memories, scheduler values and device
// records, then the sections of both processors, the 68000, the sound chip
// and the renderer, between the tags MACH and ENDM.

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

// A flag loaded from a stream holds whatever byte the stream had; only 0
// and 1 are flags (reading another as a bool is undefined).
bool NotAFlag(const bool& flag) {
  uint8_t byte;
  std::memcpy(&byte, &flag, 1);
  return byte > 1;
}

// The video timing indexes its frame table by row, field and event, and a
// line phase of no length would leave it due at the same moment for ever;
// no machine holds other values.
bool VideoTimingUsable(const VdpState& vdp) {
  return vdp.row <= 1 && vdp.field <= 1 && vdp.event <= kFrameEnd && vdp.phase <= 3 && vdp.phaseCycles[0] != 0 &&
         vdp.phaseCycles[1] != 0 && vdp.phaseCycles[2] != 0 && vdp.phaseCycles[3] != 0;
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
  archive.Value(m.clockRate);
  archive.Value(m.clock352);
  archive.Value(m.slaveOn);
  // A loaded value no machine holds fails the load (the machine is put back).
  auto refuse = [&archive](bool bad) {
    if (!archive.writing && bad)
      archive.ok = false;
  };
  // Every time the scheduler computes follows from the clock: any other rate
  // (0 among them) would stop time or divide by zero.
  refuse(NotAFlag(m.clock352) || NotAFlag(m.slaveOn) || m.clockRate != (m.clock352 ? kClock352 : kClock320));
  check.After("the clock");
  archive.Value(m.scu);
  archive.Value(m.smpc);
  archive.Value(m.vdp);
  archive.Value(m.cd);
  refuse(!VideoTimingUsable(m.vdp));
  check.After("the device records");
  archive.Value(m.soundOn);
  refuse(NotAFlag(m.soundOn));
  archive.Value(m.soundDebt);
  archive.Value(m.nextSample);
  archive.Value(m.sampleRemainder);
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
