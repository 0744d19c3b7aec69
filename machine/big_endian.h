#pragma once
// Big-endian longs in byte buffers, the console's byte order: its memories,
// the BIOS work area and the backup image's save headers hold them so.

#include <cstdint>

namespace vantor::machine {

inline uint32_t GetLong(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline void PutLong(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

} // namespace vantor::machine
