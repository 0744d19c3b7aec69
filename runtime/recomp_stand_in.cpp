// Stands in for the runtime's attach and shut-down until the dispatcher and
// the translated-code tables are attached to the machine: both processors
// get a runner that serves the native BIOS stubs (the dispatcher's first
// step) and leaves everything else to the interpreter.

#include "runtime/recomp.h"

#include "machine/hle_bios.h"
#include "machine/machine.h"

namespace vantor {

namespace {

bool ServeBios(machine::SH2& cpu, uint64_t, void*) {
  if (cpu.interruptPending)
    return false;
  const uint32_t offset = cpu.pc & 0x07FFFFFF;
  if (offset >= 0x00100000 || !hle::Run(cpu, offset))
    return false;
  ++machine::g_activity;
  cpu.idle = 0;
  return true;
}

} // namespace

void Attach(machine::Machine& machine, const Options&) {
  for (machine::SH2* cpu : {&machine.master, &machine.slave}) {
    cpu->runner = ServeBios;
    cpu->runnerContext = nullptr;
  }
}

void StateLoaded() {}
void ResetRunCounts() {}
void Finish() {}

} // namespace vantor
