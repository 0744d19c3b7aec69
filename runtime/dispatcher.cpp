// Stand-in for the dispatcher: it only serves the native BIOS stubs (its
// first step), so a disc boots and calls the BIOS; at every other
// instruction boundary the processor's interpreter takes one step.

#include "machine/hle_bios.h"
#include "runtime/runtime_state.h"

namespace vantor {

bool Dispatch(machine::SH2& cpu, uint64_t, void*) {
  if (cpu.interruptPending)
    return false;
  const uint32_t offset = cpu.pc & 0x07FFFFFF;
  if (offset >= 0x00100000 || !hle::Run(cpu, offset))
    return false;
  ++machine::g_activity;
  cpu.idle = 0;
  return true;
}

} // namespace vantor
