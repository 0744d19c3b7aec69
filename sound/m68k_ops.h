#pragma once
// The 68000's instruction handlers, one per instruction family. The decode
// table (m68k_table.cpp) sends each valid opcode to one of them; a handler
// reads the opcode's fields itself and adds its cycles to the cycle count.

#include <cstdint>

#include "sound/m68k.h"

namespace vantor::sound::m68k {

using Handler = void (*)(M68K& cpu, uint16_t opcode);

inline unsigned SizeField(uint16_t opcode) { return (opcode >> 6) & 3; }
inline unsigned EaMode(uint16_t opcode) { return (opcode >> 3) & 7; }
inline unsigned EaReg(uint16_t opcode) { return opcode & 7; }
inline unsigned UpperReg(uint16_t opcode) { return (opcode >> 9) & 7; }
inline uint32_t SignExtend16(uint32_t value) {
  return static_cast<uint32_t>(static_cast<int16_t>(value));
}
inline uint32_t SignExtend8(uint32_t value) {
  return static_cast<uint32_t>(static_cast<int8_t>(value));
}

// m68k_move.cpp: line 0 (immediates, bit operations, MOVEP), MOVE, MOVEQ
void ImmediateToCcr(M68K& cpu, uint16_t opcode);
void ImmediateToSr(M68K& cpu, uint16_t opcode);
void Immediate(M68K& cpu, uint16_t opcode);
void BitDynamic(M68K& cpu, uint16_t opcode);
void BitStatic(M68K& cpu, uint16_t opcode);
void Movep(M68K& cpu, uint16_t opcode);
void Move(M68K& cpu, uint16_t opcode);
void Movea(M68K& cpu, uint16_t opcode);
void Moveq(M68K& cpu, uint16_t opcode);

// m68k_system.cpp: line 4, Scc/DBcc, branches
void Unary(M68K& cpu, uint16_t opcode); // NEGX, CLR, NEG, NOT
void MoveFromSr(M68K& cpu, uint16_t opcode);
void MoveFromCcr(M68K& cpu, uint16_t opcode);
void MoveToCcr(M68K& cpu, uint16_t opcode);
void MoveToSr(M68K& cpu, uint16_t opcode);
void Nbcd(M68K& cpu, uint16_t opcode);
void Swap(M68K& cpu, uint16_t opcode);
void Pea(M68K& cpu, uint16_t opcode);
void Ext(M68K& cpu, uint16_t opcode);
void MovemToMemory(M68K& cpu, uint16_t opcode);
void MovemToRegisters(M68K& cpu, uint16_t opcode);
void Tst(M68K& cpu, uint16_t opcode);
void Tas(M68K& cpu, uint16_t opcode);
void Chk(M68K& cpu, uint16_t opcode);
void Lea(M68K& cpu, uint16_t opcode);
void Trap(M68K& cpu, uint16_t opcode);
void Link(M68K& cpu, uint16_t opcode);
void Unlk(M68K& cpu, uint16_t opcode);
void MoveToUsp(M68K& cpu, uint16_t opcode);
void MoveFromUsp(M68K& cpu, uint16_t opcode);
void ResetDevices(M68K& cpu, uint16_t opcode);
void Nop(M68K& cpu, uint16_t opcode);
void Stop(M68K& cpu, uint16_t opcode);
void Rte(M68K& cpu, uint16_t opcode);
void Rts(M68K& cpu, uint16_t opcode);
void Trapv(M68K& cpu, uint16_t opcode);
void Rtr(M68K& cpu, uint16_t opcode);
void Jsr(M68K& cpu, uint16_t opcode);
void Jmp(M68K& cpu, uint16_t opcode);
void Scc(M68K& cpu, uint16_t opcode);
void Dbcc(M68K& cpu, uint16_t opcode);
void Branch(M68K& cpu, uint16_t opcode); // BRA, BSR, Bcc

// m68k_arith.cpp: ADDQ/SUBQ and lines 8, 9, 11, 12, 13
void Quick(M68K& cpu, uint16_t opcode); // ADDQ, SUBQ
void LogicToRegister(M68K& cpu, uint16_t opcode); // OR, AND <ea>,Dn
void LogicToMemory(M68K& cpu, uint16_t opcode);   // OR, AND Dn,<ea>
void Divu(M68K& cpu, uint16_t opcode);
void Divs(M68K& cpu, uint16_t opcode);
void Mulu(M68K& cpu, uint16_t opcode);
void Muls(M68K& cpu, uint16_t opcode);
void Decimal(M68K& cpu, uint16_t opcode); // ABCD, SBCD
void Exg(M68K& cpu, uint16_t opcode);
void ArithToRegister(M68K& cpu, uint16_t opcode); // ADD, SUB <ea>,Dn
void ArithToMemory(M68K& cpu, uint16_t opcode);   // ADD, SUB Dn,<ea>
void ArithAddress(M68K& cpu, uint16_t opcode);    // ADDA, SUBA
void Extended(M68K& cpu, uint16_t opcode);        // ADDX, SUBX
void Cmp(M68K& cpu, uint16_t opcode);
void Cmpa(M68K& cpu, uint16_t opcode);
void Cmpm(M68K& cpu, uint16_t opcode);
void Eor(M68K& cpu, uint16_t opcode);

// m68k_shift.cpp: line 14
void ShiftRegister(M68K& cpu, uint16_t opcode);
void ShiftMemory(M68K& cpu, uint16_t opcode);

// m68k_table.cpp: every encoding no family claims
void IllegalEncoding(M68K& cpu, uint16_t opcode);

} // namespace vantor::sound::m68k
