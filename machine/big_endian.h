#pragma once
// Big-endian values in byte buffers, the console's byte order: its memories,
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

// Size bytes, most significant first.
template <int Size>
inline uint32_t LoadBig(const uint8_t* p) {
  if constexpr (Size == 1)
    return p[0];
  else if constexpr (Size == 2)
    return static_cast<uint32_t>(p[0] << 8 | p[1]);
  else
    return GetLong(p);
}

template <int Size>
inline void StoreBig(uint8_t* p, uint32_t value) {
  for (int i = 0; i < Size; ++i)
    p[i] = static_cast<uint8_t>(value >> 8 * (Size - 1 - i));
}

} // namespace vantor::machine
