#pragma once
// The game disc as the player keeps it: a CUE sheet with its track files, an
// ISO image of 2048-byte sectors or a raw image of 2352-byte sectors, turned
// into a list of tracks addressed by frame address (FAD; the first track
// starts at 150).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace port {

class DiscImage {
public:
  struct Track {
    int32_t number = 0;      // from the sheet; 1 for ISO and raw images
    int32_t audio = 0;       // 1 = audio track
    uint32_t firstFad = 0;
    uint32_t lastFad = 0;    // inclusive
    uint32_t sectorSize = 0; // bytes per sector in the file: 2352 or 2048
    uint32_t userOffset = 0; // start of the 2048 user bytes in a sector: 16, 24 or 0
    int32_t file = -1;       // index into files; -1 = none
    uint64_t fileOffset = 0; // byte offset of the track's first sector in its file
  };

  DiscImage() = default;
  DiscImage(const DiscImage&) = delete;
  DiscImage& operator=(const DiscImage&) = delete;
  ~DiscImage();

  // disc_image.cpp
  // Opens a ".cue" sheet, an ".iso" image or (any other extension) a raw
  // image. False with error filled when it can't be read as one.
  bool Open(const std::string& path);
  // Raw sector index of a track: 2352 bytes, or the 2048 bytes of an
  // ISO-style track at out + 16 with the rest zeroed.
  bool ReadRaw(const Track& track, uint32_t index, uint8_t* out) const;
  // The 2048 user bytes at fad from the first data track that holds it.
  bool ReadUserData(uint32_t fad, uint8_t* out) const;
  // The data track holding fad, or null.
  const Track* DataTrackAt(uint32_t fad) const;

  std::vector<Track> tracks;       // in sheet order
  std::vector<std::FILE*> files;   // opened for binary reading, closed by the destructor
  uint32_t leadOut = 150;          // first FAD after the last track
  std::string error;               // why the last Open failed, one line with prefix

private:
  void Close();
  bool OpenCue(const std::string& path);
  bool OpenSingle(const std::string& path, bool iso);
  bool Fail(const std::string& message);
};

} // namespace port
