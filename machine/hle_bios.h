#pragma once
// The console's BIOS, served in host code. The installed ROM image holds only
// the reset vectors; ROM addresses 0x1000-0x10F8 (every fourth byte) and
// 0x2000-0x23FF are service stubs. When a processor's program counter stands
// on one, the dispatcher calls Run, which does what the BIOS routine would do
// and moves the processor on. The boot stub builds the BIOS work area in high
// work RAM and starts the disc's boot code.

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {
struct Archive;
}

namespace vantor::machine {
class Machine;
struct SH2;
} // namespace vantor::machine

namespace vantor::hle {

// What the boot copies into memory, as the front end read it from the disc.
struct BootImage {
  std::vector<uint8_t> ip;      // the disc's boot area
  std::vector<uint8_t> program; // the disc's first program file
  uint32_t loadAddress = 0;     // where the program goes
};

// hle_bios.cpp: installation, boot and the save-state section
// Fills the ROM image, hands it to the machine and keeps the boot image for
// every later boot; forgets an earlier installation.
void Install(machine::Machine& machine, BootImage image);
bool Active();
// Opens the backup memory image that the backup library works on; false
// (with the reason on standard error) when the path can't hold one.
bool OpenBackup(const std::string& path);
void Serialize(Archive& archive);

// hle_bios_services.cpp: the stubs
// True when pc (the address with the cache-area bits removed) is a stub:
// the service has run, its cycles are charged and pc is where the processor
// goes next. False when nothing is installed or pc is no stub.
bool Run(machine::SH2& cpu, uint32_t pc);

} // namespace vantor::hle
