#include "machine/backup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "machine/big_endian.h"
#include "settings/player_file.h"

namespace vantor::bup {

using machine::GetLong;
using machine::PutLong;

namespace {

constexpr char kSignature[16] = {'B', 'a', 'c', 'k', 'U', 'p', 'R', 'a',
                                 'm', ' ', 'F', 'o', 'r', 'm', 'a', 't'};

// Offsets in the payload stream of a save.
constexpr uint32_t kNameOffset = 0;
constexpr uint32_t kNameSize = 11;
constexpr uint32_t kLanguageOffset = 11;
constexpr uint32_t kCommentOffset = 12;
constexpr uint32_t kCommentSize = 10;
constexpr uint32_t kDateOffset = 22;
constexpr uint32_t kSizeOffset = 26;
constexpr uint32_t kListOffset = 30;
constexpr uint32_t kHeaderSize = 4; // block bytes before the payload
constexpr uint8_t kFirstBlockMark = 0x80;
constexpr uint32_t kReservedBlock = 1;

std::string Text(const uint8_t* bytes, uint32_t length) {
  const auto* end = std::find(bytes, bytes + length, 0);
  return std::string(bytes, end);
}

// Byte p of a save's payload stream, or false when it lies in a block that
// blocks does not name yet.
bool StreamByte(const std::vector<uint8_t>& image, const std::vector<uint32_t>& blocks, uint64_t p,
                uint8_t& out) {
  const uint64_t index = p / kBlockPayload;
  if (index >= blocks.size())
    return false;
  out = image[uint64_t{blocks[index]} * kBlockSize + kHeaderSize + p % kBlockPayload];
  return true;
}

std::vector<uint8_t> Formatted(size_t size) {
  std::vector<uint8_t> image(size, 0);
  for (size_t at = 0; at < kBlockSize && at + sizeof kSignature <= image.size(); at += sizeof kSignature)
    std::memcpy(image.data() + at, kSignature, sizeof kSignature);
  return image;
}

// Every candidate whose block list is intact, in ascending order of first
// block, whether or not it shares blocks with another one. A list is intact
// when it ends inside the blocks it names, names no block outside the image,
// not the reserved block 1 and no block twice.
std::vector<BackupMemory::Found> Candidates(const std::vector<uint8_t>& image) {
  std::vector<BackupMemory::Found> candidates;
  const uint32_t count = static_cast<uint32_t>(image.size() / kBlockSize);
  // seen[n] == b: candidate b names block n already.
  std::vector<uint32_t> seen(count, 0);
  for (uint32_t b = 2; b < count; ++b) {
    const uint8_t* block = image.data() + uint64_t{b} * kBlockSize;
    if ((block[0] & kFirstBlockMark) == 0)
      continue;
    BackupMemory::Found f;
    f.firstBlock = b;
    f.blocks = {b};
    seen[b] = b;
    const uint8_t* payload = block + kHeaderSize;
    f.name = Text(payload + kNameOffset, kNameSize);
    f.language = payload[kLanguageOffset];
    f.comment = Text(payload + kCommentOffset, kCommentSize);
    f.date = GetLong(payload + kDateOffset);
    f.size = GetLong(payload + kSizeOffset);

    bool intact = false;
    for (uint64_t k = 0;; ++k) {
      uint8_t high = 0, low = 0;
      if (!StreamByte(image, f.blocks, kListOffset + 2 * k, high) ||
          !StreamByte(image, f.blocks, kListOffset + 2 * k + 1, low))
        break; // the list runs into a block it has not named
      const uint32_t entry = uint32_t{high} << 8 | low;
      if (entry == 0) {
        f.blockCount = static_cast<uint32_t>(f.blocks.size());
        f.dataOffset = static_cast<uint32_t>(kListOffset + 2 * k + 2);
        intact = true;
        break;
      }
      // Outside the image, the reserved block, or a block named twice (which
      // also ends a list that would never end).
      if (entry >= count || entry == kReservedBlock || seen[entry] == b)
        break;
      seen[entry] = b;
      f.blocks.push_back(entry);
    }
    if (intact)
      candidates.push_back(std::move(f));
  }
  return candidates;
}

// The blocks of save that must stay when it goes: those that another
// candidate's list names. Its first block always goes, so that the save's
// mark goes with it.
std::vector<bool> ListedElsewhere(const std::vector<uint8_t>& image, const BackupMemory::Found& save) {
  std::vector<bool> listed(image.size() / kBlockSize, false);
  for (const BackupMemory::Found& other : Candidates(image)) {
    if (other.firstBlock == save.firstBlock)
      continue;
    for (size_t i = 1; i < other.blocks.size(); ++i)
      listed[other.blocks[i]] = true;
  }
  listed[save.firstBlock] = false;
  return listed;
}

void Clear(std::vector<uint8_t>& image, const BackupMemory::Found& save, const std::vector<bool>& keep) {
  for (uint32_t b : save.blocks)
    if (!keep[b])
      std::fill_n(image.begin() + uint64_t{b} * kBlockSize, kBlockSize, 0);
}

// Moves a file that is no backup image to the first free name path.damaged-N
// beside it, so that starting a new image never costs what it held.
bool MoveAside(const std::string& path) {
  std::string file = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    file = real; // a link stays; the file it names moves
    std::free(real);
  }
  int error = 0;
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = file + ".damaged-" + std::to_string(n);
    int moved = renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the no-replace rename: look first.
      struct stat st {};
      if (lstat(aside.c_str(), &st) == 0) {
        errno = EEXIST;
      } else {
        moved = rename(file.c_str(), aside.c_str());
      }
    }
    if (moved == 0) {
      std::fprintf(stderr,
                   "backup: '%s' is no backup image (it lacks the signature): kept it as '%s' and started a new "
                   "image\n",
                   path.c_str(), aside.c_str());
      return true;
    }
    error = errno;
    if (error != EEXIST)
      break;
  }
  std::fprintf(stderr, "backup: '%s' is no backup image (it lacks the signature) and can't be moved aside (%s)\n",
               path.c_str(), std::strerror(error));
  return false;
}

} // namespace

uint32_t BlocksNeeded(uint64_t dataSize) {
  // n blocks carry 60n payload bytes, of which the fields and the list take
  // 32 + 2(n - 1): 58n >= 30 + size.
  const uint64_t n = (dataSize + 30 + 57) / 58;
  return static_cast<uint32_t>(std::clamp<uint64_t>(n, 1, UINT32_MAX));
}

bool BackupMemory::Open(const std::string& newPath, unsigned long size) {
  path = newPath;
  writeFailing = false;
  image = Formatted(size);
  if (path.empty())
    return true;

  // Only the image's own bytes are read: a disc image named by mistake is
  // no reason to read hundreds of megabytes.
  std::vector<uint8_t> bytes;
  std::string message;
  if (!recomp::ReadFileStart(path, size, bytes, message) && !message.empty()) {
    std::fprintf(stderr, "backup: %s\n", message.c_str());
    image.clear();
    return false;
  }
  std::vector<uint8_t> read(size, 0);
  std::copy(bytes.begin(), bytes.end(), read.begin());
  if (read.size() >= kBlockSize && std::memcmp(read.data(), kSignature, sizeof kSignature) == 0) {
    image = std::move(read);
    // Said now rather than at the game's first save, which would fail.
    if (!recomp::CanReplaceFile(path, message)) {
      std::fprintf(stderr, "backup: %s\n", message.c_str());
      writeFailing = true;
    }
    return true;
  }
  // An empty file holds nothing to keep.
  if (!bytes.empty() && !MoveAside(path)) {
    image.clear();
    return false;
  }
  Save(); // a failure is said; the new image lives on in memory
  return true;
}

bool BackupMemory::Save() {
  if (path.empty())
    return true;
  std::string message;
  if (!recomp::ReplaceFile(path, image, message)) {
    if (!writeFailing)
      std::fprintf(stderr, "backup: %s\n", message.c_str());
    writeFailing = true;
    return false;
  }
  writeFailing = false;
  return true;
}

bool BackupMemory::IsHeaderValid() const {
  return image.size() >= kBlockSize && std::memcmp(image.data(), kSignature, sizeof kSignature) == 0;
}

bool BackupMemory::Format() {
  std::vector<uint8_t> formatted = Formatted(image.size());
  image.swap(formatted);
  if (Save())
    return true;
  image.swap(formatted);
  return false;
}

std::vector<BackupMemory::Found> BackupMemory::Scan() const {
  std::vector<Found> saves = Candidates(image);
  std::vector<bool> owned(image.size() / kBlockSize, false);
  auto kept = std::remove_if(saves.begin(), saves.end(), [&](const Found& f) {
    for (uint32_t b : f.blocks)
      if (owned[b])
        return true; // a block of an earlier save: a stray mark or a damaged list
    for (uint32_t b : f.blocks)
      owned[b] = true;
    return false;
  });
  saves.erase(kept, saves.end());
  return saves;
}

uint32_t BackupMemory::GetUsedBlocks() const {
  uint32_t used = 2;
  for (const Found& f : Scan())
    used += f.blockCount;
  return used;
}

std::vector<BackupFileInfo> BackupMemory::List() const {
  std::vector<BackupFileInfo> list;
  for (Found& f : Scan())
    list.push_back({std::move(f.name), std::move(f.comment), f.language, f.date, f.size, f.blockCount});
  return list;
}

std::optional<BackupFile> BackupMemory::Export(const std::string& name) const {
  for (const Found& f : Scan()) {
    if (f.name != name)
      continue;
    BackupFile file{f.name, f.comment, f.language, f.date, {}};
    // The data never reaches past the listed blocks, whatever the size field says.
    const uint64_t held = uint64_t{f.blockCount} * kBlockPayload;
    const uint64_t available = held > f.dataOffset ? held - f.dataOffset : 0;
    file.data.resize(std::min<uint64_t>(f.size, available));
    for (uint64_t i = 0; i < file.data.size(); ++i)
      StreamByte(image, f.blocks, f.dataOffset + i, file.data[i]);
    return file;
  }
  return std::nullopt;
}

bool BackupMemory::Delete(const std::string& name) {
  for (const Found& f : Scan()) {
    if (f.name != name)
      continue;
    std::vector<uint8_t> before = image;
    Clear(image, f, ListedElsewhere(image, f));
    if (Save())
      return true;
    image.swap(before);
    return false;
  }
  return false;
}

int BackupMemory::Import(const BackupFile& file, bool overwrite) {
  const std::vector<Found> saves = Scan();
  const Found* replaced = nullptr;
  for (const Found& f : saves) {
    if (f.name == file.name) {
      replaced = &f;
      break;
    }
  }
  if (replaced && !overwrite)
    return kImportExists;

  const uint32_t count = static_cast<uint32_t>(image.size() / kBlockSize);
  if (count <= 2)
    return kImportNoRoom;
  std::vector<bool> used(count, false);
  used[0] = used[1] = true;
  for (const Found& f : saves) {
    if (&f == replaced)
      continue;
    for (uint32_t b : f.blocks)
      used[b] = true;
  }
  // The replaced save's blocks that another list names stay as they are.
  std::vector<bool> keep;
  if (replaced) {
    keep = ListedElsewhere(image, *replaced);
    for (uint32_t b : replaced->blocks)
      used[b] = used[b] || keep[b];
  }

  const uint32_t n = BlocksNeeded(file.data.size());
  std::vector<uint32_t> taken;
  for (uint32_t b = 2; b < count && taken.size() < n; ++b) {
    if (!used[b])
      taken.push_back(b);
  }
  if (taken.size() < n)
    return kImportNoRoom;

  std::vector<uint8_t> before = image;
  // The old save goes and the new one comes in the same write of the file,
  // so that no moment on disc holds neither.
  if (replaced)
    Clear(image, *replaced, keep);

  std::vector<uint8_t> stream(uint64_t{n} * kBlockPayload, 0);
  std::memcpy(stream.data() + kNameOffset, file.name.data(), std::min<size_t>(file.name.size(), kNameSize));
  stream[kLanguageOffset] = file.language;
  std::memcpy(stream.data() + kCommentOffset, file.comment.data(),
              std::min<size_t>(file.comment.size(), kCommentSize));
  PutLong(stream.data() + kDateOffset, file.date);
  PutLong(stream.data() + kSizeOffset, static_cast<uint32_t>(file.data.size()));
  for (uint32_t k = 1; k < n; ++k) {
    stream[kListOffset + 2 * (k - 1)] = static_cast<uint8_t>(taken[k] >> 8);
    stream[kListOffset + 2 * (k - 1) + 1] = static_cast<uint8_t>(taken[k]);
  }
  if (!file.data.empty())
    std::memcpy(stream.data() + kListOffset + 2 * n, file.data.data(), file.data.size());

  for (uint32_t k = 0; k < n; ++k) {
    uint8_t* block = image.data() + uint64_t{taken[k]} * kBlockSize;
    block[0] = k == 0 ? kFirstBlockMark : 0;
    block[1] = block[2] = block[3] = 0;
    std::memcpy(block + kHeaderSize, stream.data() + uint64_t{k} * kBlockPayload, kBlockPayload);
  }
  if (!Save()) {
    image.swap(before);
    return kImportNotWritten;
  }
  return replaced ? kImportReplaced : kImportStored;
}

} // namespace vantor::bup
