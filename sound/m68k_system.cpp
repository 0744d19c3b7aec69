/*
 * Executes the 68000's single-operand, MOVEM, stack, status-register, trap and control-flow
 * instructions. The handlers cut their fields out of the opcode, change registers, flags and
 * memory through the CPU object and add their cost to cycleCount. Those that read, change and
 * write back locate the operand once for both accesses, so a postincrement or extension word takes
 * effect a single time. Fetching extension words moves pc, so the point where a handler reads pc
 * decides whether it gets a branch base or a return address.
 */
#include "sound/m68k_ops.h"

namespace vantor::sound::m68k {

namespace {

// Read-modify-write cost of the single-operand family: register or memory,
// long costing more.
void AddUnaryCycles(M68K& cpu, uint16_t opcode, unsigned size) {
  if (EaMode(opcode) == 0)
    cpu.cycleCount += size == 2 ? 6 : 4;
  else
    cpu.cycleCount += size == 2 ? 12 : 8;
}

uint32_t& Register(M68K& cpu, unsigned index) { // 0-7 D0-D7, 8-15 A0-A7
  return index < 8 ? cpu.d[index] : cpu.a[index - 8];
}

} // namespace

// Size code 3 does not arrive here: DecodeLine4 gives those encodings to the status-register
// moves.
void Unary(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  AddUnaryCycles(cpu, opcode, size);
  M68K::Operand target = cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size);
  unsigned operation = UpperReg(opcode); // 0 NEGX, 1 CLR, 2 NEG, 3 NOT
  if (operation == 1) {
    cpu.Logic(0, size);
    cpu.Store(target, size, 0);
    return;
  }
  uint32_t value = cpu.Load(target, size);
  uint32_t r;
  if (operation == 0) {
    // Both negations subtract the operand from 0. NEGX also takes X in and can only clear Z, so
    // after a multi-word negation Z speaks for the whole number.
    r = cpu.Sub(0, value, size, true, true, true);
  } else if (operation == 2) {
    r = cpu.Sub(0, value, size, false, false, true);
  } else {
    r = ~value & M68K::kMask[size];
    cpu.Logic(r, size);
  }
  cpu.Store(target, size, r);
}

void MoveFromSr(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += EaMode(opcode) == 0 ? 6 : 8;
  cpu.Store(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1, cpu.SR());
}

void MoveFromCcr(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += EaMode(opcode) == 0 ? 6 : 8;
  cpu.Store(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1, cpu.SR() & 0xFF);
}

void MoveToCcr(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += 12;
  uint32_t value = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1);
  cpu.SetCCR(static_cast<uint8_t>(value));
}

void MoveToSr(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += 12;
  // Loaded before SetSR, which may switch stacks and so change the A7 the operand is addressed by.
  uint32_t value = cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1);
  cpu.SetSR(static_cast<uint16_t>(value));
}

void Nbcd(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += EaMode(opcode) == 0 ? 6 : 8;
  M68K::Operand target = cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 0);
  uint8_t value = static_cast<uint8_t>(cpu.Load(target, 0));
  cpu.Store(target, 0, cpu.DecimalSubtract(0, value));
}

void Swap(M68K& cpu, uint16_t opcode) {
  uint32_t& reg = cpu.d[EaReg(opcode)];
  reg = reg << 16 | reg >> 16;
  cpu.Logic(reg, 2);
  cpu.cycleCount += 4;
}

void Pea(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += M68K::kPea[M68K::EaIndex(EaMode(opcode), EaReg(opcode))];
  // Locate's value is the address itself, worked out before the push moves A7, so PEA (A7) stores
  // the old A7.
  cpu.Push32(cpu.Locate(EaMode(opcode), EaReg(opcode), 2).value);
}

void Ext(M68K& cpu, uint16_t opcode) {
  uint32_t& reg = cpu.d[EaReg(opcode)];
  // Bit 6 set extends word to long, 0x00008001 to 0xFFFF8001; clear extends byte to word and keeps
  // the upper half, 0x12345680 to 0x1234FF80.
  if (opcode & 0x0040) {
    reg = SignExtend16(reg);
    cpu.Logic(reg, 2);
  } else {
    reg = (reg & 0xFFFF0000) | (SignExtend8(reg) & 0xFFFF);
    cpu.Logic(reg, 1);
  }
  cpu.cycleCount += 4;
}

void MovemToMemory(M68K& cpu, uint16_t opcode) {
  unsigned size = (opcode & 0x0040) ? 2 : 1;
  unsigned mode = EaMode(opcode);
  unsigned reg = EaReg(opcode);
  // The register list precedes the address's own extension words, so it is fetched before Locate.
  uint16_t list = cpu.Fetch();
  unsigned moved = 0;
  if (mode == 4) {
    // -(An) takes the list reversed (bit 0 is A7) and stores the registers
    // from A7 down; An itself is stored with its value before the move.
    uint32_t address = cpu.a[reg];
    for (unsigned bit = 0; bit < 16; ++bit) {
      if (!(list & (1u << bit)))
        continue;
      address -= M68K::kBytes[size];
      // With A7 at 0x1000, long size and list 0x8002, bit 1 puts A6 at 0x0FFC and bit 15 puts D0
      // at 0x0FF8: the lowest register lands lowest, as MovemToRegisters reads them back.
      cpu.Write(address, size, Register(cpu, 15 - bit));
      ++moved;
    }
    cpu.a[reg] = address;
  } else {
    uint32_t address = cpu.Locate(mode, reg, size).value;
    for (unsigned bit = 0; bit < 16; ++bit) {
      if (!(list & (1u << bit)))
        continue;
      cpu.Write(address, size, Register(cpu, bit));
      address += M68K::kBytes[size];
      ++moved;
    }
  }
  cpu.cycleCount += M68K::kToMemory[M68K::EaIndex(mode, reg)] + moved * (size == 2 ? 8 : 4);
}

void MovemToRegisters(M68K& cpu, uint16_t opcode) {
  unsigned size = (opcode & 0x0040) ? 2 : 1;
  unsigned mode = EaMode(opcode);
  unsigned reg = EaReg(opcode);
  uint16_t list = cpu.Fetch();
  // Postincrement uses An directly, since it must step by the whole list and not by one operand.
  uint32_t address = mode == 3 ? cpu.a[reg] : cpu.Locate(mode, reg, size).value;
  unsigned moved = 0;
  for (unsigned bit = 0; bit < 16; ++bit) {
    if (!(list & (1u << bit)))
      continue;
    uint32_t value = cpu.Read(address, size);
    Register(cpu, bit) = size == 1 ? SignExtend16(value) : value; // words fill the whole register
    address += M68K::kBytes[size];
    ++moved;
  }
  // Done after the loop, so an An that is also in the list ends up with the final address, not the
  // loaded value.
  if (mode == 3)
    cpu.a[reg] = address;
  cpu.cycleCount += M68K::kToRegisters[M68K::EaIndex(mode, reg)] + moved * (size == 2 ? 8 : 4);
}

void Tst(M68K& cpu, uint16_t opcode) {
  unsigned size = SizeField(opcode);
  cpu.cycleCount += 4;
  cpu.Logic(cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), size), size), size);
}

void Tas(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += EaMode(opcode) == 0 ? 4 : 10;
  M68K::Operand target = cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 0);
  uint32_t value = cpu.Load(target, 0);
  // The flags describe the byte before bit 7 is set: 0x00 gives Z and is stored as 0x80.
  cpu.Logic(value, 0);
  cpu.Store(target, 0, value | 0x80);
}

void Chk(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += 10;
  auto bound = static_cast<int16_t>(cpu.Load(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 1), 1));
  auto value = static_cast<int16_t>(cpu.d[UpperReg(opcode)]);
  // Signed word comparison with both ends allowed: for a bound of 100, 0 and 100 pass, -1 and 101
  // trap.
  if (value >= 0 && value <= bound)
    return;
  cpu.n = value < 0;
  cpu.Exception(6, cpu.pc, -1);
  cpu.cycleCount += 30;
}

void Lea(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += M68K::kLea[M68K::EaIndex(EaMode(opcode), EaReg(opcode))];
  cpu.a[UpperReg(opcode)] = cpu.Locate(EaMode(opcode), EaReg(opcode), 2).value;
}

void Trap(M68K& cpu, uint16_t opcode) {
  cpu.Exception(32 + (opcode & 15), cpu.pc, -1);
  cpu.cycleCount += 34;
}

void Link(M68K& cpu, uint16_t opcode) {
  uint32_t displacement = SignExtend16(cpu.Fetch());
  // With A7 at 0x1000 and displacement -8, the old An goes to 0x0FFC, An becomes 0x0FFC and A7
  // 0x0FF4, leaving 8 bytes below the frame pointer. Unlk runs this backwards.
  cpu.Push32(cpu.a[EaReg(opcode)]);
  cpu.a[EaReg(opcode)] = cpu.a[7];
  cpu.a[7] += displacement;
  cpu.cycleCount += 16;
}

void Unlk(M68K& cpu, uint16_t opcode) {
  cpu.a[7] = cpu.a[EaReg(opcode)];
  cpu.a[EaReg(opcode)] = cpu.Pop32();
  cpu.cycleCount += 12;
}

// The user stack pointer is the inactive one in supervisor mode and A7
// itself in user mode.
void MoveToUsp(M68K& cpu, uint16_t opcode) {
  (cpu.s ? cpu.inactiveSp : cpu.a[7]) = cpu.a[EaReg(opcode)];
  cpu.cycleCount += 4;
}

void MoveFromUsp(M68K& cpu, uint16_t opcode) {
  cpu.a[EaReg(opcode)] = cpu.s ? cpu.inactiveSp : cpu.a[7];
  cpu.cycleCount += 4;
}

// Pulses the reset line for outside devices; the CPU itself carries on.
void ResetDevices(M68K& cpu, uint16_t) { cpu.cycleCount += 132; }

void Nop(M68K& cpu, uint16_t) { cpu.cycleCount += 4; }

void Stop(M68K& cpu, uint16_t) {
  cpu.SetSR(cpu.Fetch());
  cpu.stopped = 1;
  cpu.cycleCount += 4;
}

void Rte(M68K& cpu, uint16_t) {
  uint16_t sr = cpu.Pop16();
  uint32_t target = cpu.Pop32();
  cpu.SetSR(sr); // may switch stacks, so only after both pops
  cpu.pc = target;
  cpu.cycleCount += 20;
}

void Rts(M68K& cpu, uint16_t) {
  cpu.pc = cpu.Pop32();
  cpu.cycleCount += 16;
}

void Trapv(M68K& cpu, uint16_t) {
  if (!cpu.v) {
    cpu.cycleCount += 4;
    return;
  }
  cpu.Exception(7, cpu.pc, -1);
  cpu.cycleCount += 34;
}

void Rtr(M68K& cpu, uint16_t) {
  // Only the condition codes are restored, so unlike in Rte no stack switch can come between the
  // two pops.
  cpu.SetCCR(static_cast<uint8_t>(cpu.Pop16()));
  cpu.pc = cpu.Pop32();
  cpu.cycleCount += 20;
}

void Jsr(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += M68K::kJump[M68K::EaIndex(EaMode(opcode), EaReg(opcode))] + 8;
  // Located before the push, so that pc is past the extension words when saved and an A7-based
  // target uses the old A7.
  uint32_t target = cpu.Locate(EaMode(opcode), EaReg(opcode), 2).value;
  cpu.Push32(cpu.pc);
  cpu.pc = target;
}

void Jmp(M68K& cpu, uint16_t opcode) {
  cpu.cycleCount += M68K::kJump[M68K::EaIndex(EaMode(opcode), EaReg(opcode))];
  cpu.pc = cpu.Locate(EaMode(opcode), EaReg(opcode), 2).value;
}

void Scc(M68K& cpu, uint16_t opcode) {
  bool holds = cpu.Condition((opcode >> 8) & 15);
  if (EaMode(opcode) == 0)
    cpu.cycleCount += holds ? 6 : 4;
  else
    cpu.cycleCount += 8;
  cpu.Store(cpu.LocateTimed(EaMode(opcode), EaReg(opcode), 0), 0, holds ? 0xFF : 0);
}

void Dbcc(M68K& cpu, uint16_t opcode) {
  // The displacement counts from its own word, so the base is taken before Fetch moves pc.
  uint32_t base = cpu.pc;
  uint32_t displacement = SignExtend16(cpu.Fetch());
  if (cpu.Condition((opcode >> 8) & 15)) {
    cpu.cycleCount += 12;
    return;
  }
  uint32_t& reg = cpu.d[EaReg(opcode)];
  // Only the low word counts. A counter of 2 branches at 1 and at 0 and falls through on 0xFFFF,
  // so the loop body runs three times.
  uint32_t counter = (reg - 1) & 0xFFFF;
  reg = (reg & 0xFFFF0000) | counter;
  if (counter == 0xFFFF) {
    cpu.cycleCount += 14;
    return;
  }
  cpu.pc = base + displacement;
  cpu.cycleCount += 10;
}

void Branch(M68K& cpu, uint16_t opcode) {
  unsigned cc = (opcode >> 8) & 15;
  uint32_t base = cpu.pc;
  // The opcode's low byte is the displacement, and 0 means that a word follows. 0x60FE gives -2,
  // which from the base just after the opcode branches to itself.
  uint32_t displacement = SignExtend8(opcode);
  bool wide = displacement == 0;
  if (wide)
    displacement = SignExtend16(cpu.Fetch());
  if (cc == 1) { // BSR
    // The return address is past any displacement word, while the target still counts from base.
    cpu.Push32(cpu.pc);
    cpu.pc = base + displacement;
    cpu.cycleCount += 18;
    return;
  }
  if (cc == 0 || cpu.Condition(cc)) {
    cpu.pc = base + displacement;
    cpu.cycleCount += 10;
    return;
  }
  cpu.cycleCount += wide ? 12 : 8;
}

} // namespace vantor::sound::m68k
