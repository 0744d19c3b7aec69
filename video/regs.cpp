#include "video/regs.h"

namespace vantor::video {

// Only the machine's needs are decoded so far: the display mode and the
// RAM control word (the bus permutes colour RAM by its CRMD field).

void Vdp1Regs::Write(uint32_t, uint16_t) {}

void Vdp2Regs::Decode(const uint16_t* registers) {
  const uint16_t tvmd = registers[0];
  display = tvmd >> 15 & 1;
  borderMode = tvmd >> 8 & 1;
  interlace = tvmd >> 6 & 3;
  verticalRes = tvmd >> 4 & 3;
  horizontalRes = tvmd & 7;
  const uint16_t ramctl = registers[0x0E / 2];
  colorRamMode = ramctl >> 12 & 3;
  coefficientsInColorRam = ramctl >> 15 & 1;
  partitionA = ramctl >> 8 & 1;
  partitionB = ramctl >> 9 & 1;
  coefficientsPresent = coefficientsInColorRam;
  for (int bank = 0; bank < 4; ++bank) {
    bankRole[bank] = ramctl >> (2 * bank) & 3;
    if (bankRole[bank] == 1)
      coefficientsPresent = 1;
  }
}

} // namespace vantor::video
