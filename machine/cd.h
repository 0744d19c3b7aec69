#pragma once
// The disc as the CD block sees it, and the CD block's record.

#include <cstdint>

namespace vantor::machine {

struct Disc {
  struct Track {
    uint8_t number;
    uint8_t control; // 4 data, 0 audio
    uint32_t startFad;
    uint32_t endFad;
  };
};

// The CD block's state. The host interface and the drive come with the CD
// block itself; the scheduler needs only the period.
struct CdState {
  uint16_t hirq;
  uint8_t status; // 1 pause, 2 standby, 3 play
  uint32_t fad;
  uint32_t playStart;
  uint32_t sectorLength;
  bool periodicReports;
  uint64_t nextPeriod; // now of the next CD period
};

} // namespace vantor::machine
