/*
 * Builds a whole PNG image in memory and writes it to disk only at the end. Rows are laid out raw,
 * compressed in one pass, then wrapped in chunks: size header, image data, end marker. Because the
 * output file is opened last, a refused image or a failed compression leaves a file already at
 * that path untouched.
 */
#include "settings/png.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace recomp {

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 24));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// Length, type, data, then the CRC-32 of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  PutBig32(out, static_cast<uint32_t>(size));
  // Remembered so that the checksum starts at the type and leaves out the length just written.
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(4 + size));
  PutBig32(out, static_cast<uint32_t>(crc));
}

} // namespace

bool WritePng(const char* path, const uint32_t* pixels, uint32_t width, uint32_t height) {
  if (pixels == nullptr || width == 0 || height == 0)
    return false;

  // Each row: filter byte 0 (none), then red, green, blue per pixel.
  const size_t row_bytes = 1 + size_t{width} * 3;
  std::vector<uint8_t> raw(row_bytes * height);
  uint8_t* at = raw.data();
  for (uint32_t y = 0; y < height; ++y) {
    *at++ = 0;
    const uint32_t* row = pixels + size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x) {
      *at++ = static_cast<uint8_t>(row[x]);
      *at++ = static_cast<uint8_t>(row[x] >> 8);
      *at++ = static_cast<uint8_t>(row[x] >> 16);
    }
  }
  // The worst-case size at first; compress2 replaces it with the real one, so IDAT takes
  // packed_size and not packed.size().
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return false;

  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> file(kSignature, kSignature + 8);
  std::vector<uint8_t> header;
  PutBig32(header, width);
  PutBig32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter set, no interlace
  PutChunk(file, "IHDR", header.data(), header.size());
  PutChunk(file, "IDAT", packed.data(), packed_size);
  PutChunk(file, "IEND", nullptr, 0);

  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr)
    return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // Closing flushes buffered bytes and can fail itself, so it runs even after a short write and
  // its result counts.
  return std::fclose(out) == 0 && written;
}

} // namespace recomp
