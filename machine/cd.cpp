#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"
#include "machine/music.h"

// The CD block: reset, the host interface, command dispatch, the status
// reports and the drive's period of 1/150 s (double speed).

namespace vantor::machine {

namespace {

constexpr uint16_t kHirqAfterReset = 0x0BE1;
constexpr uint32_t kPeriodsPerSecond = 150;
// Each command number outside the handled set is reported once per run.
bool g_cdUnknownReported[256] = {};

void LogTracks(const Machine& m) {
  if (!m.switches.cdLog.set)
    return;
  for (const Disc::Track& t : m.tracks)
    std::fprintf(stderr, "cd track %2u %s start %u end %u\n", t.number, t.control != 0 ? "data " : "audio",
                 t.startFad, t.endFad);
}

// Commands that only report the drive's status.
uint16_t PlainCommand(Machine& m, uint16_t flags) {
  m.CdReport(m.cd.status);
  return flags;
}

uint16_t UnknownCommand(Machine& m, uint8_t number) {
  if (!g_cdUnknownReported[number]) {
    g_cdUnknownReported[number] = true;
    const uint16_t* c = m.cd.command;
    std::fprintf(stderr, "CD drive: command %02X is not one this machine knows (%04X %04X %04X %04X)\n", number, c[0],
                 c[1], c[2], c[3]);
  }
  return PlainCommand(m, kHirqCmok);
}

} // namespace

const Disc::Track* CdTrackAt(const Machine& m, uint32_t fad) {
  const Disc::Track* found = nullptr;
  for (const Disc::Track& t : m.tracks) {
    if (t.startFad <= fad)
      found = &t;
  }
  return found;
}

const Disc::Track* CdTrackNumbered(const Machine& m, uint32_t number) {
  for (const Disc::Track& t : m.tracks) {
    if (t.number == number)
      return &t;
  }
  return nullptr;
}

uint16_t CdTrackInfo(const Machine& m, uint32_t fad) {
  const Disc::Track* t = CdTrackAt(m, fad);
  if (t == nullptr)
    return 0x4101;
  const uint8_t ctrlAdr = static_cast<uint8_t>(t->control << 4 | 1);
  return static_cast<uint16_t>(ctrlAdr << 8 | t->number);
}

void CdPositionReport(Machine& m, uint16_t first) {
  CdState& cd = m.cd;
  cd.response[0] = first;
  cd.response[1] = CdTrackInfo(m, cd.fad);
  cd.response[2] = static_cast<uint16_t>(0x0100 | ((cd.fad >> 16) & 0xFF));
  cd.response[3] = static_cast<uint16_t>(cd.fad & 0xFFFF);
}

void CdStatusReport(Machine& m, uint16_t first) {
  CdState& cd = m.cd;
  if (cd.status != kCdStandby) {
    CdPositionReport(m, first);
    return;
  }
  // In standby the drive knows no position.
  cd.response[0] = static_cast<uint16_t>((first & 0xFF00) | 0xFF);
  cd.response[1] = cd.response[2] = cd.response[3] = 0xFFFF;
}

uint32_t CdBuffered(const Machine& m) { return std::min(m.cd.sectorCount, kCdBufferSectors); }

void Machine::CdReset() {
  music.Stop();
  std::memset(&cd, 0, sizeof cd);
  cd.status = kCdPause;
  cd.hirq = kHirqAfterReset;
  // "CDBLOCK" until the first command or periodic report.
  cd.response[0] = 0x0043;
  cd.response[1] = 0x4442;
  cd.response[2] = 0x4C4F;
  cd.response[3] = 0x434B;
  cd.fad = 150;
  cd.playStart = 150;
  cd.periodicReports = true;
  cd.sectorLength = 2048;
  // The first period comes after 1/75 s, then 150 per second.
  cd.nextPeriod = now + clockRate / 75;
  LogTracks(*this);
}

uint16_t Machine::CdRead(uint32_t offset) {
  if (offset < 0x20000 || offset > 0x97FFF || (offset & 0xFFF8) == 0)
    return CdReadDataPort(*this);
  switch (offset & 0x3C) {
  case 0x08: return cd.hirq;
  case 0x0C: return cd.hirqMask;
  case 0x18: return cd.response[0];
  case 0x1C: return cd.response[1];
  case 0x20: return cd.response[2];
  case 0x24:
    // The host has the whole response: periodic reports may replace it now.
    cd.periodicReports = true;
    return cd.response[3];
  default: return 0;
  }
}

void Machine::CdWrite(uint32_t address, uint16_t value) {
  switch (address & 0x3C) {
  case 0x08: cd.hirq &= value; break; // the host clears flags by writing 0 bits
  case 0x0C: cd.hirqMask = value; break;
  case 0x18: cd.command[0] = value; break;
  case 0x1C: cd.command[1] = value; break;
  case 0x20: cd.command[2] = value; break;
  case 0x24:
    cd.command[3] = value;
    CdCommand();
    break;
  default: break;
  }
}

void Machine::CdReport(unsigned char status) { CdStatusReport(*this, static_cast<uint16_t>(status << 8 | 0x80)); }

void Machine::CdCommand() {
  const uint8_t number = static_cast<uint8_t>(cd.command[0] >> 8);
  ++g_activity;
  ++cdCommands[number];
  const bool log = switches.cdLog.set;
  if (log)
    std::fprintf(stderr, "cd cmd %02X %04X %04X %04X %04X (HIRQ %04X, buffered %u)\n", number, cd.command[0],
                 cd.command[1], cd.command[2], cd.command[3], cd.hirq, cd.buffered);
  uint16_t flags = kHirqCmok;
  switch (number) {
  case 0x00: flags = PlainCommand(*this, kHirqCmok); break;
  case 0x02: flags = CdGetToc(*this); break;
  case 0x03: flags = CdGetDiscInfo(*this); break;
  case 0x04: flags = PlainCommand(*this, kHirqCmok | kHirqEsel); break;
  case 0x06: flags = CdEndTransfer(*this); break;
  case 0x10: flags = CdPlay(*this); break;
  case 0x11: flags = CdSeek(*this); break;
  // Device connection and filters: partition 0 is the only buffer.
  case 0x30: case 0x42: case 0x44: case 0x46: flags = PlainCommand(*this, kHirqCmok | kHirqEsel); break;
  case 0x48: flags = CdResetSelector(*this); break;
  case 0x50: flags = CdGetBufferSize(*this); break;
  case 0x51: flags = CdGetSectorNumber(*this); break;
  case 0x52: flags = CdCalculateActualSize(*this); break;
  case 0x53: flags = CdGetActualSize(*this); break;
  case 0x60: flags = CdSetSectorLength(*this); break;
  case 0x61: flags = CdGetSectorData(*this, false); break;
  case 0x62: flags = CdDeleteSectorData(*this); break;
  case 0x63: flags = CdGetSectorData(*this, true); break;
  case 0x75: flags = PlainCommand(*this, kHirqCmok | kHirqEfls); break; // abort file
  default: flags = UnknownCommand(*this, number); break;
  }
  if (log)
    std::fprintf(stderr, "cd  -> %04X %04X %04X %04X\n", cd.response[0], cd.response[1], cd.response[2],
                 cd.response[3]);
  cd.hirq |= flags;
  // The response stays readable until the host reads CR4.
  cd.periodicReports = false;
}

void Machine::CdPeriodic() {
  cd.nextPeriod += clockRate / kPeriodsPerSecond;
  if (cd.status != kCdStandby)
    cd.hirq |= kHirqScdq;
  const uint16_t periodic = static_cast<uint16_t>((cd.status | 0x20) << 8 | 0x80);

  if (music.SectorPlayback()) {
    // CD audio: the player keeps the position; its end is the play's end.
    cd.fad = music.CurrentFAD();
    if (cd.reading && music.GetState() != music::kPlaying) {
      cd.hirq |= kHirqPend;
      cd.reading = false;
      cd.status = kCdPause;
      if (cd.periodicReports)
        CdStatusReport(*this, 0x2180);
    } else if (cd.periodicReports) {
      CdStatusReport(*this, periodic);
    }
    return;
  }

  // The report shows the position before this period's sector.
  if (cd.periodicReports)
    CdStatusReport(*this, periodic);
  if (!cd.reading)
    return;
  if (cd.fad >= cd.playEnd) {
    cd.hirq |= kHirqPend;
    ++g_activity;
    cd.reading = false;
    cd.status = kCdPause;
    return;
  }
  const uint32_t n = CdBuffered(*this);
  if (n >= kCdBufferSectors) {
    // Streaming stops; the host frees sectors and plays again.
    cd.hirq |= kHirqBful;
    ++g_activity;
    cd.reading = false;
    return;
  }
  uint8_t* block = cd.sectors[n];
  std::memset(block, 0, kCdUserBytes);
  if (readSector)
    readSector(cd.fad, block); // a failed read keeps what the reader left
  ++g_activity;
  cd.sectorCount = cd.buffered = n + 1;
  cd.hirq |= kHirqCsct;
  ++cd.fad;
}

} // namespace vantor::machine
