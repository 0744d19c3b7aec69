/*
 * Copies values between registers and memory, or rearranges them within registers. The memory
 * handlers form an address from the opcode's fields and hand it to Load or Store with the access
 * size; immediates and displacements count in units of that size. Forms without room for a second
 * register use R0 as the implied operand. The PC-relative handlers take their base from the
 * ExecStep, not from cpu.pc.
 */
#pragma once
// Data transfer: register and memory moves, PC-relative loads, MOVA, MOVT,
// SWAP and XTRCT.

#include "machine/sh2_exec.h"

namespace vantor::machine {

inline void MovRegister(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] = cpu.r[FieldM(op)]; }

template <int Size>
inline void LoadAtRm(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[FieldN(op)] = Load<Size>(cpu, cpu.r[FieldM(op)]);
}

template <int Size>
inline void LoadIndexed(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[FieldN(op)] = Load<Size>(cpu, cpu.r[0] + cpu.r[FieldM(op)]);
}

// The byte and word forms with a displacement hold their register in bits 4-7.
inline void LoadByteDisp(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[0] = Load<1>(cpu, cpu.r[FieldM(op)] + Disp4(op));
}

inline void LoadWordDisp(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[0] = Load<2>(cpu, cpu.r[FieldM(op)] + Disp4(op) * 2);
}

inline void LoadLongDisp(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[FieldN(op)] = Load<4>(cpu, cpu.r[FieldM(op)] + Disp4(op) * 4);
}

template <int Size>
inline void LoadGbr(SH2& cpu, uint32_t op, ExecStep&) {
  // The offset scales with Size: an immediate of 0x10 reaches gbr + 0x10 for bytes and gbr + 0x40
  // for longs.
  cpu.r[0] = Load<Size>(cpu, cpu.gbr + Imm8(op) * Size);
}

// With n = m the stored value is the register before the decrement.
template <int Size>
inline void StorePreDec(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op);
  const uint32_t value = cpu.r[FieldM(op)];
  // With n = m, Size = 4 and the register at 0x06001000, the value 0x06001000 goes to 0x06000FFC.
  Store<Size>(cpu, cpu.r[n] - Size, value);
  cpu.r[n] -= Size;
}

// With n = m the register ends up holding the loaded value, not incremented.
template <int Size>
inline void LoadPostInc(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op), m = FieldM(op);
  const uint32_t value = Load<Size>(cpu, cpu.r[m]);
  if (n != m)
    cpu.r[m] += Size;
  cpu.r[n] = value;
}

template <int Size>
inline void StoreAtRn(SH2& cpu, uint32_t op, ExecStep&) {
  Store<Size>(cpu, cpu.r[FieldN(op)], cpu.r[FieldM(op)]);
}

template <int Size>
inline void StoreIndexed(SH2& cpu, uint32_t op, ExecStep&) {
  Store<Size>(cpu, cpu.r[0] + cpu.r[FieldN(op)], cpu.r[FieldM(op)]);
}

inline void StoreByteDisp(SH2& cpu, uint32_t op, ExecStep&) {
  // R0 is the data and FieldM the base, whereas StoreLongDisp has its base in FieldN and its data
  // in FieldM.
  Store<1>(cpu, cpu.r[FieldM(op)] + Disp4(op), cpu.r[0]);
}

inline void StoreWordDisp(SH2& cpu, uint32_t op, ExecStep&) {
  Store<2>(cpu, cpu.r[FieldM(op)] + Disp4(op) * 2, cpu.r[0]);
}

inline void StoreLongDisp(SH2& cpu, uint32_t op, ExecStep&) {
  Store<4>(cpu, cpu.r[FieldN(op)] + Disp4(op) * 4, cpu.r[FieldM(op)]);
}

template <int Size>
inline void StoreGbr(SH2& cpu, uint32_t op, ExecStep&) {
  Store<Size>(cpu, cpu.gbr + Imm8(op) * Size, cpu.r[0]);
}

inline void MovImmediate(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] = SImm8(op); }

// PC-relative operands count from the branch target + 2 inside a delay slot.
inline void LoadWordPc(SH2& cpu, uint32_t op, ExecStep& step) {
  cpu.r[FieldN(op)] = Load<2>(cpu, step.pcBase + Imm8(op) * 2);
}

inline void LoadLongPc(SH2& cpu, uint32_t op, ExecStep& step) {
  // The base is rounded down to a multiple of 4 before the offset is added: pcBase 0x06001006 with
  // immediate 2 gives 0x0600100C. The word form needs no rounding.
  cpu.r[FieldN(op)] = Load<4>(cpu, (step.pcBase & ~3u) + Imm8(op) * 4);
}

inline void Mova(SH2& cpu, uint32_t op, ExecStep& step) {
  // The same address as in LoadLongPc, but kept in R0 without reading memory.
  cpu.r[0] = (step.pcBase & ~3u) + Imm8(op) * 4;
}

inline void Movt(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] = cpu.sr & kSrT; }

inline void SwapBytes(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t v = cpu.r[FieldM(op)];
  // 0x11223344 becomes 0x11224433; the upper half stays in place.
  cpu.r[FieldN(op)] = (v & 0xFFFF0000) | (v & 0xFF) << 8 | (v >> 8 & 0xFF);
}

inline void SwapWords(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t v = cpu.r[FieldM(op)];
  // 0x11223344 becomes 0x33441122.
  cpu.r[FieldN(op)] = v << 16 | v >> 16;
}

inline void Xtrct(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op);
  // Takes the middle 32 bits of the pair Rm:Rn. Rm = 0x11223344 and Rn = 0x55667788 give
  // 0x33445566; with n = m the result equals SwapWords.
  cpu.r[n] = cpu.r[FieldM(op)] << 16 | cpu.r[n] >> 16;
}


} // namespace vantor::machine
