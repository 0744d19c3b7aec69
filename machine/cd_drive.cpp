#include <algorithm>
#include <cstdio>

#include "machine/machine.h"
#include "machine/music.h"

// The CD block's disc and drive commands: the table of contents, the disc
// layout, play and seek. A play of a data range streams sectors into the
// buffer, one per CD period; a play of an audio range goes to the CD-audio
// player.

namespace vantor::machine {

namespace {

constexpr uint32_t kFadMask = 0x7FFFFF;
constexpr uint32_t kFadFlag = 0x800000;    // a frame address, not a track
constexpr uint32_t kUnchanged = 0xFFFFFF;  // keep the last start, end or position
constexpr uint32_t kFirstFad = 150;
constexpr uint32_t kTocEntries = kCdInfoWords / 2;

uint8_t CtrlAdr(const Disc::Track& t) { return static_cast<uint8_t>(t.control << 4 | 1); }

// 24-bit value from the low byte of one command word and the next word.
uint32_t Wide(uint16_t high, uint16_t low) { return static_cast<uint32_t>(high & 0xFF) << 16 | low; }

void TocEntry(CdState& cd, uint32_t entry, uint16_t high, uint16_t low) {
  cd.info[2 * entry] = high;
  cd.info[2 * entry + 1] = low;
}

// The track a track-mode play names: the first track for numbers below it,
// else the track numbered min(t, last track's number), which may be missing.
const Disc::Track* NamedTrack(const Machine& m, uint32_t t) {
  const Disc::Track& first = m.tracks.front();
  if (t < first.number)
    return &first;
  return CdTrackNumbered(m, std::min<uint32_t>(t, m.tracks.back().number));
}

uint32_t PlayStart(const Machine& m, uint32_t s) {
  if (s == kUnchanged)
    return m.cd.playStart;
  if (s & kFadFlag)
    return s & kFadMask;
  if (m.tracks.empty())
    return kFirstFad;
  const Disc::Track* t = NamedTrack(m, m.cd.command[1] >> 8);
  return t != nullptr ? t->startFad : m.leadOut;
}

uint32_t PlayEnd(const Machine& m, uint32_t e, uint32_t start) {
  if (e == kUnchanged)
    return m.cd.playEnd;
  if (m.cd.command[2] & 0x80)
    return (e & kFadMask) + start; // a sector count
  if (e == 0 || m.tracks.empty())
    return m.leadOut;
  const Disc::Track* r = NamedTrack(m, m.cd.command[3] >> 8);
  if (r == nullptr)
    return m.leadOut;
  if (r->endFad >= r->startFad)
    return r->endFad + 1;
  for (const Disc::Track& t : m.tracks) {
    if (t.number > r->number)
      return t.startFad;
  }
  return m.leadOut;
}

} // namespace

uint16_t CdGetToc(Machine& m) {
  CdState& cd = m.cd;
  std::fill(cd.info, cd.info + kCdInfoWords, 0xFFFF);
  for (const Disc::Track& t : m.tracks) {
    if (t.number >= 1 && t.number <= 99)
      TocEntry(cd, t.number - 1u, static_cast<uint16_t>(CtrlAdr(t) << 8 | ((t.startFad >> 16) & 0xFF)),
               static_cast<uint16_t>(t.startFad & 0xFFFF));
  }
  uint16_t firstTrack = 0x4101, lastTrack = 0x4101;
  uint8_t lastCtrlAdr = 0x41;
  if (!m.tracks.empty()) {
    const Disc::Track& first = m.tracks.front();
    const Disc::Track& last = m.tracks.back();
    firstTrack = static_cast<uint16_t>(CtrlAdr(first) << 8 | first.number);
    lastTrack = static_cast<uint16_t>(CtrlAdr(last) << 8 | last.number);
    lastCtrlAdr = CtrlAdr(last);
  }
  TocEntry(cd, kTocEntries - 3, firstTrack, 0);
  TocEntry(cd, kTocEntries - 2, lastTrack, 0);
  TocEntry(cd, kTocEntries - 1, static_cast<uint16_t>(lastCtrlAdr << 8 | ((m.leadOut >> 16) & 0xFF)),
           static_cast<uint16_t>(m.leadOut & 0xFFFF));
  cd.infoCount = kCdInfoWords;
  cd.infoPosition = 0;
  cd.response[0] = static_cast<uint16_t>(cd.status << 8);
  cd.response[1] = kCdInfoWords;
  cd.response[2] = cd.response[3] = 0;
  return kHirqCmok | kHirqDrdy;
}

uint16_t CdGetDiscInfo(Machine& m) {
  CdState& cd = m.cd;
  cd.response[0] = static_cast<uint16_t>(cd.status << 8);
  cd.response[1] = 0;
  cd.response[2] = 0x0100;
  cd.response[3] = 0;
  return kHirqCmok;
}

uint16_t CdPlay(Machine& m) {
  CdState& cd = m.cd;
  const uint32_t s = Wide(cd.command[0], cd.command[1]);
  const uint32_t e = Wide(cd.command[2], cd.command[3]);
  const uint8_t mode = static_cast<uint8_t>(cd.command[2] >> 8);
  if (m.music.SectorPlayback())
    cd.fad = m.music.CurrentFAD();

  if (s == kUnchanged && e == kUnchanged && mode == 0xFF) {
    if (m.switches.cdLog.set)
      std::fprintf(stderr, "cd 10 resume at %u\n", cd.fad);
    m.music.Resume();
    cd.status = kCdPlay;
    cd.reading = true;
    CdPositionReport(m, 0x0380);
    return kHirqCmok;
  }

  const uint32_t start = PlayStart(m, s);
  const uint32_t end = std::min(m.leadOut, PlayEnd(m, e, start));
  if (mode != 0xFF)
    cd.playMode = mode;
  // Mode bit 7 keeps the pickup where it is when it already lies in the range.
  if ((mode != 0xFF && !(mode & 0x80)) || cd.fad < start || cd.fad >= end)
    cd.fad = start;
  cd.playEnd = end;
  cd.playStart = start;
  m.music.Stop();

  const Disc::Track* track = CdTrackAt(m, cd.fad);
  const bool audio = track != nullptr && !(track->control & 4);
  if (m.switches.cdLog.set)
    std::fprintf(stderr, "cd 10 play start=%06X end=%06X mode=%02X -> FAD %u..%u (%s), caller PC %08X PR %08X\n", s, e,
                 mode, start, end, audio ? "CDDA" : "data", m.master.pc, m.master.pr);
  if (audio)
    m.music.PlaySectors(cd.fad, end, static_cast<int>(cd.playMode & 0xF));
  cd.status = kCdPlay;
  cd.reading = true;
  CdPositionReport(m, 0x0480);
  return kHirqCmok;
}

uint16_t CdSeek(Machine& m) {
  CdState& cd = m.cd;
  const uint32_t t = Wide(cd.command[0], cd.command[1]);
  if (m.music.SectorPlayback())
    cd.fad = m.music.CurrentFAD();
  if (m.switches.cdLog.set)
    std::fprintf(stderr, "cd 11 seek target=%06X (%s) at %u\n", t,
                 t == kUnchanged ? "pause" : (t != 0 ? "seek" : "stop"), cd.fad);
  cd.reading = false;
  if (t == kUnchanged) {
    m.music.Pause();
    cd.status = kCdPause;
  } else {
    m.music.Stop();
    if (t == 0) {
      cd.status = kCdStandby;
      cd.response[0] = 0x02FF;
      cd.response[1] = cd.response[2] = cd.response[3] = 0xFFFF;
      return kHirqCmok;
    }
    cd.status = kCdPause;
    if (t & kFadFlag) {
      cd.fad = t & kFadMask;
    } else if (const Disc::Track* track = CdTrackNumbered(m, cd.command[1] >> 8)) {
      cd.fad = track->startFad;
    }
  }
  CdPositionReport(m, 0x0180);
  return kHirqCmok;
}

} // namespace vantor::machine
