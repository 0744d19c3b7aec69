#include "frontend/movie.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/frontend_sdl.h"
#include "frontend/hud.h"
#ifdef SKYREND_HAVE_PNG
#include "settings/png.h"
#endif

namespace port {

namespace {

const char kMovieHeader[] = "# vantor input movie: frame pad1 pad2 (pressed bits, hex)\n";

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr size_t kWorkRamBytes = size_t{1} << 20;

bool Blank(const char* text, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
      return false;
  return true;
}

// One entry line: a decimal frame, then one or two hexadecimal pad words
// (a missing second word is 0). strtoull and strtoul read numbers the way
// "%llu %x %x" does but stay defined on values out of range.
bool ParseEntry(const char* line, uint64_t& frame, uint16_t& pad1, uint16_t& pad2) {
  char* end = nullptr;
  frame = std::strtoull(line, &end, 10);
  if (end == line)
    return false;
  const char* at = end;
  const unsigned long first = std::strtoul(at, &end, 16);
  if (end == at)
    return false;
  at = end;
  const unsigned long second = std::strtoul(at, &end, 16);
  pad1 = static_cast<uint16_t>(first);
  pad2 = end == at ? 0 : static_cast<uint16_t>(second);
  return true;
}

struct Fnv {
  uint64_t h = kFnvBasis;
  void Word(uint64_t w) { h = (h ^ w) * kFnvPrime; }
  // Bytes as little-endian 64-bit words, the tail byte by byte.
  void Bytes(const uint8_t* data, size_t size) {
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
      uint64_t w;
      std::memcpy(&w, data + at, 8);
      Word(w);
    }
    for (; at < size; ++at)
      Word(data[at]);
  }
  // R0-R15, PC and PR, two registers a word, the first in the low half.
  void Registers(const vantor::machine::SH2& cpu) {
    uint32_t values[18];
    std::memcpy(values, cpu.r, sizeof cpu.r);
    values[16] = cpu.pc;
    values[17] = cpu.pr;
    for (int i = 0; i < 18; i += 2)
      Word(uint64_t{values[i]} | uint64_t{values[i + 1]} << 32);
  }
};

} // namespace

bool Movie::Save(const std::string& path) const {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr)
    return false;
  std::fputs(kMovieHeader, file);
  for (const auto& [frame, pad] : entries)
    std::fprintf(file, "%llu %04x %04x\n", static_cast<unsigned long long>(frame), pad.first, pad.second);
  const bool written = std::ferror(file) == 0;
  return std::fclose(file) == 0 && written;
}

bool Movie::Load(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr)
    return false;
  // Whole lines, however long: a long comment read in pieces could turn its
  // tail into an entry.
  char* line = nullptr;
  size_t capacity = 0;
  size_t number = 0;
  size_t skipped = 0;
  size_t firstSkipped = 0;
  ssize_t size = 0;
  while ((size = getline(&line, &capacity, file)) != -1) {
    ++number;
    if (line[0] == '#' || Blank(line, static_cast<size_t>(size)))
      continue;
    uint64_t frame = 0;
    uint16_t pad1 = 0;
    uint16_t pad2 = 0;
    if (!ParseEntry(line, frame, pad1, pad2)) {
      if (skipped++ == 0)
        firstSkipped = number;
      continue;
    }
    entries[frame] = {pad1, pad2};
  }
  std::free(line);
  // A folder opens but can't be read: that is no movie, not an empty one.
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  if (read && skipped != 0)
    std::fprintf(stderr, "movie: skipped %zu line(s) of '%s' without a frame and pad words (first: line %zu)\n",
                 skipped, path.c_str(), firstSkipped);
  return read;
}

void WritePng(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height) {
#ifdef SKYREND_HAVE_PNG
  recomp::WritePng(path, pixels, width, height);
#else
  (void)path, (void)pixels, (void)width, (void)height;
#endif
}

uint64_t Port::StateHash() {
  static const bool withPicture = std::getenv("VANTOR_HASH_NO_PICTURE") == nullptr;
  Fnv fnv;
  fnv.Bytes(machine->ramHigh, kWorkRamBytes);
  fnv.Bytes(machine->ramLow, kWorkRamBytes);
  fnv.Registers(machine->master);
  fnv.Registers(machine->slave);
  if (withPicture) {
    std::lock_guard<std::mutex> lock(pictureLock);
    fnv.Bytes(reinterpret_cast<const uint8_t*>(picture.data()), picture.size() * sizeof(uint32_t));
  }
  fnv.Word(audioHash);
  return fnv.h;
}

void Port::SaveShot(const std::string& path) {
  std::vector<uint32_t> pixels;
  if (gpu && gpu->ReadShown(pixels) && pixels.size() >= size_t{gpu->outputWidth} * gpu->outputHeight) {
    WritePng(path.c_str(), pixels.data(), gpu->outputWidth, gpu->outputHeight);
    return;
  }
  uint32_t width = 0;
  uint32_t height = 0;
  {
    std::lock_guard<std::mutex> lock(pictureLock);
    if (pictureWidth == 0 || pictureHeight == 0)
      return;
    pixels = picture;
    width = pictureWidth;
    height = pictureHeight;
  }
  // The copy is drawn on and written outside the lock: the renderer may
  // finish the next picture meanwhile.
  DrawHud(pixels.data(), static_cast<int>(width), static_cast<int>(height));
  WritePng(path.c_str(), pixels.data(), width, height);
}

} // namespace port
