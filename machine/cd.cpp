#include "machine/machine.h"

// The CD block. The drive's period runs; the host interface is not
// modelled yet: its accesses answer like unmapped addresses and are counted.

namespace vantor::machine {

namespace {

constexpr uint16_t kHirqAfterReset = 0x0BE1;
constexpr uint16_t kHirqScdq = 0x0400; // subcode updated
constexpr uint8_t kStatusStandby = 2;

} // namespace

void Machine::CdReset() {
  cd = {};
  cd.status = 1;
  cd.hirq = kHirqAfterReset;
  cd.fad = 150;
  cd.playStart = 150;
  cd.periodicReports = true;
  cd.sectorLength = 2048;
  // The first period comes after 1/75 s, then 150 per second.
  cd.nextPeriod = now + clockRate / 75;
}

uint16_t Machine::CdRead(uint32_t) {
  ++standInAccesses[kStandInCd];
  return 0xFFFF;
}

void Machine::CdWrite(uint32_t, uint16_t) { ++standInAccesses[kStandInCd]; }

void Machine::CdPeriodic() {
  cd.nextPeriod += clockRate / 150;
  if (cd.status != kStatusStandby)
    cd.hirq |= kHirqScdq;
}

} // namespace vantor::machine
