// The guest view that native rewrites work through: memory access with every
// effect of the processor's own, bulk copies, the routine's return, and
// nested calls of guest routines that run through the dispatcher (or the
// interpreter while a rewrite is being checked).

#include "runtime/guest.h"

#include <cstdio>
#include <cstring>

#include "machine/access.h"
#include "runtime/game.h"
#include "runtime/runtime_state.h"

namespace vantor {

namespace {

// A nested call that runs longer than this has lost its way back.
constexpr uint64_t kCallCycleBudget = 100000000;
constexpr uint64_t kCallStepBudget = 50000001;

// Host memory of [address, address + length) when it lies in one work RAM.
uint8_t* RamRange(uint32_t address, size_t length) {
  uint8_t* first = Ram(address);
  uint8_t* last = Ram(static_cast<uint32_t>(address + length - 1));
  if (!first || !last)
    return nullptr;
  const uint32_t offset = address & (kRamSize - 1);
  const uint32_t lastOffset = static_cast<uint32_t>(address + length - 1) & (kRamSize - 1);
  // Both ends in the same RAM (one base), and no wrap past its end.
  if (first - offset != last - lastOffset || offset + uint64_t{length} > kRamSize)
    return nullptr;
  return first;
}

} // namespace

uint8_t Guest::Read8(uint32_t address) { return Access::Read8(cpu, address); }
uint16_t Guest::Read16(uint32_t address) { return Access::Read16(cpu, address); }
uint32_t Guest::Read32(uint32_t address) { return Access::Read32(cpu, address); }
void Guest::Write8(uint32_t address, uint8_t value) { Access::Write8(cpu, address, value); }
void Guest::Write16(uint32_t address, uint16_t value) { Access::Write16(cpu, address, value); }
void Guest::Write32(uint32_t address, uint32_t value) { Access::Write32(cpu, address, value); }

std::string Guest::String(uint32_t address, size_t maxLength) {
  std::string text;
  for (size_t i = 0; i < maxLength; ++i) {
    const uint8_t byte = Read8(static_cast<uint32_t>(address + i));
    if (byte == 0)
      break;
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

void Guest::CopyIn(uint32_t address, const uint8_t* bytes, size_t length) {
  if (uint8_t* host = RamRange(address, length)) {
    if (length)
      std::memcpy(host, bytes, length);
    // The copy passes the code-write tracking by: every cached finding that
    // code still matches memory must be made again.
    ++machine::g_codeEpoch;
    return;
  }
  size_t i = 0;
  if (length && (address & 1)) {
    Access::Write8(cpu, address, bytes[0]);
    i = 1;
  }
  for (; i + 1 < length; i += 2)
    Access::Write16(cpu, static_cast<uint32_t>(address + i), static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]));
  if (i < length)
    Access::Write8(cpu, static_cast<uint32_t>(address + i), bytes[i]);
}

void Guest::Return(uint64_t cycles) {
  cpu.pc = cpu.pr;
  cpu.cycles += cycles;
}

bool Guest::Call(uint32_t address) {
  Runtime* rt = g_rt.get();
  const uint32_t savedPc = cpu.pc;
  const uint32_t savedPr = cpu.pr;
  const uint64_t start = cpu.cycles;
  cpu.pr = kGuestCallReturn;
  cpu.pc = address;
  if (rt)
    ++rt->nestedCalls;

  bool back = false;
  for (uint64_t step = 1;; ++step) {
    // No interrupt is taken inside the call: the rewrite stands for one
    // routine, and its caller's interrupt state is put back afterwards.
    cpu.interruptPending = 0;
    if (cpu.pc == kGuestCallReturn && !cpu.delaySlot) {
      back = true;
      break;
    }
    // The dispatcher keeps running a loop while its limit is ahead, so its
    // limit is where the call's cycle budget ends: a routine that spins
    // inside one translation still gives up in time.
    const bool dispatched =
        rt && !rt->checking && !cpu.delaySlot && Dispatch(cpu, start + kCallCycleBudget + 1, rt);
    if (!dispatched)
      cpu.cycles += cpu.RecompInterpretNext();
    if (cpu.cycles - start > kCallCycleBudget || step == kCallStepBudget)
      break;
  }
  if (!back)
    std::fprintf(stderr, "Guest::Call(%08X): the routine did not come back (does it wait for something?)\n",
                 address);
  if (rt)
    --rt->nestedCalls;
  cpu.RecalcInterrupts();
  cpu.pc = savedPc;
  cpu.pr = savedPr;
  return back;
}

} // namespace vantor
