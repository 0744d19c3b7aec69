#include "tools/cd_sector.h"

#include <array>
#include <cstring>

namespace test_disc {

namespace {

// Layout of a mode 1 sector.
constexpr size_t kHeader = 12;
constexpr size_t kData = 16;
constexpr size_t kEdc = 2064;
constexpr size_t kParityP = 2076;
constexpr size_t kParityQ = 2248;

struct Tables {
  std::array<uint32_t, 256> edc{};
  std::array<uint8_t, 256> times2{};   // x * alpha in GF(2^8) with x^8+x^4+x^3+x^2+1
  std::array<uint8_t, 256> solve{};    // inverse of x -> x ^ x*alpha
  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t twice = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
      times2[i] = static_cast<uint8_t>(twice);
      solve[i ^ twice] = static_cast<uint8_t>(i);
      // The detection code's polynomial x^32+x^31+x^16+x^15+x^4+x^3+x+1,
      // bit-reversed because bytes enter least significant bit first.
      uint32_t crc = i;
      for (int bit = 0; bit < 8; ++bit)
        crc = (crc >> 1) ^ ((crc & 1) ? 0xD8018001u : 0);
      edc[i] = crc;
    }
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

uint8_t Bcd(uint32_t value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

// One parity layer of the Reed-Solomon product code. The covered bytes form
// two interleaved planes of 16-bit words (even and odd bytes); every code
// word takes `length` symbols, stepping `step` bytes through the area of
// `words` x `length` bytes, and gets two parity symbols chosen so that both
// the plain sum and the alpha-weighted sum of the code word vanish.
void ParityLayer(uint8_t* area, size_t words, size_t length, size_t start, size_t step, uint8_t* parity) {
  const Tables& tables = TheTables();
  const size_t areaSize = words * length;
  for (size_t word = 0; word < words; ++word) {
    size_t index = (word >> 1) * start + (word & 1);
    uint8_t weighted = 0;
    uint8_t sum = 0;
    for (size_t symbol = 0; symbol < length; ++symbol) {
      uint8_t value = area[index];
      index += step;
      if (index >= areaSize)
        index -= areaSize;
      weighted ^= value;
      sum ^= value;
      weighted = tables.times2[weighted];
    }
    weighted = tables.solve[tables.times2[weighted] ^ sum];
    parity[word] = weighted;
    parity[word + words] = weighted ^ sum;
  }
}

} // namespace

uint32_t SectorEdc(const uint8_t* bytes, size_t size) {
  const Tables& tables = TheTables();
  uint32_t edc = 0;
  for (size_t i = 0; i < size; ++i)
    edc = (edc >> 8) ^ tables.edc[(edc ^ bytes[i]) & 0xFF];
  return edc;
}

void EncodeMode1Sector(uint32_t fad, const uint8_t* data, uint8_t* out) {
  std::memset(out, 0, kRawSectorSize);
  std::memset(out + 1, 0xFF, 10);
  out[kHeader + 0] = Bcd(fad / 4500);
  out[kHeader + 1] = Bcd(fad / 75 % 60);
  out[kHeader + 2] = Bcd(fad % 75);
  out[kHeader + 3] = 1;
  std::memcpy(out + kData, data, kUserSectorSize);
  uint32_t edc = SectorEdc(out, kEdc);
  for (int i = 0; i < 4; ++i)
    out[kEdc + i] = static_cast<uint8_t>(edc >> (8 * i));
  // P parity runs down 86 columns of 24 symbols, Q parity along 52
  // diagonals of 43 symbols, which also cover the P parity.
  ParityLayer(out + kHeader, 86, 24, 2, 86, out + kParityP);
  ParityLayer(out + kHeader, 52, 43, 86, 88, out + kParityQ);
}

} // namespace test_disc
