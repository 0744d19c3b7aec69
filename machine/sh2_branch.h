/*
 * Each handler forms a target from a displacement, a register or PR; untaken conditionals do
 * nothing, taken BF and BT set step.next directly, and the others go through DelayedBranch, with
 * Call also setting PR.
 */
#pragma once
// Branches: conditional, delayed, register-relative and subroutine calls.
// Displacements count from the branch + 4; delayed forms only record their
// target, and Execute moves there after the slot instruction.

#include "machine/sh2_exec.h"

namespace vantor::machine {

// The sum wraps in 32 bits, so negative displacements work: 0xFE is -2, which lands on the branch
// itself.
inline uint32_t ShortTarget(const SH2& cpu, uint32_t op) { return cpu.pc + 4 + SImm8(op) * 2; }
inline uint32_t LongTarget(const SH2& cpu, uint32_t op) { return cpu.pc + 4 + SImm12(op) * 2; }

inline void Call(SH2& cpu, uint32_t target) {
  // The return address skips the branch and its slot. It is set before the slot instruction runs,
  // which therefore sees the new PR.
  cpu.pr = cpu.pc + 4;
  DelayedBranch(cpu, target);
  if (g_callGraphOn)
    cpu.NoteCall(cpu.pc, target);
}


inline void Bf(SH2& cpu, uint32_t op, ExecStep& step) {
  if (!T(cpu))
    step.next = ShortTarget(cpu, op);
}

inline void Bfs(SH2& cpu, uint32_t op, ExecStep&) {
  if (!T(cpu))
    DelayedBranch(cpu, ShortTarget(cpu, op));
}

inline void Bt(SH2& cpu, uint32_t op, ExecStep& step) {
  if (T(cpu))
    step.next = ShortTarget(cpu, op);
}

inline void Bts(SH2& cpu, uint32_t op, ExecStep&) {
  if (T(cpu))
    DelayedBranch(cpu, ShortTarget(cpu, op));
}

inline void Bra(SH2& cpu, uint32_t op, ExecStep&) { DelayedBranch(cpu, LongTarget(cpu, op)); }

inline void Braf(SH2& cpu, uint32_t op, ExecStep&) {
  // The register holds a byte offset, so it is not doubled as displacements are.
  DelayedBranch(cpu, cpu.pc + 4 + cpu.r[FieldN(op)]);
}

inline void Bsr(SH2& cpu, uint32_t op, ExecStep&) { Call(cpu, LongTarget(cpu, op)); }

inline void Bsrf(SH2& cpu, uint32_t op, ExecStep&) { Call(cpu, cpu.pc + 4 + cpu.r[FieldN(op)]); }

inline void Jmp(SH2& cpu, uint32_t op, ExecStep&) { DelayedBranch(cpu, cpu.r[FieldN(op)]); }

inline void Jsr(SH2& cpu, uint32_t op, ExecStep&) { Call(cpu, cpu.r[FieldN(op)]); }

inline void Rts(SH2& cpu, uint32_t, ExecStep&) { DelayedBranch(cpu, cpu.pr); }

} // namespace vantor::machine
