#pragma once
// Raw 2352-byte CD-ROM sectors as a pressed disc holds them.

#include <cstddef>
#include <cstdint>

namespace test_disc {

constexpr uint32_t kRawSectorSize = 2352;
constexpr uint32_t kUserSectorSize = 2048;

// cd_sector.cpp
// A mode 1 sector at fad: sync, header (BCD minute, second, frame; mode 1),
// the 2048 data bytes, then the error detection code and the two layers of
// error correction parity.
void EncodeMode1Sector(uint32_t fad, const uint8_t* data, uint8_t* out);
// The sector's 32-bit error detection code over size bytes.
uint32_t SectorEdc(const uint8_t* bytes, size_t size);

} // namespace test_disc
