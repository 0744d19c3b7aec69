#pragma once
// What the comparisons of translated code against the interpreter share:
// the start states, one machine per side with the guest and filled data
// areas, the full-state comparison, and the guest-call entry that
// translated code calls in this test program (no runtime is linked).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "support/guest.h"

namespace vantor {

// What translated code handed to the guest-call entry.
struct CallSeen {
  uint64_t cycleLimit;
  int returnBlockIndex;
  uint32_t returnPc;
  uint32_t pc;
  uint32_t pr;
  uint64_t cycles;
  uint8_t loadedRegister;
  uint8_t interruptAcceptable;
  uint8_t delaySlot;
};
extern std::vector<CallSeen> g_callsSeen;

// What the guest-call entry does after noting the call; unset, it runs
// nothing and answers false, so the caller returns with the call's state.
extern std::function<bool(machine::SH2& cpu, uint64_t cycleLimit, int returnBlockIndex, uint32_t returnPc)>
    g_callee;

} // namespace vantor

namespace recomp_compare {

using vantor::machine::Machine;
using vantor::machine::SH2;

constexpr uint64_t kStartCycles = 1003;
constexpr uint64_t kNoLimit = ~uint64_t{0};

// Data areas the memory blocks point at.
constexpr uint32_t kHighData = 0x06010000;
constexpr uint32_t kLowData = 0x00210010;
constexpr uint32_t kRomData = 0x00000100;
constexpr uint32_t kVdp2Data = 0x25E00000;
constexpr uint32_t kMirrorData = 0x26010040;
constexpr uint32_t kStack = 0x06020000;
constexpr uint32_t kDividerControl = 0xFFFFFF08;
constexpr uint32_t kTimerCounter = 0xFFFFFE12;

// The register state a case starts from.
struct Start {
  std::array<uint32_t, 16> r{};
  uint32_t sr = 0xF0;
  uint32_t pr = 0x06004100;
  uint32_t macl = 0x13579BDF;
  uint32_t mach = 0x2468ACE0;
  uint8_t pendingLevel = 0;
  uint8_t interruptPending = 0;
  uint8_t interruptAcceptable = 1;
  uint16_t IPRA = 0;
  uint64_t cycleLimit = kNoLimit;
  uint64_t cycles = kStartCycles;
};

// recomp_compare_support.cpp
// Random registers, now and then all equal or all edge values.
Start RandomStart(uint32_t seed);
// Address registers on the data areas, data from the seed.
Start MemoryStart(uint32_t seed);

// One machine with the guest, filled data areas and a code map that marks
// the line of kHighData as holding code.
struct Side {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  std::vector<uint8_t> codeMap = std::vector<uint8_t>(0x100000 / 64, 0);
  uint64_t epochRaised = 0;
  uint64_t activityRaised = 0;

  Side(const testing_support::GuestProgram& guest, const Start& start, uint32_t pc);
  SH2& cpu() { return machine->master; }
  // Points translated code and the code-write test at this machine.
  void Install();
  // Runs run on this machine and notes what it raised the epoch and the
  // activity count by.
  void Counted(const std::function<void()>& run);
};

// Registers, status, exit fields, cycles, on-chip units, memories and the
// epoch must agree between the two sides.
void ExpectSameState(Side& translated, Side& interpreted);

// The interpreter over one block of count instructions (code, at guest
// address start), stopping where translated code leaves: after a taken
// branch, once an interrupt is pending, at the block's end, and at a branch
// to the block's start once the limit is reached (with the resume field
// set, as translated code sets it).
void InterpretBlock(SH2& cpu, const uint8_t* code, uint32_t start, uint32_t count, uint64_t limit);

} // namespace recomp_compare
