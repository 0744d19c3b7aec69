#include "machine/music.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "machine/state.h"

namespace vantor::music {

namespace {

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kSectorFrames = kSectorBytes / 4;
constexpr int32_t kRepeatForever = 15;
constexpr uint64_t kStatusEvery = 44100; // one emulated second of Next calls

struct Player {
  std::function<int(int)> trackSectors;
  std::function<bool(int, unsigned int, unsigned char*)> readTrackSector;
  int32_t state = kStopped;
  int32_t firstTrack = 0, lastTrack = 0;
  int32_t repeats = 0;
  int32_t track = 0;
  uint32_t sector = 0;
  int32_t trackLength = 0;
  uint32_t frame = kSectorFrames; // kSectorFrames = no sector loaded
  uint8_t data[kSectorBytes] = {};
  bool sectorMode = false;
  uint32_t startFad = 0, endFad = 0;
  uint32_t nextFad = 0;
};

Player g;
std::function<bool(unsigned int, unsigned char*)> sectorReader;
uint64_t g_calls = 0;

bool LogOn() {
  static const bool on = std::getenv("VANTOR_MUSIC_LOG") != nullptr;
  return on;
}

unsigned long long Calls() { return static_cast<unsigned long long>(g_calls); }

// Every delivered frame, when VANTOR_CD_SOURCE_DUMP names a file.
struct SourceDump {
  bool opened = false;
  std::FILE* file = nullptr;
  ~SourceDump() {
    if (file != nullptr)
      std::fclose(file);
  }
  void Append(const uint8_t* frame) {
    if (!opened) {
      opened = true;
      if (const char* path = std::getenv("VANTOR_CD_SOURCE_DUMP")) {
        file = std::fopen(path, "wb");
        if (file == nullptr)
          std::fprintf(stderr, "music: cannot create the CD-audio dump '%s'\n", path);
      }
    }
    if (file != nullptr)
      std::fwrite(frame, 1, 4, file);
  }
};

SourceDump g_dump;

struct Counters {
  uint64_t delivered = 0;
  uint64_t silent = 0;
};

Counters g_counters;

void StatusLine(bool loadFailed) {
  if (!LogOn() || g_calls % kStatusEvery != 0)
    return;
  std::fprintf(stderr, "music: %llu calls, %llu delivered, %llu silent, state %d track %d sector %u%s\n", Calls(),
               static_cast<unsigned long long>(g_counters.delivered),
               static_cast<unsigned long long>(g_counters.silent), g.state, g.track, g.sector,
               loadFailed ? " (load failed)" : "");
}

void LogControl(const char* name) {
  if (LogOn())
    std::fprintf(stderr, "music: %s (state %d track %d, sample %llu)\n", name, g.state, g.track, Calls());
}

// Loads the next sector of a sector-mode play; false when the play ends.
bool LoadRangeSector() {
  if (g.nextFad >= g.endFad) {
    if (g.repeats == 0) {
      g.state = kPaused;
      return false;
    }
    if (g.repeats < kRepeatForever)
      --g.repeats;
    g.nextFad = g.startFad;
  }
  if (!sectorReader || !sectorReader(g.nextFad, g.data)) {
    std::fprintf(stderr, "CDDA: cannot read audio sector at FAD %u\n", g.nextFad);
    g.state = kStopped;
    return false;
  }
  ++g.nextFad;
  g.frame = 0;
  return true;
}

// Loads the next sector of a track-mode play, moving on through the tracks;
// false when the play ends.
bool LoadTrackSector() {
  for (;;) {
    if (g.sector < static_cast<uint32_t>(std::max(g.trackLength, 0))) {
      if (!g.readTrackSector || !g.readTrackSector(g.track, g.sector, g.data)) {
        g.state = kStopped;
        return false;
      }
      ++g.sector;
      g.frame = 0;
      return true;
    }
    int32_t next = g.track + 1;
    if (g.track >= g.lastTrack) {
      if (g.repeats <= 0) {
        g.state = kPaused;
        return false;
      }
      if (g.repeats < kRepeatForever)
        --g.repeats;
      next = g.firstTrack;
    }
    g.track = next;
    g.sector = 0;
    g.trackLength = g.trackSectors ? g.trackSectors(next) : 0;
    if (g.trackLength <= 0) {
      g.state = kStopped;
      return false;
    }
  }
}

} // namespace

void SetDisc(Disc disc) {
  g.trackSectors = std::move(disc.trackSectors);
  g.readTrackSector = std::move(disc.readTrackSector);
}

void SetSectorReader(std::function<bool(unsigned int, unsigned char*)> reader) { sectorReader = std::move(reader); }

void Stop() {
  LogControl("Stop");
  g.sectorMode = false;
  g.state = kStopped;
  g.track = 0;
  g.frame = kSectorFrames;
}

void Pause() {
  LogControl("Pause");
  if (g.state == kPlaying)
    g.state = kPaused;
}

void Resume() {
  LogControl("Resume");
  if (g.state == kPaused && (g.track != 0 || g.sectorMode))
    g.state = kPlaying;
}

void PlaySectors(unsigned int start, unsigned int end, int repeats) {
  Stop();
  if (start >= end || !sectorReader)
    return;
  g.sectorMode = true;
  g.nextFad = g.startFad = start;
  g.endFad = end;
  g.repeats = repeats;
  g.state = kPlaying;
  if (LogOn())
    std::fprintf(stderr, "music: PlaySectors FAD %u..%u (exclusive), repeats=%d, sample %llu\n", start, end, repeats,
                 Calls());
}

void Play(int first, int last, int repeats) {
  const int sectors = g.trackSectors ? g.trackSectors(first) : 0;
  if (LogOn())
    std::fprintf(stderr, "music: Play first=%d last=%d repeats=%d (audio=%d, sample %llu)\n", first, last, repeats,
                 sectors != 0 ? 1 : 0, Calls());
  g.sectorMode = false;
  if (sectors == 0) {
    Stop();
    return;
  }
  g.sector = 0;
  g.firstTrack = first;
  g.lastTrack = std::max(first, last);
  g.repeats = repeats;
  g.track = first;
  g.trackLength = sectors;
  g.frame = kSectorFrames;
  g.state = kPlaying;
}

bool Next(short& left, short& right) {
  left = right = 0;
  ++g_calls;
  if (g.state != kPlaying) {
    ++g_counters.silent;
    StatusLine(false);
    return false;
  }
  if (g.frame >= kSectorFrames) {
    if (g.sectorMode) {
      if (!LoadRangeSector())
        return false;
    } else if (!LoadTrackSector()) {
      ++g_counters.silent;
      StatusLine(true);
      return false;
    }
  }
  const uint8_t* at = g.data + 4 * g.frame;
  left = static_cast<short>(at[0] | at[1] << 8);
  right = static_cast<short>(at[2] | at[3] << 8);
  g_dump.Append(at);
  ++g.frame;
  ++g_counters.delivered;
  StatusLine(false);
  return true;
}

bool SectorPlayback() { return g.sectorMode; }

int GetState() { return g.state; }

int CurrentTrack() { return g.track; }

unsigned int CurrentSector() { return g.sector; }

unsigned int CurrentFAD() {
  if (g.frame >= kSectorFrames)
    return g.nextFad;
  return g.nextFad > g.startFad ? g.nextFad - 1 : g.nextFad;
}

bool IsAudioTrack(int track) { return g.trackSectors && g.trackSectors(track) != 0; }

void Serialize(Archive& archive) {
  archive.Tag(kTagMusic);
  archive.Value(g.state);
  archive.Value(g.firstTrack);
  archive.Value(g.lastTrack);
  archive.Value(g.repeats);
  archive.Value(g.track);
  archive.Value(g.sector);
  archive.Value(g.trackLength);
  archive.Value(g.frame);
  archive.Bytes(g.data, sizeof g.data);
  // Through a byte, so that a foreign stream cannot load a bool of another value.
  uint8_t sectorMode = g.sectorMode ? 1 : 0;
  archive.Value(sectorMode);
  g.sectorMode = sectorMode != 0;
  archive.Value(g.startFad);
  archive.Value(g.endFad);
  archive.Value(g.nextFad);
}

} // namespace vantor::music
