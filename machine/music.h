#pragma once
// The CD-audio player: plays raw 2,352-byte audio sectors, read through the
// front end's callbacks, one stereo frame per call of Next. The sound chip
// calls Next once per 44.1 kHz sample as its CD-audio source, so CD audio
// stays in step with the emulated sound. One process-wide player.
//
// Two ways to play: a frame-address range (sector mode, which the CD block
// uses) and a run of tracks through the two per-track callbacks of Disc
// (track mode).

#include <cstdint>
#include <functional>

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

// music.cpp: callbacks, control, frames and the save-state section
void SetDisc(Disc disc);
void SetSectorReader(std::function<bool(unsigned int fad, unsigned char* out)> reader);
void PlaySectors(unsigned int start, unsigned int end, int repeats); // [start, end)
void Play(int first, int last, int repeats);
void Pause();
void Resume();
void Stop();
bool Next(short& left, short& right); // false with 0, 0 when nothing is delivered
bool SectorPlayback();
int GetState();
int CurrentTrack();
unsigned int CurrentSector();
unsigned int CurrentFAD(); // the frame address being heard
bool IsAudioTrack(int track);
void Serialize(Archive& archive);

} // namespace vantor::music
