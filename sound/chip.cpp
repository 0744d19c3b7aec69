// Construction, reset and the chip's save-state section.

#include "sound/chip.h"

#include <algorithm>
#include <cstring>

#include "machine/state.h"

namespace vantor::sound {

namespace {

// A loaded state is raw images: keep every field that indexes a table or
// sets a shift inside its range, so that a corrupt state cannot reach
// outside the chip.
void LimitLoaded(Chip& c) {
  for (uint32_t i = 0; i < 32; ++i) {
    Slot& s = c.slots[i];
    // Taken from the slot's place in the array, whatever the stream held.
    s.index = i;
    s.SA &= 0xFFFFF;
    s.LPCTL &= 3;
    s.SSCTL &= 3;
    s.KRS &= 15;
    s.OCT = static_cast<int8_t>(std::clamp<int>(s.OCT, -8, 7));
    s.MDL &= 15;
    s.MDXSL &= 63;
    s.MDYSL &= 63;
    s.ALFOS &= 7;
    s.PLFOS &= 7;
    s.ALFOWS &= 3;
    s.PLFOWS &= 3;
    s.IMXL &= 7;
    s.ISEL &= 15;
    s.DISDL &= 7;
    s.EFSDL &= 7;
    s.egState &= 3;
    // Capped, not masked: 1024 becomes 1023 (silent), where a mask would turn it into 0, the
    // loudest.
    s.egLevel = std::min<uint16_t>(s.egLevel, 1023);
    s.totalLevel = std::clamp(s.totalLevel, 0, 1023);
  }
  Dsp& d = c.dsp;
  d.step &= 127;
  // 128 is a valid length, meaning that every step runs; masking with 127 would make it 0 and stop
  // the program.
  d.length = std::min<uint8_t>(d.length, 128);
  // Leaves just 0 or 16, the starts of the two MIXS banks.
  d.bank &= 16;
  d.address &= 0x7FFFF;
  c.stackPosition &= 63;
  c.MVOL &= 15;
  c.MSLC &= 31;
  for (Timer& t : c.timers)
    t.TxCTL &= 7;
}

} // namespace

Chip::Chip(uint8_t* ram, const SoundSwitches& soundSwitches) : soundRam(ram), switches(soundSwitches) {
  // The records are saved as raw images, so they are zeroed whole here, gap fields included,
  // before Reset sets the starting values.
  for (Slot& s : slots)
    s = Slot{};
  dsp = Dsp{};
  dsp.soundRam = ram;
  Reset();
}

// Returns the sound state to its start but keeps what the host set up: the sinks, the CD source,
// the RAM pointer and the switches.
void Chip::Reset() {
  for (uint32_t i = 0; i < 32; ++i) {
    slots[i].index = i;
    slots[i].Reset();
  }
  dsp.Reset();
  // dspSteps is derived from MPRO, so it is made again once the DSP reset is done.
  DecodeDspProgram();
  std::fill(std::begin(stack), std::end(stack), 0);
  stackPosition = 0;
  keyOnPending = keyOnExecuting = 0;
  MVOL = 0;
  DAC18B = MEM4MB = MSLC = 0;
  for (Timer& t : timers)
    t = Timer{};
  MCIEB = MCIPD = SCIEB = SCIPD = 0;
  SCILV0 = SCILV1 = SCILV2 = m68kLevel = 0;
  DEXE = DDIR = DGATE = gap7047 = 0;
  DMEA = 0;
  DRGA = DTLG = 0;
  sampleCount = 0;
  noise = 1;
  mixLeft = mixRight = lastLeft = lastRight = 0;
  std::memset(cdBuffer, 0, sizeof cdBuffer);
  cdReadPosition = cdWritePosition = 0;
  cdReady = 0;
  dmaRunning = 0;
  quietKnown = 0;
  quietLfoLag = quietLfoSlack = 0;
}

// Saves or loads through the same calls, depending on archive.writing, so their order is the
// stream format. LFO samples still owed are added first: the lag isn't saved, and on a load it
// must not be added to the new counters.
void Chip::Serialize(Archive& archive) {
  CatchUpLfos();
  quietKnown = 0;
  archive.Tag(kTagSound);
  archive.Bytes(slots, sizeof slots);
  if (archive.writing) {
    // The sound RAM pointer is host state: the stream gets zeros there.
    Dsp image = dsp;
    // Cleared in a copy, so the running DSP keeps its pointer.
    image.soundRam = nullptr;
    archive.Value(image);
  } else {
    archive.Value(dsp);
    // The load has just overwritten the pointer with the stream's bytes, so this chip's own is put
    // back.
    dsp.soundRam = soundRam;
    DecodeDspProgram();
  }
  archive.Bytes(stack, sizeof stack);
  archive.Value(stackPosition);
  archive.Value(keyOnPending);
  archive.Value(keyOnExecuting);
  archive.Value(MVOL);
  archive.Value(DAC18B);
  archive.Value(MEM4MB);
  archive.Value(MSLC);
  archive.Bytes(timers, sizeof timers);
  archive.Value(MCIEB);
  archive.Value(MCIPD);
  archive.Value(SCIEB);
  archive.Value(SCIPD);
  archive.Value(SCILV0);
  archive.Value(SCILV1);
  archive.Value(SCILV2);
  archive.Value(m68kLevel);
  archive.Value(DEXE);
  archive.Value(DDIR);
  archive.Value(DGATE);
  archive.Value(DMEA);
  archive.Value(DRGA);
  archive.Value(DTLG);
  archive.Value(sampleCount);
  archive.Value(noise);
  // The pair passes through a local array: filled from the members for a save, copied back below
  // after a load.
  int32_t mix[2] = {mixLeft, mixRight};
  archive.Bytes(mix, sizeof mix);
  int32_t last[2] = {lastLeft, lastRight};
  archive.Bytes(last, sizeof last);
  archive.Bytes(cdBuffer, sizeof cdBuffer);
  archive.Value(cdReadPosition);
  archive.Value(cdWritePosition);
  archive.Value(cdReady);
  if (!archive.writing) {
    mixLeft = mix[0];
    mixRight = mix[1];
    lastLeft = last[0];
    lastRight = last[1];
    // Runs last, because stackPosition, MVOL, MSLC and the timers are read after the slots and the
    // DSP.
    LimitLoaded(*this);
  }
}

} // namespace vantor::sound
