#pragma once
// Reads back the PNG files our writer makes: the chunks after the
// signature, each with its CRC checked, and the picture of an 8-bit RGB
// file with its rows inflated again.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

struct PngChunk {
  std::string type;
  std::vector<uint8_t> data;
  bool crc_ok = false;
};

inline uint32_t PngBig32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The chunks after the signature; empty when the signature is wrong or a
// chunk runs past the end.
inline std::vector<PngChunk> PngChunks(const std::vector<uint8_t>& file) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin()))
    return {};
  std::vector<PngChunk> chunks;
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const uint32_t length = PngBig32(&file[at]);
    if (at + 12 + length > file.size())
      return {};
    PngChunk c;
    c.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
    c.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
    c.crc_ok = crc32(0L, &file[at + 4], 4 + length) == PngBig32(&file[at + 8 + length]);
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  return at == file.size() ? chunks : std::vector<PngChunk>{};
}

inline std::vector<uint8_t> ReadAllBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct PngPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels; // red in the low byte, then green and blue; no alpha
};

// The picture of a file with IHDR, one IDAT and IEND, valid CRCs, 8-bit RGB
// rows of filter 0; false for anything else.
inline bool ReadPngPicture(const std::string& path, PngPicture& picture) {
  const std::vector<PngChunk> chunks = PngChunks(ReadAllBytes(path));
  if (chunks.size() != 3 || chunks[0].type != "IHDR" || chunks[1].type != "IDAT" || chunks[2].type != "IEND")
    return false;
  for (const PngChunk& chunk : chunks)
    if (!chunk.crc_ok)
      return false;
  const std::vector<uint8_t>& header = chunks[0].data;
  if (header.size() != 13 || !std::equal(header.begin() + 8, header.end(), std::vector<uint8_t>{8, 2, 0, 0, 0}.begin()))
    return false;
  picture.width = PngBig32(&header[0]);
  picture.height = PngBig32(&header[4]);
  const size_t rowBytes = 1 + size_t{picture.width} * 3;
  std::vector<uint8_t> raw(rowBytes * picture.height);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, chunks[1].data.data(), chunks[1].data.size()) != Z_OK || rawSize != raw.size())
    return false;
  picture.pixels.clear();
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = &raw[y * rowBytes];
    if (row[0] != 0)
      return false;
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint8_t* p = row + 1 + 3 * x;
      picture.pixels.push_back(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16);
    }
  }
  return true;
}

} // namespace testing_support
