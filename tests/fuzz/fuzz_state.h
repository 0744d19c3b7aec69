#pragma once
// The input form of the save-state target and the game program runs its
// states come from. A whole state is megabytes of memory images and the CD
// block's sector buffer, in which almost every change is one more valid
// state; the target's inputs leave those out, so that the fuzzer spends its
// changes on the header, the registers and the device records. An input is
// one byte that picks one of the guest runs below, then the state without
// those runs of bytes, which the target fills from its own state of that
// run before loading.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace port {
class Port;
}
namespace vantor::machine {
class Machine;
}

namespace fuzz {

// The two runs of a whole state that inputs leave out: the eight memories
// (each a 64-bit length and its bytes) after the header and the machine
// section's tag, and the sector buffer inside the CD block's record.
struct StateHoles {
  size_t memoriesAt = 0;
  size_t memoriesSize = 0;
  size_t sectorsAt = 0; // in the whole state
  size_t sectorsSize = 0;
};

// fuzz_state.cpp
// Finds the holes in a state that machine has just saved; false when the
// state is not laid out as this form expects.
bool FindStateHoles(const std::vector<uint8_t>& state, const vantor::machine::Machine& machine, StateHoles& holes);
// The input form of a whole state.
std::vector<uint8_t> CutState(const std::vector<uint8_t>& state, const StateHoles& holes);
// The whole state of an input, its holes filled from start (a whole state
// with the same holes); an input too short to reach a hole keeps it empty.
std::vector<uint8_t> FillState(const uint8_t* data, size_t size, const std::vector<uint8_t>& start,
                               const StateHoles& holes);

// The runs: a start-up program of the guest programs, run for some frames.
struct GuestRun {
  const char* guest;
  int frames;
};
constexpr GuestRun kGuestRuns[] = {
    {"front_pattern", 3}, {"movie_pads", 12}, {"video_state_scene", 8},
    {"pipeline_work", 20}, {"bios_backup", 6}, {"cd_read", 10},
};
constexpr size_t kGuestRunCount = sizeof kGuestRuns / sizeof kGuestRuns[0];

// Starts port headless on fuzz disc 1 with the guest as its start-up
// program, written into folder with the backup image beside it, recording
// the blocks it runs when recordBlocks names a file. The process stops when
// it does not start.
void StartGuest(port::Port& port, const char* guest, const std::string& folder, const std::string& recordBlocks = {});
// Runs frames frames with pads that change from frame to frame.
void RunFrames(port::Port& port, int frames);
// The whole state of the run, its holes and its input form.
struct GuestState {
  std::vector<uint8_t> state;
  StateHoles holes;
  std::vector<uint8_t> input; // the run's number, then the cut state
};
GuestState SaveGuestState(port::Port& port, size_t run);

} // namespace fuzz
