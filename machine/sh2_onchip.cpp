#include "machine/sh2.h"

// The on-chip peripherals (interrupt controller registers, free-running
// timer, divider, DMA) are not modelled yet: their registers read 0 and
// ignore writes.

namespace vantor::machine {

uint32_t SH2::ReadRegister(uint32_t, uint32_t) { return 0; }
void SH2::WriteRegister(uint32_t, uint32_t, uint32_t) {}
void SH2::SyncTimer() { timerSync = cycles; }
void SH2::TriggerInputCapture() {}
void SH2::Divide32() {}
void SH2::Divide64() {}
void SH2::RunDma(uint32_t) {}

} // namespace vantor::machine
