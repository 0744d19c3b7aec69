#include <algorithm>
#include <cstring>

#include "machine/machine.h"

// The CD block's sector buffer (partition 0, the only one) and the data
// port: counting, sizing, deleting and transferring buffered sectors, and
// the table data of the last table command.

namespace vantor::machine {

namespace {

constexpr uint16_t kLastSector = 0xFFFF; // as an offset: the last buffered sector
constexpr uint16_t kAllSectors = 0xFFFF; // as a count: every sector from the offset

struct Range {
  uint32_t first = 0;
  uint32_t count = 0;
  bool accepted = false;
};

uint32_t Partition(const CdState& cd) { return cd.command[2] >> 8; }

// The buffered sectors a command names by offset (CR2) and count (CR4).
Range SectorRange(const Machine& m) {
  const uint32_t n = CdBuffered(m);
  const uint32_t o = m.cd.command[1];
  const uint32_t k = m.cd.command[3];
  if (o == kLastSector)
    return {n - 1, 1, n > 0 && (k == kAllSectors || k == 1)};
  if (k == kAllSectors)
    return {o, o < n ? n - o : 0, o < n};
  return {o, k, k > 0 && o < n && o + k <= n};
}

// Removes count sectors at first; the later ones move down.
void RemoveSectors(CdState& cd, uint32_t n, uint32_t first, uint32_t count) {
  std::memmove(cd.sectors[first], cd.sectors[first + count], size_t(n - first - count) * kCdUserBytes);
  cd.sectorCount = cd.buffered = n - count;
}

// The status byte of a size or delete command: the drive's status, with the
// reject bit when the range is not accepted; 0xFF for another partition,
// whose range is never accepted.
uint8_t RangeStatus(const Machine& m, Range& range) {
  if (Partition(m.cd) != 0)
    return 0xFF;
  range = SectorRange(m);
  return range.accepted ? m.cd.status : static_cast<uint8_t>(m.cd.status | 0x80);
}

void RangeReport(Machine& m, uint8_t statusByte) {
  CdStatusReport(m, static_cast<uint16_t>(statusByte << 8 | 0x80));
}

uint16_t StatusWord(const CdState& cd) { return static_cast<uint16_t>(cd.status << 8); }

} // namespace

uint16_t CdEndTransfer(Machine& m) {
  CdState& cd = m.cd;
  if (cd.transferWords != 0) {
    const uint32_t words = cd.transferred;
    const uint32_t n = CdBuffered(m);
    if (cd.deleteAfter && cd.transferStart < n)
      RemoveSectors(cd, n, cd.transferStart, std::min(cd.transferSectors, n - cd.transferStart));
    cd.deleteAfter = false;
    cd.transferWords = cd.transferSectors = cd.transferPosition = cd.transferred = 0;
    cd.response[0] = static_cast<uint16_t>(StatusWord(cd) | ((words >> 16) & 0xFF));
    cd.response[1] = static_cast<uint16_t>(words & 0xFFFF);
  } else if (cd.infoCount != 0) {
    cd.response[0] = StatusWord(cd);
    cd.response[1] = static_cast<uint16_t>(cd.infoPosition);
  } else {
    cd.response[0] = static_cast<uint16_t>(StatusWord(cd) | 0xFF);
    cd.response[1] = 0xFFFF;
  }
  cd.response[2] = cd.response[3] = 0;
  cd.infoCount = cd.infoPosition = 0;
  return kHirqCmok | kHirqEhst;
}

uint16_t CdResetSelector(Machine& m) {
  CdState& cd = m.cd;
  cd.hirq &= static_cast<uint16_t>(~kHirqBful);
  cd.sectorCount = cd.buffered = 0;
  cd.transferWords = cd.transferSectors = cd.transferPosition = cd.transferred = 0;
  cd.deleteAfter = false;
  m.CdReport(cd.status);
  return kHirqCmok | kHirqEsel;
}

uint16_t CdGetBufferSize(Machine& m) {
  CdState& cd = m.cd;
  cd.response[0] = StatusWord(cd);
  cd.response[1] = static_cast<uint16_t>(kCdBufferSectors - CdBuffered(m));
  cd.response[2] = 0x1800;
  cd.response[3] = kCdBufferSectors;
  return kHirqCmok;
}

uint16_t CdGetSectorNumber(Machine& m) {
  CdState& cd = m.cd;
  cd.response[0] = StatusWord(cd);
  cd.response[1] = cd.response[2] = 0;
  cd.response[3] = static_cast<uint16_t>(Partition(cd) == 0 ? CdBuffered(m) : 0);
  return kHirqCmok;
}

uint16_t CdCalculateActualSize(Machine& m) {
  Range range;
  const uint8_t statusByte = RangeStatus(m, range);
  if (range.accepted)
    m.cd.actualSize = m.cd.sectorLength / 2 * range.count;
  RangeReport(m, statusByte);
  return range.accepted ? kHirqCmok | kHirqEsel : kHirqCmok;
}

uint16_t CdGetActualSize(Machine& m) {
  CdState& cd = m.cd;
  cd.response[0] = static_cast<uint16_t>(StatusWord(cd) | ((cd.actualSize >> 16) & 0xFF));
  cd.response[1] = static_cast<uint16_t>(cd.actualSize & 0xFFFF);
  cd.response[2] = cd.response[3] = 0;
  return kHirqCmok;
}

uint16_t CdSetSectorLength(Machine& m) {
  static const uint32_t lengths[4] = {2048, 2336, 2340, 2352};
  CdState& cd = m.cd;
  const uint32_t choice = cd.command[0] & 0xFF;
  if (choice < 4)
    cd.sectorLength = lengths[choice];
  m.CdReport(cd.status);
  return kHirqCmok | kHirqEsel;
}

uint16_t CdGetSectorData(Machine& m, bool deleteAfter) {
  CdState& cd = m.cd;
  if (Partition(cd) != 0) {
    CdStatusReport(m, 0xFF80);
    return kHirqCmok;
  }
  const Range range = SectorRange(m);
  if (!range.accepted) {
    RangeReport(m, static_cast<uint8_t>(cd.status | 0x80));
    return kHirqCmok;
  }
  cd.transferPosition = 0;
  cd.transferred = 0;
  cd.transferStart = range.first;
  cd.transferSectors = range.count;
  cd.deleteAfter = deleteAfter;
  cd.transferWords = range.count * (cd.sectorLength / 2);
  cd.response[0] = static_cast<uint16_t>(StatusWord(cd) | 0x40);
  cd.response[1] = cd.response[2] = cd.response[3] = 0;
  return kHirqCmok | kHirqDrdy;
}

uint16_t CdDeleteSectorData(Machine& m) {
  Range range;
  const uint8_t statusByte = RangeStatus(m, range);
  if (range.accepted)
    RemoveSectors(m.cd, CdBuffered(m), range.first, range.count);
  RangeReport(m, statusByte);
  return kHirqCmok | kHirqEhst;
}

uint16_t CdReadDataPort(Machine& m) {
  CdState& cd = m.cd;
  if (cd.transferWords != 0) {
    if (cd.transferPosition >= cd.transferWords)
      return 0xFFFF;
    ++cd.transferred;
    const uint32_t p = cd.transferPosition++;
    const uint32_t w = cd.sectorLength / 2;
    if (w == 0)
      return 0; // only a foreign state has no sector length
    const uint32_t s = cd.transferStart + p / w;
    const uint32_t b = (p % w) * 2;
    // Words past the 2,048 stored bytes of a longer sector read 0.
    if (s >= CdBuffered(m) || b >= kCdUserBytes)
      return 0;
    return static_cast<uint16_t>(cd.sectors[s][b] << 8 | cd.sectors[s][b + 1]);
  }
  if (cd.infoPosition >= cd.infoCount || cd.infoPosition >= kCdInfoWords)
    return 0xFFFF;
  return cd.info[cd.infoPosition++];
}

} // namespace vantor::machine
