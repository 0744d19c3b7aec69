#pragma once
// What the processor benchmarks share: a test guest placed in a machine
// with the master at its start, and the master run in slices as the
// scheduler runs it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "machine/machine.h"
#include "support/guest.h"

namespace bench {

constexpr uint64_t kSliceCycles = 1'000'000;

// Loads the guest name into machine with the master at _start and its stack
// below the top of high work RAM; a missing program skips the benchmark.
inline bool PlaceGuest(benchmark::State& state, vantor::machine::Machine& machine, const char* name) {
  const testing_support::GuestProgram program = testing_support::LoadGuest(name);
  if (program.bytes.empty()) {
    state.SkipWithError((std::string("guest program ") + name + " is missing").c_str());
    return false;
  }
  program.PlaceIn(machine);
  machine.master.pc = program.Symbol("_start");
  machine.master.r[15] = 0x060FFF00;
  return true;
}

// Runs the master a slice per benchmark iteration.
inline void RunSlices(benchmark::State& state, vantor::machine::SH2& cpu) {
  uint64_t total = 0;
  for (auto _ : state)
    total = cpu.Advance(total + kSliceCycles, total);
}

} // namespace bench
