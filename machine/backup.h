#pragma once
// The console's battery-backed backup memory: an image of 64-byte blocks held
// in memory and mirrored whole to a file after every change.
//
// Block 0 holds the format signature, block 1 is reserved, and every further
// block belongs to at most one save. A save's first block has bit 7 of byte 0
// set; bytes 4 to 63 of its blocks form its payload stream: name, language,
// comment, date, data size, the list of its further blocks ending in 0, then
// the data. Multi-byte fields are big-endian, as the console keeps them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantor::bup {

constexpr uint32_t kBlockSize = 64;
constexpr uint32_t kBlockPayload = 60;
constexpr uint32_t kImageSize = 32768;

// Results of BackupMemory::Import.
constexpr int kImportStored = 0;
constexpr int kImportReplaced = 1;
constexpr int kImportExists = 2;
constexpr int kImportNoRoom = 3;

// One save as the BIOS hands it in and gets it out.
struct BackupFile {
  std::string name;
  std::string comment;
  uint8_t language = 0;
  uint32_t date = 0; // minutes since 1980-01-01 00:00
  std::vector<uint8_t> data;
};

// One directory entry.
struct BackupFileInfo {
  std::string name;
  std::string comment;
  uint8_t language = 0;
  uint32_t date = 0;
  uint32_t size = 0;       // data bytes as the save's size field says
  uint32_t blockCount = 0; // blocks the save occupies, first block included
};

class BackupMemory {
public:
  // One save found by a scan of the image.
  struct Found {
    uint32_t firstBlock = 0;
    std::vector<uint32_t> blocks; // the first block, then the listed ones in order
    std::string name;
    std::string comment;
    uint8_t language = 0;
    uint32_t date = 0;
    uint32_t size = 0;
    uint32_t blockCount = 0; // entries of blocks
    uint32_t dataOffset = 0; // stream offset of the first data byte
  };

  // backup.cpp
  // Loads the image from path (size bytes; a shorter file leaves zeros, a
  // longer one is cut) and formats it when it lacks the signature.
  void Open(const std::string& path, unsigned long size);
  // Writes the whole image to the path; an empty path keeps it in memory only.
  void Save() const;
  bool IsHeaderValid() const;
  void Format();
  // Every intact save, in ascending order of first block.
  std::vector<Found> Scan() const;
  uint32_t GetUsedBlocks() const; // 2 + the blocks of every save
  std::vector<BackupFileInfo> List() const;
  std::optional<BackupFile> Export(const std::string& name) const;
  bool Delete(const std::string& name);
  // Stores file, in place of the save of the same name when overwrite is
  // set; one of the kImport results.
  int Import(const BackupFile& file, bool overwrite);

  std::vector<uint8_t> image;
  std::string path;
};

// Blocks that a save of dataSize bytes occupies.
uint32_t BlocksNeeded(uint64_t dataSize);

} // namespace vantor::bup
