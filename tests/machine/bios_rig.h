#pragma once
// A machine with the native BIOS installed over a boot image whose program
// is a guest program, and a runner that serves the BIOS stubs the way the
// runtime's dispatcher does, so the guest calls the BIOS as the game would.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/hle_bios.h"
#include "machine/machine.h"
#include "interp_rig.h"
#include "tools/test_disc.h"

namespace bios_test {

using vantor::machine::Machine;
using vantor::machine::SH2;

// The dispatcher's first step: a program counter in the ROM area goes to the
// BIOS before anything else; with an interrupt pending nothing runs.
inline bool ServeBios(SH2& cpu, uint64_t, void*) {
  if (cpu.interruptPending)
    return false;
  const uint32_t offset = cpu.pc & 0x07FFFFFF;
  if (offset >= 0x00100000 || !vantor::hle::Run(cpu, offset))
    return false;
  ++vantor::machine::g_activity;
  cpu.idle = 0;
  return true;
}

struct BiosRig : interp_test::GuestRig {
  // backupPath "" keeps the backup image in memory.
  explicit BiosRig(const std::string& guest, const std::string& backupPath = "") : GuestRig(guest) {
    vantor::hle::BootImage image;
    image.ip = test_disc::BootArea(program.loadAddress, "BIOS TEST");
    image.program = program.bytes;
    image.loadAddress = program.loadAddress;
    vantor::hle::Install(*machine, image);
    vantor::hle::OpenBackup(backupPath);
    for (SH2* cpu : {&machine->master, &machine->slave})
      cpu->runner = ServeBios;
    PowerOn();
  }

  // The machine's power-on reset: both processors fetch their reset vectors
  // from the installed ROM image.
  void PowerOn() { machine->Reset(true); }

  void Run(SH2& which, uint64_t cycles) { total = which.Advance(total + cycles, total); }

  // Runs until the processor stands at address outside a delay slot.
  bool RunToAddress(SH2& which, uint32_t address, int limit = 200000) {
    for (int i = 0; i < limit; ++i) {
      if (which.pc == address && !which.delaySlot)
        return true;
      Step(which);
    }
    ADD_FAILURE() << "never reached " << std::hex << address << ", pc " << which.pc;
    return false;
  }

  uint8_t Byte(uint32_t address) { return Host(address)[0]; }
};

using interp_test::Expect;
using interp_test::ExpectResults;

} // namespace bios_test
