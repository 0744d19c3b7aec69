// Sound chip speed: all 32 slots keyed and looping, with both LFOs, the
// envelope and a full 128-step DSP program, or with the DSP program cleared;
// and a quiet chip, as a game that plays nothing leaves it.
// The machine needs 44,100 samples (1,411,200 steps) per second of machine
// time; "realtime" is how many times faster than that one core runs it.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "sound/chip.h"

namespace {

using vantor::sound::Chip;

constexpr double kSampleRate = 44100.0;

// range(0): 1 with the DSP program, 0 without.
void BM_ChipSampleAllSlots(benchmark::State& state) {
  const bool withDsp = state.range(0) != 0;
  std::vector<uint8_t> ram(512 << 10);
  for (size_t i = 0; i < ram.size(); ++i)
    ram[i] = static_cast<uint8_t>(i * 37 + (i >> 9));
  auto chip = std::make_unique<Chip>(ram.data());
  int64_t sum = 0;
  chip->sampleSink = [&](int16_t l, int16_t r) { sum += l + r; };
  const auto reg = [&](uint32_t a, uint16_t v) { chip->Write(a, v, true); };
  reg(0x400, 15);
  for (uint32_t s = 0; s < 32; ++s) {
    const uint32_t base = s * 32;
    reg(base + 2, static_cast<uint16_t>(0x1000 * s));
    reg(base + 4, 16);
    reg(base + 6, 4000);
    reg(base + 8, 20 | 4 << 6 | 2 << 11);
    reg(base + 10, 10 | 20 << 5 | 15 << 10);
    reg(base + 12, s);
    reg(base + 16, static_cast<uint16_t>(0x100 + 13 * s));
    reg(base + 18, static_cast<uint16_t>(18 << 10 | 2 << 8 | 3 << 5 | 1 << 3 | 2));
    reg(base + 20, static_cast<uint16_t>((s & 15) << 3 | 4));
    reg(base + 22, static_cast<uint16_t>(6 << 13 | (s & 31) << 8 | 3 << 5 | 7));
    reg(base, static_cast<uint16_t>(0x0800 | (s & 3) << 5 | (s & 1) << 4));
  }
  for (uint32_t step = 0; withDsp && step < 128; ++step) {
    const uint64_t op = uint64_t{step} << 56 | uint64_t{step & 31} << 38 | 1ull << 45 | 1ull << 29 |
                        uint64_t{step & 15} << 24 | 1ull << 28 | uint64_t{step & 63} << 9;
    for (uint32_t w = 0; w < 4; ++w)
      reg(0x800 + 8 * step + 2 * w, static_cast<uint16_t>(op >> (48 - 16 * w)));
  }
  reg(0x000, 0x1800);

  for (auto _ : state)
    chip->Sample();
  benchmark::DoNotOptimize(sum);
  state.counters["samples_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChipSampleAllSlots)->ArgName("dsp")->Arg(1)->Arg(0);

// No slot keyed, no DSP program: every slot released at the silent level.
void BM_ChipSampleQuiet(benchmark::State& state) {
  std::vector<uint8_t> ram(512 << 10);
  auto chip = std::make_unique<Chip>(ram.data());
  int64_t sum = 0;
  chip->sampleSink = [&](int16_t l, int16_t r) { sum += l + r; };
  chip->Write(0x400, 15, true);
  for (auto _ : state)
    chip->Sample();
  benchmark::DoNotOptimize(sum);
  state.counters["realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChipSampleQuiet);

} // namespace

BENCHMARK_MAIN();
