/*
 * Carries out the logic and shift opcodes on the register file. Register forms take the
 * destination from FieldN and the source from FieldM, immediate forms work on R0, and the GBR byte
 * forms go through memory. TST, TAS, the rotates and the one-bit shifts report through T, while
 * the other handlers leave T alone. No handler here uses its ExecStep.
 */
#pragma once
// Logic and shifts: AND, OR, XOR, NOT, TST, TAS, rotates and shifts.

#include "machine/sh2_exec.h"

namespace vantor::machine {

// The byte forms read the byte at GBR + R0, combine it with the immediate
// and write it back.
template <typename Combine>
inline void ModifyGbrByte(SH2& cpu, uint32_t op, Combine combine) {
  const uint32_t address = cpu.gbr + cpu.r[0];
  // The address sees a read and then a write, even when the value does not change.
  cpu.Write8(address, static_cast<uint8_t>(combine(cpu.Read8(address), Imm8(op))));
}


inline void And(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] &= cpu.r[FieldM(op)]; }
inline void AndImmediate(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[0] &= Imm8(op); }
inline void AndByteGbr(SH2& cpu, uint32_t op, ExecStep&) {
  ModifyGbrByte(cpu, op, [](uint32_t v, uint32_t imm) { return v & imm; });
}

inline void Or(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] |= cpu.r[FieldM(op)]; }
inline void OrImmediate(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[0] |= Imm8(op); }
inline void OrByteGbr(SH2& cpu, uint32_t op, ExecStep&) {
  ModifyGbrByte(cpu, op, [](uint32_t v, uint32_t imm) { return v | imm; });
}

inline void Xor(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] ^= cpu.r[FieldM(op)]; }
inline void XorImmediate(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[0] ^= Imm8(op); }
inline void XorByteGbr(SH2& cpu, uint32_t op, ExecStep&) {
  ModifyGbrByte(cpu, op, [](uint32_t v, uint32_t imm) { return v ^ imm; });
}

inline void Not(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] = ~cpu.r[FieldM(op)]; }

inline void Tst(SH2& cpu, uint32_t op, ExecStep&) {
  SetT(cpu, (cpu.r[FieldN(op)] & cpu.r[FieldM(op)]) == 0);
}
inline void TstImmediate(SH2& cpu, uint32_t op, ExecStep&) { SetT(cpu, (cpu.r[0] & Imm8(op)) == 0); }
inline void TstByteGbr(SH2& cpu, uint32_t op, ExecStep&) {
  SetT(cpu, (cpu.Read8(cpu.gbr + cpu.r[0]) & Imm8(op)) == 0);
}

inline void Tas(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t address = cpu.r[FieldN(op)];
  const uint8_t v = cpu.Read8(address);
  // T reflects the byte before bit 7 is set: 0x00 gives T = 1 and leaves 0x80, and a second TAS on
  // it gives T = 0.
  SetT(cpu, v == 0);
  cpu.Write8(address, static_cast<uint8_t>(v | 0x80));
}

inline void Rotcl(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  // The old T has to be saved before SetT replaces it, as it becomes the new bit 0. With rn =
  // 0x80000001 and T = 0, T becomes 1 and rn 0x00000002.
  const uint32_t t = cpu.sr & kSrT;
  SetT(cpu, rn >> 31);
  rn = rn << 1 | t;
}

inline void Rotcr(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  const uint32_t t = cpu.sr & kSrT;
  SetT(cpu, rn & 1);
  // The old T enters at bit 31: rn = 2 with T = 1 gives 0x80000001 and T = 0.
  rn = t << 31 | rn >> 1;
}

inline void Rotl(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  SetT(cpu, rn >> 31);
  rn = rn << 1 | rn >> 31;
}

inline void Rotr(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  SetT(cpu, rn & 1);
  rn = rn >> 1 | rn << 31;
}

inline void Shal(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  SetT(cpu, rn >> 31);
  rn <<= 1;
}

inline void Shar(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  SetT(cpu, rn & 1);
  // The signed shift copies bit 31 downwards: 0x80000003 becomes 0xC0000001 with T = 1, where Shlr
  // would give 0x40000001.
  rn = static_cast<uint32_t>(static_cast<int32_t>(rn) >> 1);
}

inline void Shlr(SH2& cpu, uint32_t op, ExecStep&) {
  uint32_t& rn = cpu.r[FieldN(op)];
  SetT(cpu, rn & 1);
  rn >>= 1;
}

template <int Shift>
inline void ShiftLeft(SH2& cpu, uint32_t op, ExecStep&) {
  // T keeps its value, unlike in the one-bit shifts. Shift has to stay below 32, or the C++ shift
  // is undefined.
  cpu.r[FieldN(op)] <<= Shift;
}

template <int Shift>
inline void ShiftRight(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[FieldN(op)] >>= Shift;
}


} // namespace vantor::machine
