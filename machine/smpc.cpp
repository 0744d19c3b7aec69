#include "machine/machine.h"

// SMPC registers and commands. Commands are accepted and complete after
// their delay, but their effects are not modelled yet: each completion is
// counted.

namespace vantor::machine {

namespace {

constexpr uint32_t kComreg = 0x1F, kSf = 0x63;
constexpr uint64_t kCommandCycles = 240;
constexpr uint64_t kResetCommandCycles = 200000; // resets and clock changes

} // namespace

SmpcState SmpcInitial() {
  SmpcState smpc = {};
  smpc.sr = 0x80;
  smpc.resetDisabled = true;
  return smpc;
}

void Machine::SmpcWrite(uint32_t reg, uint8_t value) {
  switch (reg & 0x7F) {
  case kComreg:
    if (smpc.commandDue != 0)
      return;
    smpc.comreg = value;
    ++smpcCommands[value];
    smpc.commandDue =
        now + (value >= 0x0D && value <= 0x0F ? kResetCommandCycles : kCommandCycles);
    break;
  case kSf:
    smpc.sf = 1;
    break;
  default:
    ++standInAccesses[kStandInSmpc];
    break;
  }
}

void Machine::SmpcCommand() {
  ++standInAccesses[kStandInSmpc];
  smpc.oreg[31] = smpc.comreg;
  smpc.sf = 0;
}

void Machine::SmpcFramePoint() {}

} // namespace vantor::machine
