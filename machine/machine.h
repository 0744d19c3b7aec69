#pragma once
// The console: owns every guest memory and both SH-2 processors.
//
// So far it holds the work RAMs and the ROM area, and its bus reaches just
// those; the devices, the scheduler and the rest of the memory map come with
// their own components.

#include <cstdint>
#include <vector>

#include "machine/sh2.h"

namespace vantor::machine {

class Machine {
public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void LoadRom(const unsigned char* data, unsigned long size);

  // bus.cpp: physical addresses (cache-area bits already removed)
  uint32_t BusRead8(uint32_t address);
  uint32_t BusRead16(uint32_t address);
  uint32_t BusRead32(uint32_t address);
  void BusWrite8(uint32_t address, uint8_t value);
  void BusWrite16(uint32_t address, uint16_t value);
  void BusWrite32(uint32_t address, uint32_t value);

  // Withdraws the external request that the processor has just accepted.
  void AcknowledgeExternalInterrupt(SH2& cpu);

  SH2 master;
  SH2 slave;
  uint8_t* ramHigh = nullptr;
  uint8_t* ramLow = nullptr;
  uint8_t* rom = nullptr;
  std::vector<uint8_t> highRam;
  std::vector<uint8_t> lowRam;
  std::vector<uint8_t> romImage;
};

} // namespace vantor::machine
