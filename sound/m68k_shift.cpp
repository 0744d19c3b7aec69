#include "sound/m68k_ops.h"

namespace vantor::sound::m68k {

// Register form: bits 4-3 the kind, bit 8 left, bit 5 whether bits 11-9
// name a count register (modulo 64) or hold the count itself (0 meaning 8).
void ShiftRegister(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  unsigned count = UpperReg(opcode);
  if (opcode & 0x0020)
    count = cpu.d[count] & 63;
  else if (count == 0)
    count = 8;
  uint32_t& reg = cpu.d[EaReg(opcode)];
  uint32_t r = cpu.Shift((opcode >> 3) & 3, opcode & 0x0100, reg, count, size);
  cpu.Store({M68K::kDataRegister, EaReg(opcode)}, size, r);
  cpu.cycleCount += (size == 2 ? 8 : 6) + 2 * count;
}

// Memory form: one word moved by one bit; bits 10-9 the kind.
void ShiftMemory(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += 8;
  M68K::Operand target = cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1);
  uint32_t value = cpu.Load(target, 1);
  cpu.Store(target, 1, cpu.Shift((opcode >> 9) & 3, opcode & 0x0100, value, 1, 1));
}

} // namespace vantor::sound::m68k
