#pragma once
// The disc as the CD block sees it, the CD block's record, and the CD
// block's commands grouped by the file that serves them. The host interface,
// reset and the drive's period are members of the machine (machine.h).
//
// Partition 0 is the only buffer: the selector and filter commands are
// acknowledged only, and the CD block's own file system is not modelled.

#include <cstddef>
#include <cstdint>

namespace vantor::machine {

class Machine;

struct Disc {
  struct Track {
    uint8_t number;
    uint8_t control; // Q-channel control nibble: 4 data, 0 audio
    uint32_t startFad;
    uint32_t endFad; // inclusive
  };
};

constexpr uint32_t kCdBufferSectors = 200;
constexpr uint32_t kCdUserBytes = 2048;
constexpr uint32_t kCdInfoWords = 204; // the table of contents: 102 entries of two words

// HIRQ flags.
constexpr uint16_t kHirqCmok = 0x0001; // command done
constexpr uint16_t kHirqDrdy = 0x0002; // data ready
constexpr uint16_t kHirqCsct = 0x0004; // sector stored
constexpr uint16_t kHirqBful = 0x0008; // buffer full
constexpr uint16_t kHirqPend = 0x0010; // play ended
constexpr uint16_t kHirqEsel = 0x0040; // selector set
constexpr uint16_t kHirqEhst = 0x0080; // host transfer ended
constexpr uint16_t kHirqEfls = 0x0200; // file system done
constexpr uint16_t kHirqScdq = 0x0400; // subcode updated

// Drive status.
constexpr uint8_t kCdPause = 1;
constexpr uint8_t kCdStandby = 2;
constexpr uint8_t kCdPlay = 3;

// The CD block's record. Saved as one raw image, so the field order, the
// explicit padding and the size are part of the save-state format.
struct CdState {
  uint16_t hirq;
  uint16_t hirqMask; // stored, no effect
  uint16_t response[4]; // CR1 to CR4 as the host reads them
  uint16_t command[4];  // CR1 to CR4 as the host wrote them
  uint8_t status;       // kCdPause, kCdStandby or kCdPlay
  uint8_t reserved0[3];
  uint32_t fad;       // pickup position
  uint32_t playEnd;   // exclusive
  uint32_t playStart; // start of the last play range
  uint32_t playMode;  // mode byte of the last play command; bits 0-3 repeat count
  uint32_t buffered;  // copy of sectorCount for the log
  bool reading;       // a play is in progress
  bool periodicReports; // periodic status reports may overwrite the response words
  uint16_t info[kCdInfoWords]; // words of the last table transfer
  uint8_t reserved1[2];
  uint32_t infoCount;    // words available in info
  uint32_t infoPosition; // words already read
  uint64_t nextPeriod;   // now of the next CD period
  uint8_t sectors[kCdBufferSectors][kCdUserBytes]; // user data only
  uint32_t sectorCount;  // 0 to kCdBufferSectors
  uint32_t sectorLength; // 2,048, 2,336, 2,340 or 2,352, as the host chose
  uint32_t actualSize;   // result of the size calculation, in 16-bit words
  uint32_t transferStart;
  uint32_t transferSectors;
  uint32_t transferPosition; // words read from the data port
  uint32_t transferWords;    // 0 = no sector data transfer
  bool deleteAfter;          // delete the transferred sectors when the transfer ends
  uint8_t reserved2[3];
  uint32_t transferred; // words read since the transfer was set up
  uint8_t reserved3[4];
};

static_assert(sizeof(CdState) == 410112);
static_assert(offsetof(CdState, info) == 46 && offsetof(CdState, infoCount) == 456);
static_assert(offsetof(CdState, sectors) == 472 && offsetof(CdState, sectorCount) == 410072);
static_assert(offsetof(CdState, deleteAfter) == 410100 && offsetof(CdState, transferred) == 410104);

// cd.cpp: the debug log, tracks and the reports shared by the commands
const Disc::Track* CdTrackAt(const Machine& m, uint32_t fad); // the last track starting at or before fad
const Disc::Track* CdTrackNumbered(const Machine& m, uint32_t number);
uint16_t CdTrackInfo(const Machine& m, uint32_t fad); // (ctrlAdr << 8) | track number
void CdPositionReport(Machine& m, uint16_t first);    // CR1 := first, CR2 to CR4 from the pickup position
void CdStatusReport(Machine& m, uint16_t first);      // the same, or the standby form
uint32_t CdBuffered(const Machine& m);                // sectors in the buffer

// cd_drive.cpp: the disc and the drive (0x02, 0x03, 0x10, 0x11); each
// returns its HIRQ flags
uint16_t CdGetToc(Machine& m);
uint16_t CdGetDiscInfo(Machine& m);
uint16_t CdPlay(Machine& m);
uint16_t CdSeek(Machine& m);

// cd_transfer.cpp: the sector buffer and the data port (0x06, 0x48, 0x50 to
// 0x53, 0x60 to 0x63)
uint16_t CdEndTransfer(Machine& m);
uint16_t CdResetSelector(Machine& m);
uint16_t CdGetBufferSize(Machine& m);
uint16_t CdGetSectorNumber(Machine& m);
uint16_t CdCalculateActualSize(Machine& m);
uint16_t CdGetActualSize(Machine& m);
uint16_t CdSetSectorLength(Machine& m);
uint16_t CdGetSectorData(Machine& m, bool deleteAfter);
uint16_t CdDeleteSectorData(Machine& m);
uint16_t CdReadDataPort(Machine& m);

} // namespace vantor::machine
