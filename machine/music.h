#pragma once
// The CD-audio player as the front end and the sound chip reach it: the
// disc's audio tracks and raw sectors arrive through callbacks, and the sound
// chip takes one stereo frame per sample through Next.

#include <functional>

namespace vantor::music {

struct Disc {
  std::function<int(int track)> trackSectors; // audio sectors of a track; 0 for a data track or none
  std::function<bool(int track, unsigned int sector, unsigned char* out)> readTrackSector; // 2,352 bytes
};

// music_stand_in.cpp: callbacks and frames
void SetDisc(Disc disc);
void SetSectorReader(std::function<bool(unsigned int fad, unsigned char* out)> reader);
bool Next(short& left, short& right); // false with 0, 0 when nothing is delivered

} // namespace vantor::music
