#pragma once
// Loading the guest programs that the build assembles from tests/guest/,
// and placing them in a machine where they were linked.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantor::machine {
class Machine;
}

namespace testing_support {

enum class GuestCpu { kSh2, kM68k };

struct GuestProgram {
  std::vector<uint8_t> bytes;              // flat image; bytes[0] lives at loadAddress
  std::map<std::string, uint32_t> symbols; // label -> address
  GuestCpu cpu = GuestCpu::kSh2;
  uint32_t loadAddress = 0; // the address the build linked it at

  uint32_t Symbol(const std::string& name) const; // fails the test when missing
  // The image's bytes from that guest address on; fails the test (and gives
  // null) when the address lies outside the image.
  const uint8_t* At(uint32_t address) const;
  // Copies the image into the machine at its load address: an SH-2 program
  // into high work RAM, a 68000 program into sound RAM. Straight into the
  // memory, past the processors' counters and code tracking.
  void PlaceIn(vantor::machine::Machine& machine) const;
};

// Loads <name>.bin, <name>.sym and <name>.load from the guest output folder;
// fails the running test (and returns an empty program) when they are
// missing.
GuestProgram LoadGuest(const std::string& name);

// Absolute path of a file in the guest output folder.
std::string GuestPath(const std::string& file);

// The "idle" guest, loaded once: a branch to itself at _start. A processor
// sent there waits, so the machine runs its devices without a program.
const GuestProgram& IdleGuest();
// Places the idle guest and sends the master processor to it.
void IdleMaster(vantor::machine::Machine& machine);

} // namespace testing_support
