// System control: the control and MAC registers, T, CLRMAC, NOP, SLEEP,
// TRAPA and RTE.

#include "machine/sh2_exec.h"

namespace vantor::machine {

void Nop(SH2&, uint32_t, ExecStep&) {}

// The processor stays on the SLEEP; Advance moves past it once an interrupt
// is pending.
void Sleep(SH2& cpu, uint32_t, ExecStep& step) {
  cpu.sleeping = 1;
  step.next = cpu.pc;
}

void Clrt(SH2& cpu, uint32_t, ExecStep&) { cpu.sr &= ~kSrT; }
void Sett(SH2& cpu, uint32_t, ExecStep&) { cpu.sr |= kSrT; }

void Clrmac(SH2& cpu, uint32_t, ExecStep&) {
  cpu.mach = 0;
  cpu.macl = 0;
}

// The register operand of LDC and LDS sits in bits 8-11.
template <uint32_t SH2::*Reg>
void LoadControl(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.*Reg = cpu.r[FieldN(op)];
  // The same hold-off follows in every control register transfer below, so that an instruction
  // pair such as a register load and its first use is not split by an interrupt.
  cpu.interruptAcceptable = 0;
}

template <uint32_t SH2::*Reg>
void LoadControlPostInc(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rm = cpu.r[FieldN(op)];
  cpu.*Reg = cpu.Read32(rm);
  rm += 4;
  cpu.interruptAcceptable = 0;
}

template <uint32_t SH2::*Reg>
void StoreControl(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[FieldN(op)] = cpu.*Reg;
  cpu.interruptAcceptable = 0;
}

template <uint32_t SH2::*Reg>
void StoreControlPreDec(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  // The register drops only after the write, so the address is computed as rn - 4 here: rn =
  // 0x06001000 stores at 0x06000FFC.
  cpu.Write32(rn - 4, cpu.*Reg);
  rn -= 4;
  cpu.interruptAcceptable = 0;
}

// SR goes through WriteSr instead of the plain assignment LoadControl makes, which is why no SR
// load is instantiated below.
void LoadSr(SH2& cpu, uint32_t op, ExecStep&) {
  WriteSr(cpu, cpu.r[FieldN(op)]);
  cpu.interruptAcceptable = 0;
}

void LoadSrPostInc(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rm = cpu.r[FieldN(op)];
  const uint32_t value = cpu.Read32(rm);
  rm += 4;
  WriteSr(cpu, value);
  cpu.interruptAcceptable = 0;
}

// The mask stays as it is: only interrupts raise it.
void Trapa(SH2& cpu, uint32_t op, ExecStep& step) {
  // The saved address is that of the instruction after TRAPA, so RTE does not run the trap again.
  cpu.EnterException(static_cast<uint8_t>(Imm8(op)), cpu.pc + 2);
  step.entered = true;
}

void Rte(SH2& cpu, uint32_t, ExecStep&) {
  // Pops in the reverse of the push order in EnterException and TakeInterrupt: PC lies at r15 and
  // SR above it. With r15 = 0x06001FF8, SR comes from 0x06001FFC and r15 ends at 0x06002000.
  const uint32_t target = cpu.Read32(cpu.r[15]);
  cpu.r[15] += 4;
  const uint32_t sr = cpu.Read32(cpu.r[15]);
  cpu.r[15] += 4;
  WriteSr(cpu, sr);
  DelayedBranch(cpu, target);
}

// The template bodies live in this source file, so other source files can link only to the forms
// instantiated here. Using a further register needs its own line.
template OpHandler LoadControl<&SH2::gbr>;
template OpHandler LoadControl<&SH2::vbr>;
template OpHandler LoadControl<&SH2::mach>;
template OpHandler LoadControl<&SH2::macl>;
template OpHandler LoadControl<&SH2::pr>;
template OpHandler LoadControlPostInc<&SH2::gbr>;
template OpHandler LoadControlPostInc<&SH2::vbr>;
template OpHandler LoadControlPostInc<&SH2::mach>;
template OpHandler LoadControlPostInc<&SH2::macl>;
template OpHandler LoadControlPostInc<&SH2::pr>;
template OpHandler StoreControl<&SH2::gbr>;
template OpHandler StoreControl<&SH2::sr>;
template OpHandler StoreControl<&SH2::vbr>;
template OpHandler StoreControl<&SH2::mach>;
template OpHandler StoreControl<&SH2::macl>;
template OpHandler StoreControl<&SH2::pr>;
template OpHandler StoreControlPreDec<&SH2::gbr>;
template OpHandler StoreControlPreDec<&SH2::sr>;
template OpHandler StoreControlPreDec<&SH2::vbr>;
template OpHandler StoreControlPreDec<&SH2::mach>;
template OpHandler StoreControlPreDec<&SH2::macl>;
template OpHandler StoreControlPreDec<&SH2::pr>;

} // namespace vantor::machine
