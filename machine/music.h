#pragma once
// The CD-audio player: plays raw 2,352-byte audio sectors, read through the
// front end's callbacks, one stereo frame per call of Next. The sound chip
// calls Next once per 44.1 kHz sample as its CD-audio source, so CD audio
// stays in step with the emulated sound. The machine owns one.
//
// Two ways to play: a frame-address range (sector mode, which the CD block
// uses) and a run of tracks through the two per-track callbacks of Disc
// (track mode).

#include <cstdint>
#include <functional>

#include "machine/run_switches.h"

namespace vantor {
struct Archive;
}

namespace vantor::music {

struct Disc {
  std::function<int(int track)> trackSectors; // audio sectors of a track; 0 for a data track or none
  std::function<bool(int track, unsigned int sector, unsigned char* out)> readTrackSector; // 2,352 bytes
};

enum State : int32_t {
  kStopped = 0,
  kPaused = 1, // also: the play ended
  kPlaying = 2,
};

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kSectorFrames = kSectorBytes / 4;

struct Player {
  // music.cpp: construction, callbacks, control, frames and the save-state section
  // A player made on its own takes the environment's switches.
  Player();
  explicit Player(const MachineSwitches& switches);
  void SetDisc(Disc disc);
  void SetSectorReader(std::function<bool(unsigned int fad, unsigned char* out)> reader);
  void PlaySectors(unsigned int start, unsigned int end, int repeats); // [start, end)
  void Play(int first, int last, int repeats);
  void Pause();
  void Resume();
  void Stop();
  bool Next(short& left, short& right); // false with 0, 0 when nothing is delivered
  bool SectorPlayback() const;
  int GetState() const;
  int CurrentTrack() const;
  unsigned int CurrentSector() const;
  unsigned int CurrentFAD() const; // the frame address being heard
  bool IsAudioTrack(int track) const;
  void Serialize(Archive& archive);

  std::function<int(int)> trackSectors;
  std::function<bool(int, unsigned int, unsigned char*)> readTrackSector;
  std::function<bool(unsigned int, unsigned char*)> sectorReader; // raw sector by frame address
  int32_t state = kStopped;
  int32_t firstTrack = 0, lastTrack = 0;
  int32_t repeats = 0; // 15 = forever
  int32_t track = 0;   // track mode; 0 = none
  uint32_t sector = 0;
  int32_t trackLength = 0;
  uint32_t frame = kSectorFrames; // kSectorFrames = no sector loaded
  uint8_t data[kSectorBytes] = {};
  bool sectorMode = false;
  uint32_t startFad = 0, endFad = 0;
  uint32_t nextFad = 0;
  // Calls of Next and what they gave, for the status line; not saved.
  uint64_t calls = 0;
  uint64_t delivered = 0;
  uint64_t silent = 0;
  // The debugging switches: the log of controls and status, and the file
  // that gets every delivered frame.
  bool log = false;
  Switch sourceDump;
};

} // namespace vantor::music
