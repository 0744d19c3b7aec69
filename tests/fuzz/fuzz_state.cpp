/*
 * Splits a saved state into the bytes worth mutating and two bulky runs, and joins them again.
 * SaveGuestState saves the port's state, has FindStateHoles locate the runs by measuring the
 * memories and searching for the CD record, then keeps what CutState leaves as the input.
 * FillState goes the other way, taking the runs from a start state whose holes have the same
 * offsets. StartGuest and RunFrames bring a port to the point where it is saved.
 */
#include "fuzz_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "frontend/frontend_sdl.h"
#include "fuzz_discs.h"
#include "machine/machine.h"

namespace fuzz {

namespace {

constexpr size_t kMemoriesAt = 40 + 4; // the header, then the tag MACH
constexpr int kMemories = 8;

} // namespace

bool FindStateHoles(const std::vector<uint8_t>& state, const vantor::machine::Machine& machine, StateHoles& holes) {
  size_t at = kMemoriesAt;
  for (int i = 0; i < kMemories; ++i) {
    uint64_t length = 0;
    if (state.size() < at + sizeof length)
      return false;
    std::memcpy(&length, state.data() + at, sizeof length);
    at += sizeof length;
    // at never passes state.size() here, so the subtraction cannot wrap, whereas at + length could
    // with a huge 64-bit length.
    if (state.size() - at < length)
      return false;
    at += length;
  }
  holes.memoriesAt = kMemoriesAt;
  holes.memoriesSize = at - kMemoriesAt;

  // The CD block's record is stored as its raw image, after the scheduler
  // values and the other device records.
  const auto* record = reinterpret_cast<const uint8_t*>(&machine.cd);
  // The match is byte for byte, so the machine must not have run since the save. Starting behind
  // the memories also keeps the sector hole after the memory hole, the order CutState and
  // FillState rely on. On failure the memory fields of holes are already set, so holes counts only
  // when the result is true.
  const auto found = std::search(state.begin() + static_cast<std::ptrdiff_t>(at), state.end(), record,
                                 record + sizeof machine.cd);
  if (found == state.end())
    return false;
  holes.sectorsAt = static_cast<size_t>(found - state.begin()) + offsetof(vantor::machine::CdState, sectors);
  holes.sectorsSize = sizeof machine.cd.sectors;
  return true;
}

std::vector<uint8_t> CutState(const std::vector<uint8_t>& state, const StateHoles& holes) {
  std::vector<uint8_t> cut(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(holes.memoriesAt));
  cut.insert(cut.end(), state.begin() + static_cast<std::ptrdiff_t>(holes.memoriesAt + holes.memoriesSize),
             state.begin() + static_cast<std::ptrdiff_t>(holes.sectorsAt));
  cut.insert(cut.end(), state.begin() + static_cast<std::ptrdiff_t>(holes.sectorsAt + holes.sectorsSize),
             state.end());
  return cut;
}

std::vector<uint8_t> FillState(const uint8_t* data, size_t size, const std::vector<uint8_t>& start,
                               const StateHoles& holes) {
  std::vector<uint8_t> state;
  state.reserve(size + holes.memoriesSize + holes.sectorsSize);
  size_t used = 0;
  // Copies up to count input bytes and tells whether any are left. With memoriesAt at 44, a
  // 44-byte input ends there and gets no memories, while a 45-byte one gets them and then its last
  // byte.
  auto take = [&](size_t count) {
    count = std::min(count, size - used);
    state.insert(state.end(), data + used, data + used + count);
    used += count;
    return used < size;
  };
  auto fill = [&](size_t at, size_t count) {
    state.insert(state.end(), start.begin() + static_cast<std::ptrdiff_t>(at),
                 start.begin() + static_cast<std::ptrdiff_t>(at + count));
  };
  if (take(holes.memoriesAt)) {
    fill(holes.memoriesAt, holes.memoriesSize);
    if (take(holes.sectorsAt - holes.memoriesAt - holes.memoriesSize)) {
      fill(holes.sectorsAt, holes.sectorsSize);
      take(size - used);
    }
  }
  return state;
}

void StartGuest(port::Port& port, const char* guest, const std::string& folder, const std::string& recordBlocks) {
  test_disc::DiscContents contents = FuzzDiscContents(1);
  contents.program = GuestBytes(guest);
  test_disc::DiscPaths paths;
  std::string error;
  if (!test_disc::MakeTestDisc(contents, folder, "disc", paths, error)) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::exit(1);
  }
  port.options.disc = paths.cue;
  port.options.backup = folder + "/backup.bin";
  port.options.headless = true;
  port.options.recordBlocks = recordBlocks;
  if (!port.Init()) {
    std::fprintf(stderr, "fuzz: the game program did not start on %s\n", paths.cue.c_str());
    std::exit(1);
  }
}

void RunFrames(port::Port& port, int frames) {
  for (int i = 0; i < frames; ++i) {
    // One bit walks from 0x0100 at frame 0 to 0x8000 at frame 7, then starts over; the second pad
    // holds 0x8000 on frames 0, 3, 6 and so on.
    port.pads[0] = static_cast<uint16_t>(0x0100 << (i % 8));
    port.pads[1] = static_cast<uint16_t>(i % 3 == 0 ? 0x8000 : 0);
    port.RunFrame();
  }
}

GuestState SaveGuestState(port::Port& port, size_t run) {
  GuestState saved;
  port.SaveStateData(saved.state);
  if (!FindStateHoles(saved.state, *port.machine, saved.holes)) {
    std::fprintf(stderr, "fuzz: the state of %s is not laid out as the input form expects\n", kGuestRuns[run].guest);
    std::exit(1);
  }
  saved.input.push_back(static_cast<uint8_t>(run));
  const std::vector<uint8_t> cut = CutState(saved.state, saved.holes);
  saved.input.insert(saved.input.end(), cut.begin(), cut.end());
  return saved;
}

} // namespace fuzz
