#pragma once
// A machine with one guest program in high work RAM, stepped through
// Advance one instruction boundary at a time so tests can stop at a label.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "support/guest.h"

namespace interp_test {

using vantor::machine::Machine;
using vantor::machine::SH2;

constexpr uint32_t kStackTop = 0x060FFF00;

struct GuestRig {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  testing_support::GuestProgram program;
  uint64_t total = 0; // cycles run so far

  explicit GuestRig(const std::string& name) : program(testing_support::LoadGuest(name)) {
    program.PlaceIn(*machine);
    Start(machine->master);
  }

  SH2& cpu() { return machine->master; }
  uint32_t At(const std::string& label) const { return program.Symbol(label); }

  // Points a processor at _start with its own stack.
  void Start(SH2& which, uint32_t stack = kStackTop) {
    which.pc = At("_start");
    which.r[15] = stack;
  }

  // One step of the processor (an interrupt entry or one instruction); the
  // cycles it cost.
  uint64_t Step(SH2& which) {
    const uint64_t before = total;
    total = which.Advance(total + 1, total);
    return total - before;
  }
  uint64_t Step() { return Step(cpu()); }

  // Steps until the processor stands at the label outside a delay slot.
  bool RunTo(SH2& which, const std::string& label, int limit = 100000) {
    const uint32_t stop = At(label);
    for (int i = 0; i < limit; ++i) {
      if (which.pc == stop && !which.delaySlot)
        return true;
      Step(which);
    }
    ADD_FAILURE() << "guest never reached " << label << ", pc " << std::hex << which.pc;
    return false;
  }
  bool RunTo(const std::string& label, int limit = 100000) { return RunTo(cpu(), label, limit); }

  uint8_t* Host(uint32_t address) { return machine->ramHigh + (address & 0xFFFFF); }
  uint32_t Long(uint32_t address) {
    const uint8_t* p = Host(address);
    return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
  uint16_t Word(uint32_t address) {
    const uint8_t* p = Host(address);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  void SetLong(uint32_t address, uint32_t value) {
    uint8_t* p = Host(address);
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
  }
  // The i-th entry of the guest's result list.
  uint32_t Result(int i) { return Long(At("results") + 4 * i); }
};

// One expected entry of a guest's result list.
struct Expect {
  const char* what;
  uint32_t value;
};

// Checks the result list against a table, in order.
template <typename Rig, size_t N>
void ExpectResults(Rig& rig, const Expect (&table)[N]) {
  for (size_t i = 0; i < N; ++i)
    EXPECT_EQ(rig.Result(static_cast<int>(i)), table[i].value)
        << "result " << i << ": " << table[i].what;
}

} // namespace interp_test
