#include "machine/sh2.h"

// Placeholder until the interpreter lands: a processor only lets time pass.

namespace vantor::machine {

void SH2::Execute(uint16_t) { pc += 2; }
unsigned SH2::RecompInterpretNext() { pc += 2; return 1; }
uint64_t SH2::Advance(uint64_t target, uint64_t start) {
  cycles = start < target ? target : start;
  timerSync = cycles;
  return cycles;
}
void SH2::NoteCall(uint32_t, uint32_t) {}

} // namespace vantor::machine
