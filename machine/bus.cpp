#include "machine/machine.h"

namespace vantor::machine {

namespace {

// Every write into work RAM raises the code epoch when it lands in a line
// that holds translated or validated code.
inline void CheckCodeWrite(const uint8_t* host) {
  const uint64_t offset = static_cast<uint64_t>(host - g_codeBase);
  if (offset < g_codeSize && g_codeMap[offset >> 6] != 0)
    ++g_codeEpoch;
}

// Host byte of work RAM or the ROM area for a physical address, or null.
inline uint8_t* Memory(Machine& m, uint32_t address, bool write) {
  if (address >= 0x6000000)
    return m.ramHigh + (address & 0xFFFFF);
  if (address >= 0x0200000 && address < 0x0300000)
    return m.ramLow + (address & 0xFFFFF);
  if (address < 0x0100000 && !write)
    return m.rom + (address & 0x7FFFF);
  return nullptr;
}

} // namespace

uint32_t Machine::BusRead8(uint32_t address) {
  const uint8_t* p = Memory(*this, address, false);
  return p ? *p : 0xFF;
}

uint32_t Machine::BusRead16(uint32_t address) {
  const uint8_t* p = Memory(*this, address & ~1u, false);
  return p ? (p[0] << 8 | p[1]) : 0xFFFF;
}

uint32_t Machine::BusRead32(uint32_t address) {
  address &= ~3u;
  return BusRead16(address) << 16 | BusRead16(address + 2);
}

void Machine::BusWrite8(uint32_t address, uint8_t value) {
  if (uint8_t* p = Memory(*this, address, true)) {
    *p = value;
    CheckCodeWrite(p);
  }
}

void Machine::BusWrite16(uint32_t address, uint16_t value) {
  if (uint8_t* p = Memory(*this, address & ~1u, true)) {
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
    CheckCodeWrite(p);
  }
}

void Machine::BusWrite32(uint32_t address, uint32_t value) {
  address &= ~3u;
  BusWrite16(address, static_cast<uint16_t>(value >> 16));
  BusWrite16(address + 2, static_cast<uint16_t>(value));
}

} // namespace vantor::machine
