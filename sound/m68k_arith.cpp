/*
 * Carries out the 68000's arithmetic, logic, compare, multiply, divide, decimal and exchange
 * instructions on the CPU record. A typical handler decodes its fields from the opcode, loads the
 * source, computes through the flag-setting helpers of M68K and stores the result, adding cycles
 * along the way. Forms that differ only in the operation share a handler, which picks it from the
 * opcode's top four bits. Operands must be located in instruction order, because locating one can
 * fetch extension words and move an address register.
 */
#include "sound/m68k_ops.h"

#include <bit>

namespace vantor::sound::m68k {

namespace {

// <ea>,Dn: a long operation costs 2 more, and 2 more again when the source
// is a register or an immediate (no memory access to overlap with).
void AddToRegisterCycles(M68K& cpu, uint16_t opcode, unsigned size) {
  // Covers the operation alone; the operand's own cycles come from LocateTimed, which the callers
  // run separately.
  if (size != 2) {
    cpu.cycleCount += 4;
    return;
  }
  unsigned index = M68K::EaIndex(EaMode(opcode), EaReg(opcode));
  cpu.cycleCount += (index <= 1 || index == 11) ? 8 : 6;
}

bool IsAdd(uint16_t opcode) { return (opcode >> 12) == 13; }
bool IsAnd(uint16_t opcode) { return (opcode >> 12) == 12; }

} // namespace

void Quick(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  // The three-bit field cannot hold 8, so 0 stands for it: the data runs from 1 to 8.
  uint32_t data = UpperReg(opcode) ? UpperReg(opcode) : 8;
  bool subtract = opcode & 0x0100;
  if (EaMode(opcode) == 1) { // an address register takes the whole sum, flags untouched
    uint32_t& reg = cpu.a[EaReg(opcode)];
    reg = subtract ? reg - data : reg + data;
    cpu.cycleCount += 8;
    return;
  }
  if (EaMode(opcode) == 0)
    cpu.cycleCount += size == 2 ? 8 : 4;
  else
    cpu.cycleCount += size == 2 ? 12 : 8;
  // Located once and used for both load and store; a second call would step (An)+ or -(An) again
  // and refetch any displacement.
  M68K::Operand target = cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size);
  uint32_t value = cpu.Load(target, size);
  uint32_t r = subtract ? cpu.Sub(value, data, size, false, false, true)
                        : cpu.Add(value, data, size, false, false);
  cpu.Store(target, size, r);
}

namespace {

// The two-operand forms between a data register and an effective address:
// <ea>,Dn writes the register, Dn,<ea> writes the memory operand. operate
// takes (destination, source), sets the flags and returns the result.
using Operate = uint32_t (*)(M68K& cpu, uint16_t opcode, uint32_t dst, uint32_t src, unsigned size);

void ToRegister(M68K& cpu, uint16_t opcode, Operate operate) {
  unsigned size = SizeField(opcode);
  AddToRegisterCycles(cpu, opcode, size);
  uint32_t source = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size), size);
  uint32_t r = operate(cpu, opcode, cpu.d[UpperReg(opcode)], source, size);
  // Store merges at the operand size: a byte result 0x9A into 0x12345678 leaves 0x1234569A.
  cpu.Store({M68K::kDataRegister, UpperReg(opcode)}, size, r);
}

void ToMemory(M68K& cpu, uint16_t opcode, Operate operate) {
  unsigned size = SizeField(opcode);
  cpu.cycleCount += size == 2 ? 12 : 8;
  M68K::Operand target = cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size);
  uint32_t value = cpu.Load(target, size);
  // operate runs before the store and sets flags from the full operands, so the memory write
  // itself has no effect on them.
  cpu.Store(target, size, operate(cpu, opcode, value, cpu.d[UpperReg(opcode)], size));
}

uint32_t OrAnd(M68K& cpu, uint16_t opcode, uint32_t dst, uint32_t src, unsigned size) {
  uint32_t r = IsAnd(opcode) ? dst & src : dst | src;
  cpu.Logic(r, size);
  return r;
}

uint32_t AddSub(M68K& cpu, uint16_t opcode, uint32_t dst, uint32_t src, unsigned size) {
  return IsAdd(opcode) ? cpu.Add(dst, src, size, false, false)
                       : cpu.Sub(dst, src, size, false, false, true);
}

} // namespace

void LogicToRegister(M68K& cpu, uint16_t opcode) { ToRegister(cpu, opcode, OrAnd); }

void LogicToMemory(M68K& cpu, uint16_t opcode) { ToMemory(cpu, opcode, OrAnd); }

namespace {

// Division by zero traps with C clear and leaves the register alone.
bool DivideByZero(M68K& cpu, uint32_t divisor) {
  // Callers return at once on true, so the normal division time is not added.
  if (divisor != 0)
    return false;
  cpu.c = 0;
  // The operand's extension words are already fetched, so pc is past the whole instruction and the
  // handler returns to the next one.
  cpu.Exception(5, cpu.pc, -1);
  cpu.cycleCount += 42;
  return true;
}

// A quotient that does not fit 16 bits sets V and leaves the register
// unchanged, as the 68000 does.
void DivisionOverflow(M68K& cpu) {
  // N and Z keep their earlier values.
  cpu.v = 1;
  cpu.c = 0;
}

void DivisionResult(M68K& cpu, uint32_t& reg, uint32_t quotient, uint32_t remainder) {
  // Remainder goes in the high word, quotient in the low word. DIVU of 0x00010003 by 2 gives
  // quotient 0x8001 and remainder 1, so the register becomes 0x00018001 with N set.
  reg = (remainder & 0xFFFF) << 16 | (quotient & 0xFFFF);
  cpu.n = (quotient & 0x8000) != 0;
  cpu.z = (quotient & 0xFFFF) == 0;
  cpu.v = cpu.c = 0;
}

} // namespace

void Divu(M68K& cpu, uint16_t opcode) {
  uint32_t divisor = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1);
  if (DivideByZero(cpu, divisor))
    return;
  cpu.cycleCount += 140;
  uint32_t& reg = cpu.d[UpperReg(opcode)];
  uint32_t quotient = reg / divisor;
  // The dividend is the full 32 bits, so a small divisor can overflow: 0x00020000 / 2 is 0x10000,
  // one too many.
  if (quotient > 0xFFFF) {
    DivisionOverflow(cpu);
    return;
  }
  DivisionResult(cpu, reg, quotient, reg % divisor);
}

void Divs(M68K& cpu, uint16_t opcode) {
  uint32_t divisor = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1);
  if (DivideByZero(cpu, divisor))
    return;
  cpu.cycleCount += 158;
  uint32_t& reg = cpu.d[UpperReg(opcode)];
  // In 64 bits, so 0x80000000 / -1 is an ordinary overflow and not a host trap.
  int64_t dividend = static_cast<int32_t>(reg);
  // Only the low word is the divisor, and it is signed: 0xFFFF divides by -1.
  int64_t by = static_cast<int16_t>(divisor);
  int64_t quotient = dividend / by;
  if (quotient < -32768 || quotient > 32767) {
    DivisionOverflow(cpu);
    return;
  }
  // C++ division truncates toward zero and the remainder takes the dividend's sign, so -7 / 2
  // gives -3 and -1, stored as 0xFFFFFFFD.
  DivisionResult(cpu, reg, static_cast<uint32_t>(quotient), static_cast<uint32_t>(dividend % by));
}

// Multiplication time grows with the source's bits: 2 cycles per set bit
// (MULU) or per change between neighbouring bits (MULS).
void Mulu(M68K& cpu, uint16_t opcode) {
  uint32_t source = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1);
  uint32_t& reg = cpu.d[UpperReg(opcode)];
  // Only the register's low word is multiplied, but the product replaces all 32 bits. The largest,
  // 0xFFFF * 0xFFFF = 0xFFFE0001, still fits, so Logic can clear V and C.
  reg = (reg & 0xFFFF) * source;
  cpu.Logic(reg, 2);
  cpu.cycleCount += 38 + 2 * std::popcount(source);
}

void Muls(M68K& cpu, uint16_t opcode) {
  uint32_t source = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1);
  uint32_t& reg = cpu.d[UpperReg(opcode)];
  // Both factors are cut to signed words first. The extreme case, -32768 * -32768 = 0x40000000,
  // fits in int32_t.
  int32_t product = int32_t{static_cast<int16_t>(reg)} * static_cast<int16_t>(source);
  reg = static_cast<uint32_t>(product);
  cpu.Logic(reg, 2);
  // The shift brings in a 0 below bit 0, so that edge counts as well: source 0xFFFF has one change
  // and costs 40, while 0x5555 has 16 and costs 70.
  cpu.cycleCount += 38 + 2 * std::popcount(((source << 1) ^ source) & 0xFFFF);
}

void Decimal(M68K& cpu, uint16_t opcode) {
  bool memory = opcode & 0x0008;
  // The memory form is -(Ay),-(Ax), source first. If both name the same register it steps down
  // twice, and the destination is the byte below the source.
  M68K::Operand source = cpu.Locate(memory ? 4 : 0, EaReg(opcode), 0);
  uint8_t value = static_cast<uint8_t>(cpu.Load(source, 0));
  M68K::Operand target = cpu.Locate(memory ? 4 : 0, UpperReg(opcode), 0);
  uint8_t old = static_cast<uint8_t>(cpu.Load(target, 0));
  uint8_t r = IsAnd(opcode) ? cpu.DecimalAdd(old, value) : cpu.DecimalSubtract(old, value);
  cpu.Store(target, 0, r);
  cpu.cycleCount += memory ? 18 : 6;
}

void Exg(M68K& cpu, uint16_t opcode) {
  unsigned mode = (opcode >> 3) & 0x1F; // 8 data, 9 address, 17 data and address
  // With mode 17 the first register is a data register and the second an address register, so each
  // test singles out the one mode that differs.
  uint32_t& first = mode == 9 ? cpu.a[UpperReg(opcode)] : cpu.d[UpperReg(opcode)];
  uint32_t& second = mode == 8 ? cpu.d[EaReg(opcode)] : cpu.a[EaReg(opcode)];
  // Whole 32-bit registers are swapped and no flag changes.
  uint32_t held = first;
  first = second;
  second = held;
  cpu.cycleCount += 6;
}

void ArithToRegister(M68K& cpu, uint16_t opcode) { ToRegister(cpu, opcode, AddSub); }

void ArithToMemory(M68K& cpu, uint16_t opcode) { ToMemory(cpu, opcode, AddSub); }

void ArithAddress(M68K& cpu, uint16_t opcode) {
  unsigned size = (opcode & 0x0100) ? 2 : 1;
  if (size == 1)
    cpu.cycleCount += 8;
  else
    AddToRegisterCycles(cpu, opcode, 2);
  // The source is loaded before the destination register is read, so ADDA.L (A0)+,A0 adds to the
  // already incremented A0.
  uint32_t source = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size), size);
  if (size == 1)
    source = SignExtend16(source);
  uint32_t& reg = cpu.a[UpperReg(opcode)];
  // A word source was widened above, so the sum always covers 32 bits; flags stay as they were.
  reg = IsAdd(opcode) ? reg + source : reg - source;
}

void Extended(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  bool memory = opcode & 0x0008;
  M68K::Operand source = cpu.Locate(memory ? 4 : 0, EaReg(opcode), size);
  uint32_t value = cpu.Load(source, size);
  M68K::Operand target = cpu.Locate(memory ? 4 : 0, UpperReg(opcode), size);
  uint32_t old = cpu.Load(target, size);
  // X comes in as carry or borrow, and Z can only be cleared. A multi-word chain, run from the low
  // end up, therefore ends with Z set only if it was set beforehand and every part was zero.
  uint32_t r = IsAdd(opcode) ? cpu.Add(old, value, size, true, true)
                             : cpu.Sub(old, value, size, true, true, true);
  cpu.Store(target, size, r);
  if (memory)
    cpu.cycleCount += size == 2 ? 30 : 18;
  else
    cpu.cycleCount += size == 2 ? 8 : 4;
}

void Cmp(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  cpu.cycleCount += size == 2 ? 6 : 4;
  uint32_t source = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size), size);
  // Only the flags matter: the difference is dropped, and X is kept because setX is false.
  cpu.Sub(cpu.d[UpperReg(opcode)], source, size, false, false, false);
}

void Cmpa(M68K& cpu, uint16_t opcode) {
  unsigned size = (opcode & 0x0100) ? 2 : 1;
  cpu.cycleCount += 6;
  uint32_t source = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size), size);
  if (size == 1)
    source = SignExtend16(source);
  // Compares all 32 bits even for a word source, so 0x8000 is compared as 0xFFFF8000.
  cpu.Sub(cpu.a[UpperReg(opcode)], source, 2, false, false, false);
}

void Cmpm(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  // Both operands use (An)+, source first. With the same register twice, the source is the element
  // at the old address and the target the one after it.
  uint32_t source = cpu.Load(cpu.Locate(3, EaReg(opcode), size), size);
  uint32_t target = cpu.Load(cpu.Locate(3, UpperReg(opcode), size), size);
  cpu.Sub(target, source, size, false, false, false);
  cpu.cycleCount += size == 2 ? 20 : 12;
}

void Eor(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  if (EaMode(opcode) == 0)
    cpu.cycleCount += size == 2 ? 8 : 4;
  else
    cpu.cycleCount += size == 2 ? 12 : 8;
  M68K::Operand target = cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size);
  // The data register is always the source here; the result goes to the effective address, which
  // may itself be a data register.
  uint32_t r = cpu.Load(target, size) ^ cpu.d[UpperReg(opcode)];
  cpu.Logic(r, size);
  cpu.Store(target, size, r);
}

} // namespace vantor::sound::m68k
