/*
 * Reads assembled guest programs from disk and copies them into an emulated machine's memory.
 * LoadGuest builds a GuestProgram from an image, a load record and a symbol list; lookups and
 * placement then work on that object alone. Problems are reported with ADD_FAILURE, which fails
 * the test without stopping it, so callers carry on with 0, null or an empty program.
 */
#include "support/guest.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "machine/machine.h"

namespace testing_support {

namespace {

constexpr uint32_t kHighRamBase = 0x06000000;
constexpr uint32_t kHighRamSize = 0x100000;

// Where the image lands in the machine's memory, or null with the test
// failed when it does not fit there.
uint8_t* Destination(const GuestProgram& program, vantor::machine::Machine& machine) {
  // Summed in 64 bits so that an image near the top of the address space cannot wrap to a small
  // end and pass the checks: 0xFFFFFFF0 + 0x20 stays 0x100000010.
  const uint64_t end = uint64_t{program.loadAddress} + program.bytes.size();
  if (program.cpu == GuestCpu::kM68k) {
    if (end <= machine.soundRam.size())
      return machine.soundRam.data() + program.loadAddress;
  } else if (program.loadAddress >= kHighRamBase && end <= uint64_t{kHighRamBase} + kHighRamSize) {
    return machine.ramHigh + (program.loadAddress - kHighRamBase);
  }
  ADD_FAILURE() << "guest program at " << std::hex << program.loadAddress << " does not fit in the machine's memory";
  return nullptr;
}

} // namespace

std::string GuestPath(const std::string& file) {
  return std::string(SKYREND_GUEST_DIR) + "/" + file;
}

uint32_t GuestProgram::Symbol(const std::string& name) const {
  auto it = symbols.find(name);
  if (it == symbols.end()) {
    ADD_FAILURE() << "guest symbol not found: " << name;
    return 0;
  }
  return it->second;
}

const uint8_t* GuestProgram::At(uint32_t address) const {
  // Subtracting after the lower bound check avoids computing loadAddress + size, which could
  // overflow 32 bits.
  if (address < loadAddress || address - loadAddress >= bytes.size()) {
    ADD_FAILURE() << "guest address " << std::hex << address << " lies outside the program";
    return nullptr;
  }
  return bytes.data() + (address - loadAddress);
}

void GuestProgram::PlaceIn(vantor::machine::Machine& machine) const {
  if (uint8_t* to = Destination(*this, machine))
    std::memcpy(to, bytes.data(), bytes.size());
}

GuestProgram LoadGuest(const std::string& name) {
  GuestProgram program;
  std::ifstream bin(GuestPath(name + ".bin"), std::ios::binary);
  std::ifstream load(GuestPath(name + ".load"));
  std::string cpu, address;
  if (!bin || !(load >> cpu >> address)) {
    ADD_FAILURE() << "guest program not built: " << name;
    return program;
  }
  // Any other name in the load record selects the SH-2.
  program.cpu = cpu == "M68K" ? GuestCpu::kM68k : GuestCpu::kSh2;
  program.loadAddress = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
  program.bytes.assign(std::istreambuf_iterator<char>(bin), std::istreambuf_iterator<char>());
  std::ifstream sym(GuestPath(name + ".sym"));
  std::string line;
  while (std::getline(sym, line)) {
    std::istringstream fields(line);
    std::string symbolAddress, type, label;
    // Lines with fewer than three fields are skipped, and a repeated label keeps its last address.
    if (fields >> symbolAddress >> type >> label)
      program.symbols[label] = static_cast<uint32_t>(std::stoul(symbolAddress, nullptr, 16));
  }
  return program;
}

const GuestProgram& IdleGuest() {
  static const GuestProgram idle = LoadGuest("idle");
  return idle;
}

void IdleMaster(vantor::machine::Machine& machine) {
  IdleGuest().PlaceIn(machine);
  machine.master.pc = IdleGuest().Symbol("_start");
}

} // namespace testing_support
