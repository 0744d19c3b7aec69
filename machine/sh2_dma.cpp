#include "machine/sh2.h"

// The on-chip DMA runs a started transfer to completion at once, through the
// processor's own memory functions (same decoding, counters and code-write
// tracking as its instructions). Request mode and DRCR are not consulted.

namespace vantor::machine {

namespace {

constexpr uint32_t kUnitBytes[4] = {1, 2, 4, 4}; // the 16-byte setting moves 4 bytes per count

uint32_t Step(uint32_t address, uint32_t mode, uint32_t unit) {
  if (mode == 1)
    return address + unit;
  if (mode == 2)
    return address - unit;
  return address;
}

} // namespace

void SH2::RunDma(uint32_t channel) {
  Sh2DmaChannel& ch = dma[channel & 1];
  if ((ch.CHCR & 3) != 1 || (DMAOR & 7) != 1) // DE without TE; DME without NMIF and AE
    return;
  // A transfer that writes its own CHCR (or DMAOR) with DE set would start
  // the channel inside itself without end: a running channel ignores it.
  const uint8_t running = static_cast<uint8_t>(1u << (channel & 1));
  if (dmaRunning & running)
    return;
  dmaRunning |= running;
  const uint32_t unit = kUnitBytes[ch.CHCR >> 10 & 3];
  const uint32_t sourceMode = ch.CHCR >> 12 & 3;
  const uint32_t destinationMode = ch.CHCR >> 14 & 3;
  const uint32_t count = ch.TCR != 0 ? ch.TCR : 0x1000000;
  for (uint32_t i = 0; i < count; ++i) {
    switch (unit) {
    case 1: Write8(ch.DAR, Read8(ch.SAR)); break;
    case 2: Write16(ch.DAR, Read16(ch.SAR)); break;
    default: Write32(ch.DAR, Read32(ch.SAR)); break;
    }
    ch.SAR = Step(ch.SAR, sourceMode, unit);
    ch.DAR = Step(ch.DAR, destinationMode, unit);
  }
  ch.CHCR |= 2; // TE
  ch.TCR = 0;
  dmaRunning &= static_cast<uint8_t>(~running);
}

} // namespace vantor::machine
