// Guest-call speed: the guest program call_bench, translated at build time,
// calls a leaf routine from a translated function again and again. Every
// pass is one guest call made as a native call (vantor::Call, Run, the
// return frame and its check), so the time per pass is what a guest call
// costs the runtime, the few translated instructions around it included.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_guest.h"
#include "machine/machine.h"
#include "runtime/recomp.h"

namespace {

using vantor::machine::Machine;

void BM_NativeGuestCall(benchmark::State& state) {
  auto machine = std::make_unique<Machine>();
  machine->Reset(true);
  if (!bench::PlaceGuest(state, *machine, "call_bench"))
    return;
  vantor::Attach(*machine, vantor::Options{});
  auto& cpu = machine->master;
  bench::RunSlices(state, cpu);
  const double calls = cpu.r[7];
  vantor::Finish();

  state.counters["calls"] = calls;
  state.counters["ns_per_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NativeGuestCall)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
