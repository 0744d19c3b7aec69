/*
 * Delivers CD audio one stereo frame per call of Next, out of a buffer that holds one sector. A
 * play covers either a range of sectors or a run of tracks; both kinds share the buffer, the state
 * and the repeat count, and sectorMode selects the loader. Starting a play only sets the position
 * and marks the buffer as used up, so the first read happens in the following Next. The reader
 * callbacks must be set before a play is started.
 */
#include "machine/music.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "machine/state.h"

namespace vantor::music {

namespace {

// Repeat counts from this value up are never decremented. Smaller ones count extra passes: 2 plays
// the material three times.
constexpr int32_t kRepeatForever = 15;
constexpr uint64_t kStatusEvery = 44100; // one emulated second of Next calls

unsigned long long Calls(const Player& p) { return static_cast<unsigned long long>(p.calls); }

// Every delivered frame, when VANTOR_CD_SOURCE_DUMP names a file: opened at
// the first frame, for the whole run.
struct SourceDump {
  // Set before the file is opened, so a missing name or a failed open is not tried again and the
  // error is printed once.
  bool opened = false;
  std::FILE* file = nullptr;
  ~SourceDump() {
    if (file != nullptr)
      std::fclose(file);
  }
  void Append(const uint8_t* frame, const Switch& dump) {
    if (!opened) {
      opened = true;
      if (const char* path = dump.Text()) {
        file = std::fopen(path, "wb");
        if (file == nullptr)
          std::fprintf(stderr, "music: cannot create the CD-audio dump '%s'\n", path);
      }
    }
    if (file != nullptr)
      std::fwrite(frame, 1, 4, file);
  }
};

// Shared by all players in the process: the first one to deliver a frame decides the file, and the
// destructor closes it at exit.
SourceDump g_dump;

void StatusLine(const Player& p, bool loadFailed) {
  if (!p.log || p.calls % kStatusEvery != 0)
    return;
  std::fprintf(stderr, "music: %llu calls, %llu delivered, %llu silent, state %d track %d sector %u%s\n", Calls(p),
               static_cast<unsigned long long>(p.delivered), static_cast<unsigned long long>(p.silent), p.state,
               p.track, p.sector, loadFailed ? " (load failed)" : "");
}

void LogControl(const Player& p, const char* name) {
  if (p.log)
    std::fprintf(stderr, "music: %s (state %d track %d, sample %llu)\n", name, p.state, p.track, Calls(p));
}

// Loads the next sector of a sector-mode play; false when the play ends.
bool LoadRangeSector(Player& p) {
  // The end is exclusive: for 150 to 152 the loads take 150 and 151, and the third one arrives
  // here to repeat or pause.
  if (p.nextFad >= p.endFad) {
    if (p.repeats == 0) {
      p.state = kPaused;
      return false;
    }
    if (p.repeats < kRepeatForever)
      --p.repeats;
    p.nextFad = p.startFad;
  }
  if (!p.sectorReader || !p.sectorReader(p.nextFad, p.data)) {
    std::fprintf(stderr, "CDDA: cannot read audio sector at FAD %u\n", p.nextFad);
    p.state = kStopped;
    return false;
  }
  // Advanced only after a good read, so while the buffer is in use nextFad is one past the sector
  // it holds. CurrentFAD relies on this.
  ++p.nextFad;
  p.frame = 0;
  return true;
}

// Loads the next sector of a track-mode play, moving on through the tracks;
// false when the play ends.
bool LoadTrackSector(Player& p) {
  // Runs twice at most: the first pass reads or moves to another track, and a move goes on only
  // with a positive length, so the second pass reads or stops.
  for (;;) {
    // Without the clamp a negative length would turn into a huge unsigned one. Play turns away
    // only a length of 0, so a negative one can get here and counts as an empty track.
    if (p.sector < static_cast<uint32_t>(std::max(p.trackLength, 0))) {
      if (!p.readTrackSector || !p.readTrackSector(p.track, p.sector, p.data)) {
        p.state = kStopped;
        return false;
      }
      ++p.sector;
      p.frame = 0;
      return true;
    }
    int32_t next = p.track + 1;
    if (p.track >= p.lastTrack) {
      if (p.repeats <= 0) {
        p.state = kPaused;
        return false;
      }
      if (p.repeats < kRepeatForever)
        --p.repeats;
      next = p.firstTrack;
    }
    p.track = next;
    p.sector = 0;
    p.trackLength = p.trackSectors ? p.trackSectors(next) : 0;
    // A track without sectors ends the play instead of being skipped: with tracks 2 to 5 and
    // nothing on 4, it stops after 3.
    if (p.trackLength <= 0) {
      p.state = kStopped;
      return false;
    }
  }
}

} // namespace

Player::Player() : Player(ReadRunSwitches().machine) {}

Player::Player(const MachineSwitches& switches)
    : log(switches.musicLog.set), sourceDump(switches.cdSourceDump) {}

void Player::SetDisc(Disc disc) {
  trackSectors = std::move(disc.trackSectors);
  readTrackSector = std::move(disc.readTrackSector);
}

void Player::SetSectorReader(std::function<bool(unsigned int, unsigned char*)> reader) {
  sectorReader = std::move(reader);
}

void Player::Stop() {
  LogControl(*this, "Stop");
  sectorMode = false;
  state = kStopped;
  track = 0;
  // Marks the buffer as used up, so that a later play loads its own sector before delivering
  // anything.
  frame = kSectorFrames;
}

void Player::Pause() {
  LogControl(*this, "Pause");
  // The frame position and the buffer are kept, so Resume goes on in the middle of the sector. A
  // stopped player stays stopped.
  if (state == kPlaying)
    state = kPaused;
}

void Player::Resume() {
  LogControl(*this, "Resume");
  if (state == kPaused && (track != 0 || sectorMode))
    state = kPlaying;
}

void Player::PlaySectors(unsigned int start, unsigned int end, int count) {
  // Stop comes first, so a refused range still ends whatever was playing.
  Stop();
  if (start >= end || !sectorReader)
    return;
  sectorMode = true;
  nextFad = startFad = start;
  endFad = end;
  repeats = count;
  state = kPlaying;
  if (log)
    std::fprintf(stderr, "music: PlaySectors FAD %u..%u (exclusive), repeats=%d, sample %llu\n", start, end, count,
                 Calls(*this));
}

void Player::Play(int first, int last, int count) {
  const int sectors = trackSectors ? trackSectors(first) : 0;
  if (log)
    std::fprintf(stderr, "music: Play first=%d last=%d repeats=%d (audio=%d, sample %llu)\n", first, last, count,
                 sectors != 0 ? 1 : 0, Calls(*this));
  sectorMode = false;
  if (sectors == 0) {
    Stop();
    return;
  }
  sector = 0;
  firstTrack = first;
  // A last track below the first is raised to it: first 5 and last 3 play track 5 alone.
  lastTrack = std::max(first, last);
  repeats = count;
  track = first;
  trackLength = sectors;
  frame = kSectorFrames;
  state = kPlaying;
}

bool Player::Next(short& left, short& right) {
  // Cleared before any return, so a caller that ignores the result still gets silence.
  left = right = 0;
  ++calls;
  if (state != kPlaying) {
    ++silent;
    StatusLine(*this, false);
    return false;
  }
  if (frame >= kSectorFrames) {
    if (sectorMode) {
      if (!LoadRangeSector(*this))
        return false;
    } else if (!LoadTrackSector(*this)) {
      ++silent;
      StatusLine(*this, true);
      return false;
    }
  }
  // Four bytes a frame, left then right, low byte first: 0x34 0x12 becomes 0x1234, and 0xFF 0xFF
  // becomes -1 through the cast.
  const uint8_t* at = data + 4 * frame;
  left = static_cast<short>(at[0] | at[1] << 8);
  right = static_cast<short>(at[2] | at[3] << 8);
  g_dump.Append(at, sourceDump);
  ++frame;
  ++delivered;
  StatusLine(*this, false);
  return true;
}

bool Player::SectorPlayback() const { return sectorMode; }

int Player::GetState() const { return state; }

int Player::CurrentTrack() const { return track; }

unsigned int Player::CurrentSector() const { return sector; }

unsigned int Player::CurrentFAD() const {
  // With the buffer used up, the sector to be read next is the position. A play from 150 reports
  // 150 before its first frame and during that sector, then 151 once its last frame is out.
  if (frame >= kSectorFrames)
    return nextFad;
  return nextFad > startFad ? nextFad - 1 : nextFad;
}

bool Player::IsAudioTrack(int number) const { return trackSectors && trackSectors(number) != 0; }

// One path saves and loads, so the order of the items is the stream's format. The sector buffer
// goes along, which lets a load continue in mid-sector; the reader callbacks and the call counters
// are not stored and stay the player's own.
void Player::Serialize(Archive& archive) {
  archive.Tag(kTagMusic);
  archive.Value(state);
  archive.Value(firstTrack);
  archive.Value(lastTrack);
  archive.Value(repeats);
  archive.Value(track);
  archive.Value(sector);
  archive.Value(trackLength);
  archive.Value(frame);
  archive.Bytes(data, sizeof data);
  // Through a byte, so that a foreign stream cannot load a bool of another value.
  uint8_t playingSectors = sectorMode ? 1 : 0;
  archive.Value(playingSectors);
  sectorMode = playingSectors != 0;
  archive.Value(startFad);
  archive.Value(endFad);
  archive.Value(nextFad);
}

} // namespace vantor::music
