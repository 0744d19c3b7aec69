#pragma once
// The console's battery-backed backup memory: an image of 64-byte blocks held
// in memory and mirrored whole to a file after every change.
//
// Block 0 holds the format signature, block 1 is reserved, and every further
// block belongs to at most one save. A save's first block has bit 7 of byte 0
// set; bytes 4 to 63 of its blocks form its payload stream: name, language,
// comment, date, data size, the list of its further blocks ending in 0, then
// the data. Multi-byte fields are big-endian, as the console keeps them.
//
// The file holds what the player saved: it is replaced whole or not at all,
// a change that can't be written is undone and reported, and a file that is
// no image is moved aside instead of being formatted over.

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
constexpr int kImportNotWritten = 4; // the file could not be written; nothing changed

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
  // longer one is cut) and starts a new image when there is none. A file
  // that lacks the signature is kept as path.damaged-N first. False, with the
  // reason on standard error and no image, when the path can't be used: it
  // names no regular file, can't be read, or a damaged file can't be moved.
  bool Open(const std::string& path, unsigned long size);
  // Writes the whole image to the path; an empty path keeps it in memory
  // only. A failure is said once on standard error (again only after a
  // write has worked) and gives false.
  bool Save();
  bool IsHeaderValid() const;
  // An empty image with the signature; false when it could not be written,
  // and the image stays as it was.
  bool Format();
  // Every intact save, in ascending order of first block. A candidate that
  // names a block of a save before it is none: every block belongs to one
  // save only.
  std::vector<Found> Scan() const;
  uint32_t GetUsedBlocks() const; // 2 + the blocks of every save
  std::vector<BackupFileInfo> List() const;
  std::optional<BackupFile> Export(const std::string& name) const;
  // Removes the first save of that name, leaving the blocks that another
  // block list names. False when there is none, and when the file could not
  // be written: the save then stays.
  bool Delete(const std::string& name);
  // Stores file, in place of the save of the same name when overwrite is
  // set, with one write of the file; one of the kImport results.
  int Import(const BackupFile& file, bool overwrite);

  std::vector<uint8_t> image;
  std::string path;
  bool writeFailing = false; // the last write failed and was reported
};

// Blocks that a save of dataSize bytes occupies.
uint32_t BlocksNeeded(uint64_t dataSize);

} // namespace vantor::bup
