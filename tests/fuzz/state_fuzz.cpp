// Save states: the input is a state without its bulk (fuzz_state.h),
// loaded into a running game program. A state that loads is run on for a
// part of a frame (a whole frame of the instrumented machine takes a
// quarter of a second), and the machine then goes back to a state of its
// own, so that every input meets the same machine.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/frontend_sdl.h"
#include "fuzz_scratch.h"
#include "fuzz_state.h"

namespace {

// Scheduler steps after a load: sound samples, line phases and device
// events, about a tenth of a frame.
constexpr int kStepsAfterLoad = 150;

struct Rig {
  port::Port port;
  std::vector<fuzz::GuestState> starts; // one per guest run
};

Rig* g_rig = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_rig = new Rig;
  for (size_t run = 0; run < fuzz::kGuestRunCount; ++run) {
    port::Port port;
    const fuzz::GuestRun& guest = fuzz::kGuestRuns[run];
    fuzz::StartGuest(port, guest.guest, fuzz::ScratchFolder() + "/" + guest.guest);
    fuzz::RunFrames(port, guest.frames);
    g_rig->starts.push_back(fuzz::SaveGuestState(port, run));
    port.Shutdown();
  }
  fuzz::StartGuest(g_rig->port, fuzz::kGuestRuns[0].guest, fuzz::ScratchFolder() + "/target");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const fuzz::GuestState& start = g_rig->starts[data[0] % g_rig->starts.size()];
  port::Port& port = g_rig->port;
  std::string message;
  if (!port.LoadStateData(fuzz::FillState(data + 1, size - 1, start.state, start.holes), message))
    return 0;
  for (int i = 0; i < kStepsAfterLoad; ++i)
    port.machine->Run();
  if (!port.LoadStateData(g_rig->starts[0].state, message)) {
    std::fprintf(stderr, "fuzz: the state at start does not load again: %s\n", message.c_str());
    std::abort();
  }
  return 0;
}
