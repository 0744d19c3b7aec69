#pragma once
// Internals of the SH-2 interpreter, shared by its instruction-group files.
// Execute looks up one handler per instruction kind and calls it; a handler
// changes the registers and memory and tells Execute where to go next.

#include <cstdint>

#include "machine/sh2.h"
#include "machine/sh2_decode.h"

namespace vantor::machine {

// Where execution goes after the instruction being carried out.
struct ExecStep {
  uint32_t next;   // pc afterwards, unless the instruction is a delay slot
  uint32_t pcBase; // base of PC-relative operands: slot ? delayed target + 2 : pc + 4
  bool slot;       // the instruction stands in a delay slot
  bool entered;    // an exception entry has already set pc
};

// One instruction kind. `op` is the raw opcode, zero-extended.
using OpHandler = void(SH2& cpu, uint32_t op, ExecStep& step);

// Status register bits.
constexpr uint32_t kSrT = 0x001;
constexpr uint32_t kSrS = 0x002;
constexpr uint32_t kSrQ = 0x100;
constexpr uint32_t kSrM = 0x200;
constexpr uint32_t kSrWritable = 0x3F3;

// Set by the call-graph recorder when it has an output path; the subroutine
// calls only then pay for NoteCall.
extern bool g_callGraphOn;

// Illegal-instruction reports left for the whole program (both processors).
extern int g_illegalReportsLeft;
constexpr int kIllegalReportBudget = 8;

inline bool T(const SH2& cpu) { return cpu.sr & kSrT; }
inline void SetT(SH2& cpu, bool t) { cpu.sr = (cpu.sr & ~kSrT) | static_cast<uint32_t>(t); }

// Every guest write of SR: only the existing bits, and the pending flag
// follows the new mask at once.
inline void WriteSr(SH2& cpu, uint32_t value) {
  cpu.sr = value & kSrWritable;
  cpu.interruptPending = cpu.pendingLevel > (cpu.sr >> 4 & 0xF);
}

inline void DelayedBranch(SH2& cpu, uint32_t target) {
  cpu.delaySlot = 1;
  cpu.delayTarget = target;
}

// Loads sign-extend bytes and words; stores truncate to the size.
template <int Size>
inline uint32_t Load(SH2& cpu, uint32_t address) {
  if constexpr (Size == 1)
    return static_cast<uint32_t>(static_cast<int8_t>(cpu.Read8(address)));
  else if constexpr (Size == 2)
    return static_cast<uint32_t>(static_cast<int16_t>(cpu.Read16(address)));
  else
    return cpu.Read32(address);
}

template <int Size>
inline void Store(SH2& cpu, uint32_t address, uint32_t value) {
  if constexpr (Size == 1)
    cpu.Write8(address, static_cast<uint8_t>(value));
  else if constexpr (Size == 2)
    cpu.Write16(address, static_cast<uint16_t>(value));
  else
    cpu.Write32(address, value);
}

// sh2_transfer.cpp: moves, PC-relative loads, MOVA, MOVT, SWAP, XTRCT
OpHandler MovRegister;
template <int Size> OpHandler LoadAtRm;       // MOV.x @Rm,Rn
template <int Size> OpHandler LoadIndexed;    // MOV.x @(R0,Rm),Rn
OpHandler LoadByteDisp;                       // MOV.B @(disp,Rm),R0
OpHandler LoadWordDisp;                       // MOV.W @(disp,Rm),R0
OpHandler LoadLongDisp;                       // MOV.L @(disp,Rm),Rn
template <int Size> OpHandler LoadGbr;        // MOV.x @(disp,GBR),R0
template <int Size> OpHandler StorePreDec;    // MOV.x Rm,@-Rn
template <int Size> OpHandler LoadPostInc;    // MOV.x @Rm+,Rn
template <int Size> OpHandler StoreAtRn;      // MOV.x Rm,@Rn
template <int Size> OpHandler StoreIndexed;   // MOV.x Rm,@(R0,Rn)
OpHandler StoreByteDisp;                      // MOV.B R0,@(disp,Rn)
OpHandler StoreWordDisp;                      // MOV.W R0,@(disp,Rn)
OpHandler StoreLongDisp;                      // MOV.L Rm,@(disp,Rn)
template <int Size> OpHandler StoreGbr;       // MOV.x R0,@(disp,GBR)
OpHandler MovImmediate;
OpHandler LoadWordPc;
OpHandler LoadLongPc;
OpHandler Mova;
OpHandler Movt;
OpHandler SwapBytes;
OpHandler SwapWords;
OpHandler Xtrct;

// sh2_arith.cpp: add, subtract, negate, extend, compare, multiply, divide
OpHandler Add;
OpHandler AddImmediate;
OpHandler Addc;
OpHandler Addv;
OpHandler Neg;
OpHandler Negc;
OpHandler Sub;
OpHandler Subc;
OpHandler Subv;
OpHandler Dt;
OpHandler ExtuByte;
OpHandler ExtuWord;
OpHandler ExtsByte;
OpHandler ExtsWord;
OpHandler CmpEqImmediate;
OpHandler CmpEq;
OpHandler CmpGe;
OpHandler CmpGt;
OpHandler CmpHi;
OpHandler CmpHs;
OpHandler CmpPl;
OpHandler CmpPz;
OpHandler CmpStr;
OpHandler MacWord;
OpHandler MacLong;
OpHandler MulLong;
OpHandler MulsWord;
OpHandler MuluWord;
OpHandler DmulsLong;
OpHandler DmuluLong;
OpHandler Div0s;
OpHandler Div0u;
OpHandler Div1;

// sh2_logic.cpp: AND, OR, XOR, NOT, TST, TAS, rotates and shifts
OpHandler And;
OpHandler AndImmediate;
OpHandler AndByteGbr;
OpHandler Or;
OpHandler OrImmediate;
OpHandler OrByteGbr;
OpHandler Xor;
OpHandler XorImmediate;
OpHandler XorByteGbr;
OpHandler Not;
OpHandler Tst;
OpHandler TstImmediate;
OpHandler TstByteGbr;
OpHandler Tas;
OpHandler Rotcl;
OpHandler Rotcr;
OpHandler Rotl;
OpHandler Rotr;
OpHandler Shal; // also SHLL: the two are the same operation
OpHandler Shar;
OpHandler Shlr;
template <int Shift> OpHandler ShiftLeft;  // SHLL2, SHLL8, SHLL16
template <int Shift> OpHandler ShiftRight; // SHLR2, SHLR8, SHLR16

// sh2_branch.cpp: conditional, delayed and subroutine branches
OpHandler Bf;
OpHandler Bfs;
OpHandler Bt;
OpHandler Bts;
OpHandler Bra;
OpHandler Braf;
OpHandler Bsr;
OpHandler Bsrf;
OpHandler Jmp;
OpHandler Jsr;
OpHandler Rts;

// sh2_system.cpp: control registers, T and MAC clearing, SLEEP, TRAPA, RTE
OpHandler Nop;
OpHandler Sleep;
OpHandler Clrt;
OpHandler Sett;
OpHandler Clrmac;
// Every LDC, LDS, STC and STS form holds off interrupts until after the
// next instruction.
template <uint32_t SH2::*Reg> OpHandler LoadControl;        // LDC/LDS Rm,reg
template <uint32_t SH2::*Reg> OpHandler LoadControlPostInc; // LDC.L/LDS.L @Rm+,reg
template <uint32_t SH2::*Reg> OpHandler StoreControl;       // STC/STS reg,Rn
template <uint32_t SH2::*Reg> OpHandler StoreControlPreDec; // STC.L/STS.L reg,@-Rn
OpHandler LoadSr;        // LDC Rm,SR
OpHandler LoadSrPostInc; // LDC.L @Rm+,SR
OpHandler Trapa;
OpHandler Rte;

// sh2_interpreter.cpp: the undefined opcodes
OpHandler Illegal;

} // namespace vantor::machine
