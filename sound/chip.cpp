#include "sound/chip.h"

#include "machine/state.h"

namespace vantor::sound {

Chip::Chip(uint8_t* ram) : soundRam(ram) { Reset(); }

void Chip::Reset() { sampleCount = 0; }

void Chip::Step(uint32_t index) {
  // A sample leaves the chip in step 5; the CD-audio pair is taken with it.
  if (index != 5)
    return;
  if (sampleSink)
    sampleSink(0, 0);
  ++sampleCount;
  int16_t left = 0, right = 0;
  if (cdSource)
    cdSource(left, right);
}

uint16_t Chip::Read(uint32_t, bool) { return 0; }

void Chip::Write(uint32_t, uint16_t, bool) {}

void Chip::Serialize(Archive& archive) { archive.Tag(kTagSound); }

} // namespace vantor::sound
