/*
 * Carries out the 68000's immediate, bit and MOVEP instructions and the MOVE family. Immediate
 * words and bit numbers are fetched before the effective address is located, since they come first
 * in the instruction stream and each fetch advances pc. Values then pass through Load and Store,
 * which handle the operand's width. Most handlers set flags through Logic, Add or Sub, while the
 * bit operations write Z directly and MOVEP and MOVEA leave flags alone.
 */
#include "sound/m68k_ops.h"

namespace vantor::sound::m68k {

namespace {

// ORI, ANDI, EORI on a status byte or word: bits 11-9 name the operation.
uint32_t ApplyLogic(uint16_t opcode, uint32_t value, uint32_t immediate) {
  // Fields 0 and 1 are OR and AND; anything else is taken as exclusive OR.
  switch (UpperReg(opcode)) {
  case 0: return value | immediate;
  case 1: return value & immediate;
  default: return value ^ immediate;
  }
}

} // namespace

void ImmediateToCcr(M68K& cpu, uint16_t opcode) {
  uint32_t immediate = cpu.Fetch() & 0xFF;
  // The logic works on the low byte of SR, which holds the condition codes, so the system byte
  // never enters the result.
  cpu.SetCCR(static_cast<uint8_t>(ApplyLogic(opcode, cpu.SR() & 0xFF, immediate)));
  cpu.cycleCount += 20;
}

void ImmediateToSr(M68K& cpu, uint16_t opcode) {
  uint32_t immediate = cpu.Fetch();
  cpu.SetSR(static_cast<uint16_t>(ApplyLogic(opcode, cpu.SR(), immediate)));
  cpu.cycleCount += 20;
}

void Immediate(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  unsigned operation = UpperReg(opcode);
  // A byte immediate still takes a whole word of the stream, and its upper half is ignored: 0x12FF
  // yields 0xFF.
  uint32_t immediate = size == 2 ? cpu.Fetch32() : cpu.Fetch() & M68K::kMask[size];
  bool compare = operation == 6;
  if (EaMode(opcode) == 0)
    cpu.cycleCount += compare ? (size == 2 ? 14 : 8) : (size == 2 ? 16 : 8);
  else
    cpu.cycleCount += compare ? (size == 2 ? 12 : 8) : (size == 2 ? 20 : 12);
  M68K::Operand target = cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size);
  uint32_t value = cpu.Load(target, size);
  uint32_t r;
  switch (operation) {
  case 0:
    r = value | immediate;
    cpu.Logic(r, size);
    break;
  case 1:
    r = value & immediate;
    cpu.Logic(r, size);
    break;
  case 2:
    r = cpu.Sub(value, immediate, size, false, false, true);
    break;
  case 3:
    r = cpu.Add(value, immediate, size, false, false);
    break;
  case 5:
    r = value ^ immediate;
    cpu.Logic(r, size);
    break;
  // Operation 6, the compare, sets flags without touching X and returns before the store.
  default:
    cpu.Sub(value, immediate, size, false, false, false);
    return;
  }
  cpu.Store(target, size, r);
}

namespace {

// BTST, BCHG, BCLR, BSET (bits 7-6) on a register (whole long, bit number
// modulo 32) or a memory byte (modulo 8).
void BitOperation(M68K& cpu, uint16_t opcode, uint32_t bit) {
  unsigned kind = SizeField(opcode);
  unsigned mode = EaMode(opcode);
  unsigned size = mode == 0 ? 2 : 0;
  // Bit number 40 becomes bit 8 of a register but bit 0 of a memory byte.
  bit &= mode == 0 ? 31 : 7;
  if (mode == 0)
    cpu.cycleCount += M68K::kCycles[kind];
  else
    cpu.cycleCount += kind == 0 ? 4 : 8;
  M68K::Operand target = cpu.LocateTimed(mode, EaReg(opcode), size);
  uint32_t value = cpu.Load(target, size);
  // Z reports the bit as it was before the change, so it must be set before the switch.
  cpu.z = ((value >> bit) & 1) == 0;
  switch (kind) {
  case 0: return;
  case 1: value ^= 1u << bit; break;
  case 2: value &= ~(1u << bit); break;
  default: value |= 1u << bit; break;
  }
  cpu.Store(target, size, value);
}

} // namespace

void BitDynamic(M68K& cpu, uint16_t opcode) { BitOperation(cpu, opcode, cpu.d[UpperReg(opcode)]); }

void BitStatic(M68K& cpu, uint16_t opcode) {
  // Fetched ahead of BitOperation, whose effective address may have extension words of its own
  // after this one.
  uint32_t bit = cpu.Fetch() & 0xFF;
  cpu.cycleCount += 4;
  BitOperation(cpu, opcode, bit);
}

// Moves a register to or from every other byte, for 8-bit peripherals on
// a 16-bit bus.
void Movep(M68K& cpu, uint16_t opcode) {
  unsigned mode = (opcode >> 6) & 7; // 4, 5: to register; 6, 7: to memory
  unsigned count = (mode & 1) ? 4 : 2;
  uint32_t address = cpu.a[EaReg(opcode)] + SignExtend16(cpu.Fetch());
  uint32_t& reg = cpu.d[UpperReg(opcode)];
  if (mode < 6) {
    uint32_t value = 0;
    // The most significant byte sits at the lowest address. For a long 0x11223344 at address A,
    // 0x11 is at A, 0x22 at A+2, 0x33 at A+4 and 0x44 at A+6.
    for (unsigned i = 0; i < count; ++i)
      value = value << 8 | cpu.Read(address + 2 * i, 0);
    // The word form replaces only the low half of the register.
    reg = count == 4 ? value : (reg & 0xFFFF0000) | value;
  } else {
    for (unsigned i = 0; i < count; ++i)
      cpu.Write(address + 2 * i, 0, reg >> (8 * (count - 1 - i)));
  }
  cpu.cycleCount += count == 4 ? 24 : 16;
}

namespace {

// Lines 1, 2, 3 hold byte, long and word moves.
constexpr unsigned kMoveSize[4] = {0, 0, 2, 1};

} // namespace

void Move(M68K& cpu, uint16_t opcode) {
  unsigned size = kMoveSize[opcode >> 12];
  uint32_t value = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size), size);
  // The destination's mode and register fields are swapped compared with the source's. It is
  // located after the source is loaded, so extension words are read in order and MOVE.W
  // (A0)+,(A0)+ writes to the word after the one it read.
  M68K::Operand target = cpu.LocateTimed((opcode >> 6) & 7, UpperReg(opcode), size);
  cpu.Store(target, size, value);
  cpu.Logic(value, size);
  cpu.cycleCount += 4;
}

void Movea(M68K& cpu, uint16_t opcode) {
  unsigned size = kMoveSize[opcode >> 12];
  uint32_t value = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size), size);
  // Written after any (An)+ step, so MOVEA.L (A0)+,A0 ends with the loaded value. A word fills the
  // whole register: 0x8000 becomes 0xFFFF8000.
  cpu.a[UpperReg(opcode)] = size == 1 ? SignExtend16(value) : value;
  cpu.cycleCount += 4;
}

void Moveq(M68K& cpu, uint16_t opcode) {
  // The data is the opcode's own low byte, so 0x70FF sets D0 to 0xFFFFFFFF.
  uint32_t value = SignExtend8(opcode);
  cpu.d[UpperReg(opcode)] = value;
  cpu.Logic(value, 2);
  cpu.cycleCount += 4;
}

} // namespace vantor::sound::m68k
