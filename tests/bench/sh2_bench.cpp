// Interpreter speed: a tight guest loop of loads, stores, ALU work and
// branches, run through Advance as the scheduler runs it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench_guest.h"
#include "machine/machine.h"

namespace {

using vantor::machine::Machine;

// Per inner iteration of interp_bench: 11 instructions; per 16 of them the
// outer loop's 4.
constexpr double kInstructionsPerIteration = 11.0 + 4.0 / 16.0;

void BM_InterpretMixedLoop(benchmark::State& state) {
  auto machine = std::make_unique<Machine>();
  if (!bench::PlaceGuest(state, *machine, "interp_bench"))
    return;
  auto& cpu = machine->master;
  bench::RunSlices(state, cpu);

  const double instructions = cpu.r[7] * kInstructionsPerIteration;
  state.counters["guest_instructions"] = instructions;
  state.counters["guest_ips"] = benchmark::Counter(instructions, benchmark::Counter::kIsRate);
}

// About 300 million guest instructions.
BENCHMARK(BM_InterpretMixedLoop)->Iterations(350)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
