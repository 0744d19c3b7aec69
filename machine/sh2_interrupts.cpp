/*
 * Picks the one interrupt the processor should take next and performs the entry into its handler.
 * RecalcInterrupts boils all request state down to pendingLevel, pendingVector and pendingSource,
 * and TakeInterrupt relies on those three being current. Code that changes a request, an enable
 * bit, a priority or the SR mask therefore has to recalculate afterwards, as the setters here do.
 */
#include "machine/machine.h"
#include "machine/sh2.h"

namespace vantor::machine {

void SH2::RecalcInterrupts() {
  // Strictly greater at every step, so at equal levels the earlier source in
  // this order wins: NMI, external, divider, DMA 0, DMA 1, input capture,
  // output compare, overflow.
  uint8_t level = 0, vector = 0, source = 0;
  if (nmiRequest) {
    level = 16;
    vector = 11;
    source = 1;
  }
  auto offer = [&](unsigned requestLevel, unsigned requestVector, uint8_t requestSource) {
    if (requestLevel > level) {
      level = static_cast<uint8_t>(requestLevel);
      vector = static_cast<uint8_t>(requestVector);
      source = requestSource;
    }
  };
  if (externalLevel != 0)
    offer(externalLevel, externalVector, 2);
  if ((DVCR & 3) == 3)
    offer(IPRA >> 12 & 0xF, VCRDIV & 0x7F, 3);
  if ((dma[0].CHCR & 6) == 6)
    offer(IPRA >> 8 & 0xF, VCRDMA0 & 0x7F, 4);
  if ((dma[1].CHCR & 6) == 6)
    offer(IPRA >> 8 & 0xF, VCRDMA1 & 0x7F, 5);
  const unsigned timerFlags = FTCSR & TIER;
  const unsigned timerLevel = IPRB >> 8 & 0xF;
  if (timerFlags & 0x80)
    offer(timerLevel, VCRC >> 8 & 0x7F, 6);
  if (timerFlags & 0x0C)
    offer(timerLevel, VCRC & 0x7F, 7);
  if (timerFlags & 0x02)
    offer(timerLevel, VCRD >> 8 & 0x7F, 8);

  pendingLevel = level;
  pendingVector = vector;
  pendingSource = source;
  const uint8_t was = interruptPending;
  // With mask 5 a level 5 request waits and level 6 goes through; the NMI's 16 beats even mask 15.
  interruptPending = (sr >> 4 & 0xF) < level;
  if (!was && interruptPending)
    ++g_activity;
}

void SH2::SetExternalInterrupt(uint8_t level, uint8_t vector) {
  externalLevel = level;
  externalVector = vector;
  RecalcInterrupts();
}

void SH2::SetNMI() {
  nmiRequest = 1;
  RecalcInterrupts();
}

void SH2::TakeInterrupt() {
  r[15] -= 4;
  Write32(r[15], sr);
  r[15] -= 4;
  Write32(r[15], pc);
  pc = Read32(vbr + 4u * pendingVector);
  // The SR pushed above still holds the old mask for RTE to restore. The mask field has four bits,
  // so the NMI's 16 is capped at 15.
  const uint32_t mask = pendingLevel > 15 ? 15 : pendingLevel;
  sr = (sr & ~0xF0u) | mask << 4;
  if (pendingSource == 1)
    nmiRequest = 0;
  else if (pendingSource == 2)
    machine->AcknowledgeExternalInterrupt(*this);
  // Divider, DMA and timer requests are not cleared by entry; the raised mask is what stops them
  // from being pending again at once.
  RecalcInterrupts();
}

void SH2::EnterException(uint8_t vector, uint32_t returnAddress) {
  r[15] -= 4;
  Write32(r[15], sr);
  r[15] -= 4;
  Write32(r[15], returnAddress);
  pc = Read32(vbr + 4u * vector);
}

} // namespace vantor::machine
