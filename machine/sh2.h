#pragma once
// One SH-2 processor of the console: registers, delayed-branch and interrupt
// bookkeeping, cycle counter, on-chip peripherals and the runner hook through
// which the recompiled-code runtime takes over execution.
//
// Translated code reads and writes these fields directly, so the field order
// and layout are part of its contract (pinned by the static_asserts below).

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "machine/run_switches.h"

namespace vantor {
struct Archive;
}

namespace vantor::machine {

class Machine;
struct SH2;

// One processor write outside work RAM, as the runtime's rewrite check records it.
struct HardwareWrite {
  uint32_t address; // aligned down to the size
  uint32_t value;   // zero-extended
  uint8_t size;     // 1, 2 or 4
};

// Code tracking and activity counters, shared by the machine model, the
// runtime and translated code (emulation thread only).
extern uint8_t* g_codeBase;     // host address of the watched code window
extern uint64_t g_codeSize;     // its size in bytes; 0 watches nothing
extern uint8_t* g_codeMap;      // one byte per 64-byte line, bit n set when code lives in its bytes 8n-8n+7
extern uint64_t g_codeEpoch;    // raised by every write into a marked piece of a line; starts at 1
extern uint64_t g_activity;     // raised by every observable action
extern uint64_t g_hardware;     // raised by slow-path accesses outside low work RAM
extern std::vector<HardwareWrite>* g_hardwareWrites; // when set, records writes outside work RAM

// Reads one flag byte of the processor record on its own. Translated code
// and the interpreter store the flags a byte at a time; a compiler that
// merged the tests of neighbouring flags into one wider load would make that
// load wait for the byte stores to complete instead of taking their values.
inline uint8_t Flag(const uint8_t& flag) { return *static_cast<const volatile uint8_t*>(&flag); }

// The runtime's runner: called at an instruction boundary outside a delay
// slot; returns true when it made progress, false to have the interpreter
// take one step.
using Runner = bool (*)(SH2& cpu, uint64_t target, void* context);

struct Sh2DmaChannel {
  uint32_t SAR;
  uint32_t DAR;
  uint32_t TCR;
  uint32_t CHCR;
  uint8_t DRCR;
};

struct SH2 {
  uint32_t r[16];
  uint32_t pc;
  uint32_t pr;
  uint32_t gbr;
  uint32_t vbr;
  uint32_t macl;
  uint32_t mach;
  uint32_t sr; // T bit 0, S bit 1, mask I bits 4-7, Q bit 8, M bit 9; only 0x3F3 exists
  uint8_t interruptPending;
  uint8_t interruptAcceptable;
  uint8_t delaySlot;
  uint32_t delayTarget;
  uint8_t loadedRegister; // written by translated code: 0-15 Rn, 16 PR, 0xFF none
  uint64_t cycles;        // relative to the current run step
  uint32_t resumeBlock;   // 0, or 1 + index of the block where translated code stopped
  uint8_t stopRequest;
  uint8_t idle;
  uint8_t sleeping;
  uint8_t leaveRequest;
  uint8_t pendingLevel; // 0 none, 16 NMI
  uint8_t pendingVector;
  uint8_t pendingSource; // 0 none, 1 NMI, 2 external, 3 divider, 4/5 DMA, 6-8 timer
  uint8_t externalLevel;
  uint8_t externalVector;
  uint8_t nmiRequest;
  uint16_t ICR;
  uint16_t IPRA;
  uint16_t IPRB;
  uint16_t VCRA;
  uint16_t VCRB;
  uint16_t VCRC;
  uint16_t VCRD;
  uint16_t VCRWDT;
  uint16_t VCRDIV;
  uint32_t VCRDMA0;
  uint32_t VCRDMA1;
  Machine* machine;
  bool master;
  Runner runner;
  void* runnerContext;
  // Free-running timer.
  uint8_t TIER;
  uint8_t FTCSR;
  uint8_t TCR;
  uint8_t TOCR;
  uint16_t FRC;
  uint16_t OCRA;
  uint16_t OCRB;
  uint16_t FICR; // the timer's input-capture register
  uint8_t timerTemp;
  uint64_t timerRemainder;
  // Divider.
  uint32_t DVSR;
  uint32_t DVDNT;
  uint32_t DVCR;
  uint32_t DVDNTH;
  uint32_t DVDNTL;
  uint32_t DVDNTUH;
  uint32_t DVDNTUL;
  Sh2DmaChannel dma[2];
  uint32_t DMAOR;
  uint8_t CCR;
  uint8_t dmaRunning; // bit c: channel c's transfer is under way; not saved (it ends within one write)
  uint64_t timerSync;
  uint8_t cacheArray[4096]; // big-endian, like guest memory

  // sh2.cpp: construction, reset and the save-state section
  SH2(Machine& machine, bool master);
  void Reset(bool powerOn);
  // The on-chip modules' registers (interrupt controller, timer, divider,
  // DMA, cache control) as construction and every reset leave them.
  void ResetOnChip();
  void Serialize(Archive& archive);

  // sh2_interpreter.cpp: stepping. Execute hands each kind to its handler
  // in an instruction-group header (machine/sh2_exec.h): sh2_transfer.h
  // (moves), sh2_arith.h (arithmetic, multiply, divide), sh2_logic.h (logic
  // and shifts), sh2_branch.h (branches), sh2_system.h (control registers,
  // SLEEP, TRAPA, RTE).
  void Execute(uint16_t opcode);
  unsigned RecompInterpretNext();
  uint64_t Advance(uint64_t target, uint64_t start);
  void NoteCall(uint32_t site, uint32_t target);

  // sh2_interrupts.cpp: interrupt requests and exception entry
  void RecalcInterrupts();
  void SetExternalInterrupt(uint8_t level, uint8_t vector);
  void SetNMI();
  void TakeInterrupt();
  void EnterException(uint8_t vector, uint32_t returnAddress);

  // sh2_onchip.cpp: the on-chip register area (offset from 0xFFFFFE00)
  uint32_t ReadRegister(uint32_t offset, uint32_t size);
  void WriteRegister(uint32_t offset, uint32_t size, uint32_t value);

  // sh2_timer.cpp: free-running timer
  void SyncTimer();
  void TriggerInputCapture();

  // sh2_divider.cpp: hardware divider
  void Divide32();
  void Divide64();

  // sh2_dma.cpp: on-chip DMA channels
  void RunDma(uint32_t channel);

  // sh2_memory.cpp: the processor's view of its address space
  uint8_t Read8(uint32_t address);
  uint16_t Read16(uint32_t address);
  uint32_t Read32(uint32_t address);
  void Write8(uint32_t address, uint8_t value);
  void Write16(uint32_t address, uint16_t value);
  void Write32(uint32_t address, uint32_t value);
};

// Translated code addresses these fields by offset.
static_assert(std::is_standard_layout_v<SH2>);
static_assert(offsetof(SH2, r) == 0);
static_assert(offsetof(SH2, pc) == 64);
static_assert(offsetof(SH2, pr) == 68);
static_assert(offsetof(SH2, gbr) == 72);
static_assert(offsetof(SH2, vbr) == 76);
static_assert(offsetof(SH2, macl) == 80);
static_assert(offsetof(SH2, mach) == 84);
static_assert(offsetof(SH2, sr) == 88);
static_assert(offsetof(SH2, interruptPending) == 92);
static_assert(offsetof(SH2, interruptAcceptable) == 93);
static_assert(offsetof(SH2, delaySlot) == 94);
static_assert(offsetof(SH2, delayTarget) == 96);
static_assert(offsetof(SH2, loadedRegister) == 100);
static_assert(offsetof(SH2, cycles) == 104);
static_assert(offsetof(SH2, resumeBlock) == 112);
static_assert(offsetof(SH2, stopRequest) == 116);
static_assert(offsetof(SH2, idle) == 117);
static_assert(offsetof(SH2, sleeping) == 118);
static_assert(offsetof(SH2, leaveRequest) == 119);
static_assert(offsetof(SH2, pendingLevel) == 120);
static_assert(offsetof(SH2, pendingVector) == 121);
static_assert(offsetof(SH2, pendingSource) == 122);
static_assert(offsetof(SH2, externalLevel) == 123);
static_assert(offsetof(SH2, externalVector) == 124);
static_assert(offsetof(SH2, nmiRequest) == 125);
static_assert(offsetof(SH2, ICR) == 126);
static_assert(offsetof(SH2, VCRDMA0) == 144);
static_assert(offsetof(SH2, machine) == 152);
static_assert(offsetof(SH2, master) == 160);
static_assert(offsetof(SH2, runner) == 168);
static_assert(offsetof(SH2, runnerContext) == 176);
static_assert(offsetof(SH2, TIER) == 184);
static_assert(offsetof(SH2, FRC) == 188);
static_assert(offsetof(SH2, timerTemp) == 196);
static_assert(offsetof(SH2, timerRemainder) == 200);
static_assert(offsetof(SH2, DVSR) == 208);
static_assert(offsetof(SH2, dma) == 236);
static_assert(offsetof(SH2, DMAOR) == 276);
static_assert(offsetof(SH2, CCR) == 280);
static_assert(offsetof(SH2, timerSync) == 288);
static_assert(offsetof(SH2, cacheArray) == 296);
static_assert(sizeof(SH2) == 4392);

// Size of the "SH2 " save-state section.
constexpr size_t kSh2SectionSize = 4337;

// The memory function for an access of Size bytes: Read8, Read16 or Read32
// (zero-extended) and Write8, Write16 or Write32.
template <int Size>
inline uint32_t ReadSized(SH2& cpu, uint32_t address) {
  if constexpr (Size == 1)
    return cpu.Read8(address);
  else if constexpr (Size == 2)
    return cpu.Read16(address);
  else
    return cpu.Read32(address);
}

template <int Size>
inline void WriteSized(SH2& cpu, uint32_t address, uint32_t value) {
  if constexpr (Size == 1)
    cpu.Write8(address, static_cast<uint8_t>(value));
  else if constexpr (Size == 2)
    cpu.Write16(address, static_cast<uint16_t>(value));
  else
    cpu.Write32(address, value);
}

// The processors' debugging aids, process-wide; the machine sets them up
// from its switches when it is made.
// sh2_memory.cpp: VANTOR_WRITERS and VANTOR_WATCH_WRITE
void SetUpWriteAids(const MachineSwitches& switches);
// sh2_interpreter.cpp: VANTOR_CALL_GRAPH, written out at exit
void SetUpCallGraph(const MachineSwitches& switches);

} // namespace vantor::machine
