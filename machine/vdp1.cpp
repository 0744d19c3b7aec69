#include "machine/machine.h"

// VDP1 register glue. The registers and the command-table walk are not
// modelled yet: accesses answer like unmapped addresses and are counted.

namespace vantor::machine {

void Machine::Vdp1Draw() {}

void Machine::Vdp1DrawEnd() {
  vdp.drawEnded = true;
  vdp.drawEnd = 0;
  ScuRaise(13);
  ScuTriggerDma(6);
}

uint16_t Machine::Vdp1ReadRegister(uint32_t) {
  ++standInAccesses[kStandInVdp1];
  return 0xFFFF;
}

void Machine::Vdp1WriteRegister(uint32_t, uint16_t) { ++standInAccesses[kStandInVdp1]; }

} // namespace vantor::machine
