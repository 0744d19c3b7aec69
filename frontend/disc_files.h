#pragma once
// The Saturn disc's file system: checks the system area's mark, keeps the
// 32 KiB system area, and reads the data track's ISO 9660 directory tree into
// one flat name table so game files and the start-up program are found by
// name. Also serves the sector readers of the CD block and CD-audio player.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend/disc_image.h"

namespace port {

class DiscFiles {
public:
  struct File {
    uint32_t lba = 0;  // first sector; LBA n is FAD n + 150
    uint32_t size = 0; // bytes
    bool operator==(const File&) const = default;
  };

  // disc_files.cpp
  // Opens the image and reads the system area and the directory tree. False
  // with error filled when the disc is not a readable Saturn disc; a damaged
  // subdirectory is skipped, and said so on standard error.
  bool Open(const std::string& path);
  bool ReadSector(uint32_t lba, uint8_t* out) const;
  // Sectors of an audio track; 0 for a data track or a missing number.
  uint32_t AudioSectors(int track) const;
  bool ReadAudioSector(int track, uint32_t index, uint8_t* out) const;
  // The whole file; the name compares with a-z taken as A-Z.
  bool Read(const std::string& name, std::vector<uint8_t>& out) const;
  bool ReadExtent(const File& file, std::vector<uint8_t>& out) const;
  bool ReadFirstFile(std::vector<uint8_t>& out) const;

  DiscImage image;
  std::vector<uint8_t> systemArea;    // sectors 0-15, 32768 bytes
  std::map<std::string, File> files;  // upper-case names without ";1"
  File firstFile;                     // first file of the root directory; lba 0 = none
  std::string error;                  // why the last Open failed, one line with prefix

  // What of size bytes from lba the data track holds, so a corrupt size
  // never reads or allocates past the image.
  uint32_t SizeOnImage(uint32_t lba, uint32_t size) const;
};

} // namespace port
