/*
 * Gives the instruction handlers their access to registers, memory and the instruction stream.
 * Locate turns a mode and register into an Operand, fetching extension words and stepping address
 * registers as it goes; Load and Store then use that Operand as often as needed without repeating
 * those effects. Memory operands go through Read and Write, which cut addresses to the bus width
 * and split longs into two word accesses.
 */
#include "sound/m68k.h"

namespace vantor::sound {

// Addresses are 24 bits; word and long accesses ignore bit 0, so an odd
// address reads the word below it instead of faulting.
uint32_t M68K::Read(uint32_t address, unsigned size) {
  if (size == 0)
    return bus->Read8(address & 0xFFFFFF);
  uint32_t high = bus->Read16(address & 0xFFFFFE);
  if (size == 1)
    return high;
  // The second address is masked on its own, so a long at 0xFFFFFE takes its low word from address
  // 0.
  return high << 16 | bus->Read16((address + 2) & 0xFFFFFE);
}

void M68K::Write(uint32_t address, unsigned size, uint32_t value) {
  if (size == 0) {
    bus->Write8(address & 0xFFFFFF, static_cast<uint8_t>(value));
  } else if (size == 1) {
    bus->Write16(address & 0xFFFFFE, static_cast<uint16_t>(value));
  } else {
    // High word first, at the lower address, matching Read.
    bus->Write16(address & 0xFFFFFE, static_cast<uint16_t>(value >> 16));
    bus->Write16((address + 2) & 0xFFFFFE, static_cast<uint16_t>(value));
  }
}

uint16_t M68K::Fetch() {
  uint16_t word = bus->Read16(pc & 0xFFFFFE);
  pc += 2;
  return word;
}

uint32_t M68K::Fetch32() {
  // The two fetches are separate statements because C++ does not fix the evaluation order of the
  // operands of |; the high word must come first.
  uint32_t high = Fetch();
  return high << 16 | Fetch();
}

void M68K::Push16(uint16_t value) {
  // The stack grows down: a[7] points at the last value pushed, so a push moves it before writing
  // and a pop after reading.
  a[7] -= 2;
  Write(a[7], 1, value);
}

void M68K::Push32(uint32_t value) {
  a[7] -= 4;
  Write(a[7], 2, value);
}

uint16_t M68K::Pop16() {
  uint16_t value = static_cast<uint16_t>(Read(a[7], 1));
  a[7] += 2;
  return value;
}

uint32_t M68K::Pop32() {
  uint32_t value = Read(a[7], 2);
  a[7] += 4;
  return value;
}

namespace {

// d8(An,Xn) and d8(PC,Xn): the extension word names the index register and
// whether it counts whole or as its sign-extended low word.
uint32_t Indexed(M68K& cpu, uint32_t base) {
  uint16_t extension = cpu.Fetch();
  unsigned reg = (extension >> 12) & 7;
  uint32_t index = (extension & 0x8000) ? cpu.a[reg] : cpu.d[reg];
  // With D1 = 0x0001FFFE, the word form indexes by -2 and the long form by 0x1FFFE. The
  // extension's low byte is a signed displacement from -128 to 127.
  if (!(extension & 0x0800))
    index = static_cast<uint32_t>(static_cast<int16_t>(index));
  return base + index + static_cast<uint32_t>(static_cast<int8_t>(extension));
}

} // namespace

// Has side effects, so call it once per operand and in instruction order.
M68K::Operand M68K::Locate(unsigned mode, unsigned reg, unsigned size) {
  // A byte push or pop through A7 still moves it by a word, keeping the
  // stack aligned.
  uint32_t step = (size == 0 && reg == 7) ? 2 : kBytes[size];
  switch (mode) {
  case 0:
    return {kDataRegister, reg};
  case 1:
    return {kAddressRegister, reg};
  case 2:
    return {kMemory, a[reg]};
  case 3: {
    uint32_t address = a[reg];
    a[reg] += step;
    return {kMemory, address};
  }
  case 4:
    a[reg] -= step;
    return {kMemory, a[reg]};
  case 5: {
    uint32_t base = a[reg];
    return {kMemory, base + static_cast<uint32_t>(static_cast<int16_t>(Fetch()))};
  }
  case 6:
    return {kMemory, Indexed(*this, a[reg])};
  default:
    break;
  }
  switch (reg) {
  // Sign extension makes the short form reach both ends of memory: 0x8000 becomes 0xFFFF8000,
  // which the bus sees as 0xFF8000.
  case 0:
    return {kMemory, static_cast<uint32_t>(static_cast<int16_t>(Fetch()))};
  case 1:
    return {kMemory, Fetch32()};
  case 2: {
    // The base is the address of the extension word itself, so pc is read before Fetch moves it. A
    // word at 0x1002 holding 4 leads to 0x1006.
    uint32_t base = pc;
    return {kMemory, base + static_cast<uint32_t>(static_cast<int16_t>(Fetch()))};
  }
  case 3:
    // pc is passed by value before Indexed fetches, giving the same base rule.
    return {kMemory, Indexed(*this, pc)};
  default:
    if (size == 2)
      return {kImmediate, Fetch32()};
    return {kImmediate, Fetch() & kMask[size]};
  }
}

M68K::Operand M68K::LocateTimed(unsigned mode, unsigned reg, unsigned size) {
  // Needs the mode and register as encoded; handlers with fixed timings call Locate directly.
  cycleCount += kOperandCycles[size == 2][EaIndex(mode, reg)];
  return Locate(mode, reg, size);
}

uint32_t M68K::Load(Operand operand, unsigned size) {
  switch (operand.kind) {
  case kDataRegister:
    return d[operand.value] & kMask[size];
  case kAddressRegister:
    return a[operand.value] & kMask[size];
  case kMemory:
    return Read(operand.value, size);
  default:
    // An immediate was already cut to size by Locate.
    return operand.value;
  }
}

void M68K::Store(Operand operand, unsigned size, uint32_t value) {
  switch (operand.kind) {
  case kDataRegister:
    // Bits above the operand size survive in a data register, whereas an address register below is
    // replaced whole whatever the size.
    d[operand.value] = (d[operand.value] & ~kMask[size]) | (value & kMask[size]);
    break;
  case kAddressRegister:
    a[operand.value] = value;
    break;
  case kMemory:
    Write(operand.value, size, value);
    break;
  default:
    break;
  }
}

// The flags hold 0 or 1, so n == v is the signed "greater or equal" test. Comparing byte -128 with
// 1 gives 0x7F with N 0 and V 1; they differ, so case 13, "less than", is true.
bool M68K::Condition(unsigned cc) const {
  switch (cc & 15) {
  case 0: return true;
  case 1: return false;
  case 2: return !c && !z;
  case 3: return c || z;
  case 4: return !c;
  case 5: return c;
  case 6: return !z;
  case 7: return z;
  case 8: return !v;
  case 9: return v;
  case 10: return !n;
  case 11: return n;
  case 12: return n == v;
  case 13: return n != v;
  case 14: return !z && n == v;
  default: return z || n != v;
  }
}

} // namespace vantor::sound
