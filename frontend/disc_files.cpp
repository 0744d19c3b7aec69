/*
 * Turns a disc image into a flat map from upper-case file name to position and size, and reads
 * sectors and whole files through it. Open must succeed first: it opens the image, checks the
 * system area, finds the root record in sector 16 and walks the directories from there. The walk
 * writes names straight into the map and takes a damaged subdirectory's names out again. Sizes
 * read from the disc pass through SizeOnImage before memory is reserved for them, and sector
 * numbers become frame addresses by adding 150.
 */
#include "frontend/disc_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace port {

namespace {

constexpr uint32_t kFirstFad = 150;
constexpr uint32_t kSectorSize = 2048;
constexpr uint32_t kSystemAreaSectors = 16;
// The root has depth 0, so directories down to depth 8 are read; deeper ones are passed over
// without counting as damage.
constexpr int kMaxDepth = 8;
constexpr char kSaturnMark[] = "SEGA SEGASATURN ";

uint32_t Le32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

std::string UpperName(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// No disc's directory comes near these: a directory is read to its first
// 1 MiB at most (some 25,000 records), and a disc's directories to 8 MiB in
// all, so a damaged or crafted size can neither take long nor fill memory.
constexpr uint32_t kMaxDirectoryBytes = 512 * kSectorSize;
constexpr uint64_t kMaxDirectoryTotal = uint64_t{8} << 20;
// Skipped subdirectories named one by one; past this, one count at the end.
constexpr uint32_t kSkipNotes = 8;

// One walk of the directory tree. Each directory is walked at most once, so
// a corrupt tree can neither loop nor blow up. A subdirectory that is
// damaged (a malformed record, or pointing back into itself or a parent) is
// skipped with everything below it and one line; a damaged root fails.
struct Walk {
  DiscFiles& disc;
  const std::string& path;
  std::set<uint32_t> visited = {};
  std::vector<uint32_t> parents = {}; // directories being walked, root first
  std::vector<std::string> added = {}; // names the subdirectories being walked added, in order
  uint64_t bytesLeft = kMaxDirectoryTotal;
  bool cutNoted = false;
  bool spentNoted = false;
  uint32_t skipped = 0;
  std::string error = {}; // why the directory given up on is damaged
};

bool ReadDirectory(Walk& walk, uint32_t lba, uint32_t size, bool root, int depth);

// Walks a subdirectory; when it turns out damaged, takes back the names it
// added and says so.
void ReadSubdirectory(Walk& walk, uint32_t lba, uint32_t size, int depth) {
  // Names from nested subdirectories also lie behind the mark, so they go too. With 5 names on the
  // list at entry and 3 added before the damage, entries 5 to 7 leave the map and the list is back
  // at 5. A name that was in the map before never got on the list, so the earlier file keeps its
  // entry.
  const size_t mark = walk.added.size();
  if (ReadDirectory(walk, lba, size, false, depth))
    return;
  for (size_t i = mark; i < walk.added.size(); ++i)
    walk.disc.files.erase(walk.added[i]);
  walk.added.resize(mark);
  if (++walk.skipped <= kSkipNotes)
    std::fprintf(stderr, "%s in '%s'; that subdirectory is skipped\n", walk.error.c_str(), walk.path.c_str());
}

bool ReadDirectory(Walk& walk, uint32_t lba, uint32_t size, bool root, int depth) {
  if (depth > kMaxDepth)
    return true;
  // This test has to come before the one on visited: a directory still being walked is in that set
  // as well, and would be passed over there without counting as damaged.
  if (std::find(walk.parents.begin(), walk.parents.end(), lba) != walk.parents.end()) {
    walk.error = "disc: the directory at sector " + std::to_string(lba) +
                 " points back into itself or a parent directory";
    return false;
  }
  if (!walk.visited.insert(lba).second)
    return true;
  const uint32_t claimed = size;
  // A start outside the data track gives size 0; the loops below then do nothing and the directory
  // counts as empty.
  size = walk.disc.SizeOnImage(lba, size);
  if (size > kMaxDirectoryBytes) {
    if (!walk.cutNoted)
      std::fprintf(stderr,
                   "disc: the directory at sector %u of '%s' claims %u bytes; it and any other that large are read "
                   "to their first %u only\n",
                   lba, walk.path.c_str(), claimed, kMaxDirectoryBytes);
    walk.cutNoted = true;
    size = kMaxDirectoryBytes;
  }
  if (size > walk.bytesLeft) {
    if (!walk.spentNoted)
      std::fprintf(stderr,
                   "disc: the directories of '%s' hold more than %llu bytes in all; those past it are not read\n",
                   walk.path.c_str(), static_cast<unsigned long long>(kMaxDirectoryTotal));
    walk.spentNoted = true;
    // Zero shuts out every later directory that holds anything, so a small one isn't read after a
    // larger one was refused.
    walk.bytesLeft = 0;
    return true;
  }
  walk.bytesLeft -= size;
  // Rounded up to whole sectors: 3000 bytes take 2 sectors, so 4096 bytes are read and the buffer
  // is then cut back to 3000.
  uint32_t sectors = (size + kSectorSize - 1) / kSectorSize;
  std::vector<uint8_t> data(size_t(sectors) * kSectorSize);
  for (uint32_t i = 0; i < sectors; ++i)
    if (!walk.disc.ReadSector(lba + i, data.data() + size_t(i) * kSectorSize))
      return true; // an unreadable directory is skipped
  data.resize(size);

  walk.parents.push_back(lba);
  for (uint32_t block = 0; block < size; block += kSectorSize) {
    const uint32_t end = std::min(block + kSectorSize, size);
    for (uint32_t at = block; at < end;) {
      const uint8_t* record = data.data() + at;
      uint32_t length = record[0];
      // Records don't cross a sector boundary, and a zero length means the rest of this sector is
      // padding; the outer loop goes on with the next sector.
      if (length == 0)
        break;
      auto where = [&] {
        return " at byte " + std::to_string(at - block) + " of sector " + std::to_string(lba + block / kSectorSize);
      };
      if (at + length > end) {
        walk.error = "disc: the directory record" + where() + " runs past its sector";
        return false;
      }
      // 33 bytes come before the name and byte 32 holds its length, so the first test must pass
      // before that byte means anything. A 12-byte name needs a record length of at least 45.
      if (length < 33 || 33u + record[32] > length) {
        walk.error = "disc: the directory record" + where() + " is too short for its name";
        return false;
      }
      uint32_t extent = Le32(record + 2);
      uint32_t extentSize = Le32(record + 10);
      uint8_t flags = record[25];
      uint8_t nameLength = record[32];
      const char* nameBytes = reinterpret_cast<const char*>(record + 33);
      // Bit 0x02 marks a directory. The one-byte names 0 and 1 stand for the directory itself and
      // its parent; following them would make a sound directory look like a loop.
      if (flags & 0x02) {
        bool special = nameLength == 1 && (nameBytes[0] == 0 || nameBytes[0] == 1);
        if (!special)
          ReadSubdirectory(walk, extent, extentSize, depth + 1);
      } else {
        std::string name(nameBytes, nameLength);
        // Cuts the version suffix: "Game.bin;1" becomes "GAME.BIN". Without a ';' find gives npos
        // and the whole name stays.
        name = UpperName(name.substr(0, name.find(';')));
        DiscFiles::File file{extent, walk.disc.SizeOnImage(extent, extentSize)};
        // A root file replaces a subdirectory's file of the same name, whichever is found first;
        // among subdirectories the first one found stays.
        if (root) {
          if (walk.disc.firstFile.lba == 0)
            walk.disc.firstFile = file;
          walk.disc.files[name] = file;
        } else if (walk.disc.files.emplace(name, file).second) {
          walk.added.push_back(name);
        }
      }
      at += length;
    }
  }
  walk.parents.pop_back();
  return true;
}

} // namespace

bool DiscFiles::Open(const std::string& path) {
  systemArea.clear();
  files.clear();
  firstFile = {};
  error.clear();
  auto fail = [&](const std::string& message) {
    error = message;
    return false;
  };
  if (!image.Open(path))
    return fail(image.error);
  if (image.tracks.empty())
    return fail("disc: '" + path + "' holds no track");

  systemArea.assign(size_t(kSystemAreaSectors) * kSectorSize, 0);
  for (uint32_t i = 0; i < kSystemAreaSectors; ++i)
    if (!ReadSector(i, systemArea.data() + size_t(i) * kSectorSize))
      return fail("disc: the system area (sectors 0-15) of '" + path + "' can't be read");
  if (std::memcmp(systemArea.data(), kSaturnMark, 16) != 0)
    return fail("disc: '" + path + "' has no \"SEGA SEGASATURN \" mark: not a Saturn disc, "
                "or its sectors are not of the size its kind of image holds");

  uint8_t descriptor[kSectorSize];
  if (!ReadSector(16, descriptor))
    return fail("disc: the volume descriptor (sector 16) of '" + path + "' can't be read");
  if (std::memcmp(descriptor + 1, "CD001", 5) != 0)
    return fail("disc: sector 16 of '" + path + "' is no ISO 9660 volume descriptor");

  // The root's directory record is embedded in the descriptor at byte 156 and is laid out like the
  // others, with the start at 2 and the size at 10.
  const uint8_t* rootRecord = descriptor + 156;
  Walk walk{*this, path};
  if (!ReadDirectory(walk, Le32(rootRecord + 2), Le32(rootRecord + 10), true, 0)) {
    files.clear();
    firstFile = {};
    return fail(walk.error + " in '" + path + "'");
  }
  if (walk.skipped > kSkipNotes)
    std::fprintf(stderr, "disc: %u more damaged subdirectories of '%s' are skipped\n", walk.skipped - kSkipNotes,
                 path.c_str());
  if (firstFile.lba == 0)
    return fail("disc: the root directory of '" + path + "' holds no file");
  return true;
}

uint32_t DiscFiles::SizeOnImage(uint32_t lba, uint32_t size) const {
  if (lba > UINT32_MAX - kFirstFad)
    return 0;
  uint32_t fad = lba + kFirstFad;
  const DiscImage::Track* track = image.DataTrackAt(fad);
  if (!track)
    return 0;
  // Computed in 64 bits, as the sectors of a long track can exceed 4 GiB. For lba 100 (FAD 250) in
  // a track ending at FAD 259, 10 sectors or 20480 bytes are available, and a claim of 30000 is
  // cut to that.
  uint64_t available = (uint64_t(track->lastFad) - fad + 1) * kSectorSize;
  return static_cast<uint32_t>(std::min<uint64_t>(size, available));
}

bool DiscFiles::ReadSector(uint32_t lba, uint8_t* out) const {
  if (lba > UINT32_MAX - kFirstFad)
    return false;
  return image.ReadUserData(lba + kFirstFad, out);
}

uint32_t DiscFiles::AudioSectors(int track) const {
  for (const DiscImage::Track& entry : image.tracks) {
    if (entry.number != track)
      continue;
    // An empty track has lastFad below firstFad, and the unsigned subtraction would turn that into
    // a huge count.
    if (!entry.audio || entry.lastFad < entry.firstFad)
      return 0;
    return entry.lastFad - entry.firstFad + 1;
  }
  return 0;
}

bool DiscFiles::ReadAudioSector(int track, uint32_t index, uint8_t* out) const {
  for (const DiscImage::Track& entry : image.tracks)
    if (entry.number == track && entry.audio)
      return image.ReadRaw(entry, index, out);
  return false;
}

bool DiscFiles::Read(const std::string& name, std::vector<uint8_t>& out) const {
  auto found = files.find(UpperName(name));
  if (found == files.end())
    return false;
  return ReadExtent(found->second, out);
}

// A file that runs past the track is read short and still counts as success. After a failed sector
// out is left at its padded size, so its content must not be used on false.
bool DiscFiles::ReadExtent(const File& file, std::vector<uint8_t>& out) const {
  uint32_t size = SizeOnImage(file.lba, file.size);
  uint32_t sectors = (size + kSectorSize - 1) / kSectorSize;
  out.assign(size_t(sectors) * kSectorSize, 0);
  for (uint32_t i = 0; i < sectors; ++i)
    if (!ReadSector(file.lba + i, out.data() + size_t(i) * kSectorSize))
      return false;
  out.resize(size);
  return true;
}

bool DiscFiles::ReadFirstFile(std::vector<uint8_t>& out) const {
  if (firstFile.lba == 0)
    return false;
  return ReadExtent(firstFile, out);
}

} // namespace port
