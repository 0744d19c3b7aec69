// Whole-frame speed of a guest (FRAME_BENCH_GUEST): the game program's front
// end runs it headless from its test disc, with the translations the build
// made of it, for a few thousand frames in each run mode, one after the
// other in this process. Prints frames per second per mode, native over
// interp, guest instructions per second and the translated share of block
// runs. Built as frame_bench for the compiled-style guest and as
// interp_frame_bench for the interpreter benchmark's guest.
//
//   frame_bench [--no-count] [frames [mode ...]]    (modes: interp free native, the default)
//
// The guest instructions a frame come from an untimed pass first that steps
// the interpreter one instruction at a time. In a profile of the whole
// process that pass shows up as SH2::RecompInterpretNext under
// CountingRunner, a third of the samples or more; --no-count leaves it out
// (and the instruction figures with it), so that a profile holds only the
// timed modes.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/frontend_sdl.h"
#include "machine/code_tracking.h"
#include "machine/hle_bios.h"
#include "machine/machine.h"
#include "runtime/runtime_state.h"

namespace {

using vantor::machine::SH2;

struct Result {
  double seconds = 0;
  uint64_t recompiled = 0, interpreted = 0;
};

// Block runs by where they ran, as the shut-down statistics count them.
void CountRuns(Result& result) {
  const vantor::Runtime& rt = *vantor::g_rt;
  for (const vantor::Entry& e : rt.entries) {
    if (e.lift)
      continue;
    if (e.native && rt.mode == vantor::kModeNative && !e.singleStep)
      result.recompiled += e.runs;
    else
      result.interpreted += e.runs;
  }
}

bool Start(port::Port& port, const char* mode) {
  port.options.disc = FRAME_BENCH_DISC;
  port.options.headless = true;
  port.options.cpu = mode;
  return port.Init();
}

Result RunMode(const char* mode, uint64_t frames) {
  Result result;
  port::Port port;
  if (!Start(port, mode)) {
    std::fprintf(stderr, "frame_bench: cannot start %s\n", FRAME_BENCH_DISC);
    std::exit(1);
  }
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < frames; ++i)
    port.RunFrame();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  CountRuns(result);
  port.Shutdown();
  return result;
}

// The interpreter alone, one instruction at a time, serving the BIOS
// services as the dispatcher does, and counting the instructions.
bool CountingRunner(SH2& cpu, uint64_t, void* context) {
  auto& count = *static_cast<uint64_t*>(context);
  if (!cpu.interruptPending && (cpu.pc & 0x07FFFFFF) < 0x00100000 &&
      vantor::hle::Run(cpu, cpu.pc & 0x07FFFFFF)) {
    ++vantor::machine::g_activity;
    cpu.idle = 0;
    return true;
  }
  const bool interrupt = cpu.interruptPending && cpu.interruptAcceptable;
  cpu.cycles += cpu.RecompInterpretNext();
  count += interrupt ? 0 : 1;
  if (cpu.delaySlot) {
    cpu.cycles += cpu.RecompInterpretNext();
    ++count;
  }
  return true;
}

double InstructionsPerFrame(uint64_t frames) {
  port::Port port;
  if (!Start(port, "interp"))
    std::exit(1);
  uint64_t count = 0;
  for (SH2* cpu : {&port.machine->master, &port.machine->slave}) {
    cpu->runner = CountingRunner;
    cpu->runnerContext = &count;
  }
  for (uint64_t i = 0; i < frames; ++i)
    port.RunFrame();
  port.Shutdown();
  return static_cast<double>(count) / static_cast<double>(frames);
}

} // namespace

int main(int argc, char** argv) {
  const bool count = !(argc > 1 && std::string(argv[1]) == "--no-count");
  if (!count) {
    --argc;
    ++argv;
  }
  const uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 3000;
  if (frames == 0) {
    std::fputs("usage: frame_bench [--no-count] [frames [mode ...]]\n", stderr);
    return 2;
  }
  std::vector<std::string> modes = {"interp", "free", "native"};
  if (argc > 2)
    modes.assign(argv + 2, argv + argc);
  const double perFrame = count ? InstructionsPerFrame(frames < 300 ? frames : 300) : 0;
  if (count)
    std::printf("%s, %llu frames headless, %.0f guest instructions a frame (interpreter pass)\n", FRAME_BENCH_GUEST,
                static_cast<unsigned long long>(frames), perFrame);
  else
    std::printf("%s, %llu frames headless, no instruction count\n", FRAME_BENCH_GUEST,
                static_cast<unsigned long long>(frames));
  double interpFps = 0, nativeFps = 0;
  for (const std::string& mode : modes) {
    const Result r = RunMode(mode.c_str(), frames);
    const double fps = static_cast<double>(frames) / r.seconds;
    const uint64_t runs = r.recompiled + r.interpreted;
    const double translated = runs ? 100.0 * static_cast<double>(r.recompiled) / runs : 0.0;
    if (count)
      std::printf("  %-7s %9.1f frames/s  %8.1f M guest instructions/s  translated %6.2f %% of %llu block runs\n",
                  mode.c_str(), fps, fps * perFrame / 1e6, translated, static_cast<unsigned long long>(runs));
    else
      std::printf("  %-7s %9.1f frames/s  translated %6.2f %% of %llu block runs\n", mode.c_str(), fps, translated,
                  static_cast<unsigned long long>(runs));
    if (mode == "interp")
      interpFps = fps;
    if (mode == "native")
      nativeFps = fps;
  }
  if (interpFps > 0 && nativeFps > 0)
    std::printf("  native / interp: %.2fx\n", nativeFps / interpFps);
  return 0;
}
