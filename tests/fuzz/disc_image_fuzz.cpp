// CUE sheets: the input is a sheet that lies beside the track files of the
// fuzz discs. It is opened as the game program opens a disc (tracks, then
// the file system of its data track), every track is read at both ends,
// and the launcher's disc check looks at it.

#include <cstdint>
#include <string>

#include "frontend/disc_files.h"
#include "fuzz_discs.h"
#include "fuzz_scratch.h"
#include "launcher/disc_check.h"

namespace {

void ReadTrackEnds(const port::DiscFiles& disc) {
  uint8_t sector[2352];
  for (const port::DiscImage::Track& track : disc.image.tracks) {
    const uint32_t last = track.lastFad >= track.firstFad ? track.lastFad - track.firstFad : 0;
    disc.image.ReadRaw(track, 0, sector);
    disc.image.ReadRaw(track, last, sector);
    disc.image.ReadRaw(track, last + 1, sector);
    disc.image.ReadUserData(track.firstFad, sector);
    disc.image.ReadUserData(track.lastFad, sector);
    const uint32_t audio = disc.AudioSectors(track.number);
    disc.ReadAudioSector(track.number, 0, sector);
    if (audio != 0)
      disc.ReadAudioSector(track.number, audio - 1, sector);
  }
  disc.image.ReadUserData(disc.image.leadOut, sector);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int n = 0; n < fuzz::kFuzzDiscs; ++n)
    fuzz::MakeFuzzDisc(n, fuzz::ScratchFolder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string sheet = fuzz::WriteScratch("input.cue", data, size);
  port::DiscFiles disc;
  fuzz::OpenAndReadFiles(disc, sheet);
  ReadTrackEnds(disc);
  launcher::check_disc(sheet);
  return 0;
}
