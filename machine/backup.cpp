#include "machine/backup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor::bup {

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

std::string Text(const uint8_t* bytes, uint32_t length) {
  const auto* end = std::find(bytes, bytes + length, 0);
  return std::string(bytes, end);
}

uint32_t Long(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void PutLong(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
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

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size != 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Replaces the file at path with bytes: they go to a temporary file beside
// it, reach the disk, and only then take the old file's name, so a crash or
// a full disk never leaves the player's saves half written. A link is
// followed to the file it names, and a file that exists but may not be
// written is left alone, as writing it in place would.
bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string target = path;
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && access(target.c_str(), W_OK) != 0)
    return false;

  const std::string temp = target + ".tmp";
  unlink(temp.c_str());
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  if (ok && exists)
    fchmod(fd, old.st_mode & 07777); // keep the old file's permissions
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok)
    unlink(temp.c_str());
  return ok;
}

} // namespace

uint32_t BlocksNeeded(uint64_t dataSize) {
  // n blocks carry 60n payload bytes, of which the fields and the list take
  // 32 + 2(n - 1): 58n >= 30 + size.
  const uint64_t n = (dataSize + 30 + 57) / 58;
  return static_cast<uint32_t>(std::clamp<uint64_t>(n, 1, UINT32_MAX));
}

void BackupMemory::Open(const std::string& newPath, unsigned long size) {
  path = newPath;
  image.assign(size, 0);
  if (!path.empty()) {
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
      const size_t read = std::fread(image.data(), 1, image.size(), file);
      (void)read; // a short file leaves zeros
      std::fclose(file);
    }
  }
  if (!IsHeaderValid())
    Format();
}

void BackupMemory::Save() const {
  if (!path.empty())
    ReplaceFile(path, image); // a failed write keeps the change in memory
}

bool BackupMemory::IsHeaderValid() const {
  return image.size() >= kBlockSize && std::memcmp(image.data(), kSignature, sizeof kSignature) == 0;
}

void BackupMemory::Format() {
  std::fill(image.begin(), image.end(), 0);
  for (size_t at = 0; at < kBlockSize && at + sizeof kSignature <= image.size(); at += sizeof kSignature)
    std::memcpy(image.data() + at, kSignature, sizeof kSignature);
  Save();
}

std::vector<BackupMemory::Found> BackupMemory::Scan() const {
  std::vector<Found> saves;
  const uint32_t count = static_cast<uint32_t>(image.size() / kBlockSize);
  for (uint32_t b = 2; b < count; ++b) {
    const uint8_t* block = image.data() + uint64_t{b} * kBlockSize;
    if ((block[0] & kFirstBlockMark) == 0)
      continue;
    Found f;
    f.firstBlock = b;
    f.blocks = {b};
    const uint8_t* payload = block + kHeaderSize;
    f.name = Text(payload + kNameOffset, kNameSize);
    f.language = payload[kLanguageOffset];
    f.comment = Text(payload + kCommentOffset, kCommentSize);
    f.date = Long(payload + kDateOffset);
    f.size = Long(payload + kSizeOffset);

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
      if (entry >= count || f.blocks.size() > count)
        break; // outside the image, or a list that never ends
      f.blocks.push_back(entry);
    }
    if (intact)
      saves.push_back(std::move(f));
  }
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
    for (uint32_t b : f.blocks)
      std::fill_n(image.begin() + uint64_t{b} * kBlockSize, kBlockSize, 0);
    Save();
    return true;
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

  const uint32_t n = BlocksNeeded(file.data.size());
  std::vector<uint32_t> taken;
  for (uint32_t b = 2; b < count && taken.size() < n; ++b) {
    if (!used[b])
      taken.push_back(b);
  }
  if (taken.size() < n)
    return kImportNoRoom;

  if (replaced)
    Delete(file.name);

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
  Save();
  return replaced ? kImportReplaced : kImportStored;
}

} // namespace vantor::bup
