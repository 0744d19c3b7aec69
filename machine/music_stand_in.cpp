// Stands in for the CD-audio player until it is built: keeps the disc
// callbacks and never plays, so the sound chip hears silence.

#include "machine/music.h"

namespace vantor::music {

namespace {

Disc g_disc;
std::function<bool(unsigned int, unsigned char*)> g_sectorReader;

} // namespace

void SetDisc(Disc disc) { g_disc = std::move(disc); }
void SetSectorReader(std::function<bool(unsigned int, unsigned char*)> reader) { g_sectorReader = std::move(reader); }

bool Next(short& left, short& right) {
  left = right = 0;
  return false;
}

} // namespace vantor::music
