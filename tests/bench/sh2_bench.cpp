// Interpreter speed: a tight guest loop of loads, stores, ALU work and
// branches, run through Advance as the scheduler runs it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "machine/machine.h"
#include "support/guest.h"

namespace {

using vantor::machine::Machine;

// Per inner iteration of interp_bench: 11 instructions; per 16 of them the
// outer loop's 4.
constexpr double kInstructionsPerIteration = 11.0 + 4.0 / 16.0;
constexpr uint64_t kSliceCycles = 1'000'000;

void BM_InterpretMixedLoop(benchmark::State& state) {
  auto machine = std::make_unique<Machine>();
  const testing_support::GuestProgram program = testing_support::LoadGuest("interp_bench");
  if (program.bytes.empty()) {
    state.SkipWithError("guest program interp_bench is missing");
    return;
  }
  program.PlaceIn(*machine);
  auto& cpu = machine->master;
  cpu.pc = program.Symbol("_start");
  cpu.r[15] = 0x060FFF00;

  uint64_t total = 0;
  for (auto _ : state)
    total = cpu.Advance(total + kSliceCycles, total);

  const double instructions = cpu.r[7] * kInstructionsPerIteration;
  state.counters["guest_instructions"] = instructions;
  state.counters["guest_ips"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
}

// About 300 million guest instructions.
BENCHMARK(BM_InterpretMixedLoop)->Iterations(350)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
