// Guest-call speed: the guest program call_bench, translated at build time,
// calls a leaf routine from a translated function again and again. Every
// pass is one guest call made as a native call (vantor::Call, Run, the
// return frame and its check), so the time per pass is what a guest call
// costs the runtime, the few translated instructions around it included.

#include <benchmark/benchmark.h>

#include <memory>

#include "machine/machine.h"
#include "runtime/recomp.h"
#include "support/guest.h"

namespace {

using vantor::machine::Machine;

constexpr uint64_t kSliceCycles = 1'000'000;

void BM_NativeGuestCall(benchmark::State& state) {
  const testing_support::GuestProgram program = testing_support::LoadGuest("call_bench");
  if (program.bytes.empty()) {
    state.SkipWithError("guest program call_bench is missing");
    return;
  }
  auto machine = std::make_unique<Machine>();
  machine->Reset(true);
  program.PlaceIn(*machine);
  vantor::Attach(*machine, vantor::Options{});
  auto& cpu = machine->master;
  cpu.pc = program.Symbol("_start");
  cpu.r[15] = 0x060FFF00;

  uint64_t total = 0;
  for (auto _ : state)
    total = cpu.Advance(total + kSliceCycles, total);
  const double calls = cpu.r[7];
  vantor::Finish();

  state.counters["calls"] = calls;
  state.counters["ns_per_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NativeGuestCall)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
