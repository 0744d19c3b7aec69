#pragma once
// Internals of the SH-2 interpreter, shared by its instruction-group headers.
// Execute switches on the instruction kind into the kind's handler; a
// handler changes the registers and memory and tells Execute where to go
// next.

#include <cstdint>

#include "machine/sh2.h"
#include "machine/sh2_decode.h"
#include "machine/sh2_memory.h"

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

// Loads sign-extend bytes and words; stores truncate to the size. Work RAM
// is reached in place (sh2_memory.h).
template <int Size>
inline uint32_t Load(SH2& cpu, uint32_t address) {
  const uint32_t value = ReadFast<Size>(cpu, address);
  if constexpr (Size == 1)
    return static_cast<uint32_t>(static_cast<int8_t>(value));
  else if constexpr (Size == 2)
    return static_cast<uint32_t>(static_cast<int16_t>(value));
  else
    return value;
}

template <int Size>
inline void Store(SH2& cpu, uint32_t address, uint32_t value) {
  WriteFast<Size>(cpu, address, value);
}

// The handlers, one per kind, are inline in the instruction-group headers
// that sh2_interpreter.cpp includes: sh2_transfer.h (moves, PC-relative
// loads, MOVA, MOVT, SWAP, XTRCT), sh2_arith.h (add, subtract, negate,
// extend, compare, multiply, divide), sh2_logic.h (AND, OR, XOR, NOT, TST,
// TAS, rotates and shifts), sh2_branch.h (branches) and sh2_system.h
// (control registers, T and MAC clearing, SLEEP, TRAPA, RTE).

} // namespace vantor::machine
