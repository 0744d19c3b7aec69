#pragma once
// System control: the control and MAC registers, T, CLRMAC, NOP, SLEEP,
// TRAPA and RTE.

#include "machine/sh2_exec.h"

namespace vantor::machine {

inline void Nop(SH2&, uint32_t, ExecStep&) {}

// The processor stays on the SLEEP; Advance moves past it once an interrupt
// is pending.
inline void Sleep(SH2& cpu, uint32_t, ExecStep& step) {
  cpu.sleeping = 1;
  step.next = cpu.pc;
}

inline void Clrt(SH2& cpu, uint32_t, ExecStep&) { cpu.sr &= ~kSrT; }
inline void Sett(SH2& cpu, uint32_t, ExecStep&) { cpu.sr |= kSrT; }

inline void Clrmac(SH2& cpu, uint32_t, ExecStep&) {
  cpu.mach = 0;
  cpu.macl = 0;
}

// Every LDC, LDS, STC and STS form holds off interrupts until after the
// next instruction. The register operand of LDC and LDS sits in bits 8-11.
template <uint32_t SH2::*Reg>
inline void LoadControl(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.*Reg = cpu.r[FieldN(op)];
  cpu.interruptAcceptable = 0;
}

template <uint32_t SH2::*Reg>
inline void LoadControlPostInc(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rm = cpu.r[FieldN(op)];
  cpu.*Reg = cpu.Read32(rm);
  rm += 4;
  cpu.interruptAcceptable = 0;
}

template <uint32_t SH2::*Reg>
inline void StoreControl(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[FieldN(op)] = cpu.*Reg;
  cpu.interruptAcceptable = 0;
}

template <uint32_t SH2::*Reg>
inline void StoreControlPreDec(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  cpu.Write32(rn - 4, cpu.*Reg);
  rn -= 4;
  cpu.interruptAcceptable = 0;
}

inline void LoadSr(SH2& cpu, uint32_t op, ExecStep&) {
  WriteSr(cpu, cpu.r[FieldN(op)]);
  cpu.interruptAcceptable = 0;
}

inline void LoadSrPostInc(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rm = cpu.r[FieldN(op)];
  const uint32_t value = cpu.Read32(rm);
  rm += 4;
  WriteSr(cpu, value);
  cpu.interruptAcceptable = 0;
}

// The mask stays as it is: only interrupts raise it.
inline void Trapa(SH2& cpu, uint32_t op, ExecStep& step) {
  cpu.EnterException(static_cast<uint8_t>(Imm8(op)), cpu.pc + 2);
  step.entered = true;
}

inline void Rte(SH2& cpu, uint32_t, ExecStep&) {
  const uint32_t target = cpu.Read32(cpu.r[15]);
  cpu.r[15] += 4;
  const uint32_t sr = cpu.Read32(cpu.r[15]);
  cpu.r[15] += 4;
  WriteSr(cpu, sr);
  DelayedBranch(cpu, target);
}


} // namespace vantor::machine
