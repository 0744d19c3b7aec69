#include "machine/machine.h"

#include <algorithm>
#include <cstring>

namespace vantor::machine {

Machine::Machine()
    : master(*this, true), slave(*this, false), highRam(1 << 20, 0), lowRam(1 << 20, 0),
      romImage(512 << 10, 0xFF) {
  ramHigh = highRam.data();
  ramLow = lowRam.data();
  rom = romImage.data();
}

void Machine::LoadRom(const unsigned char* data, unsigned long size) {
  std::memcpy(romImage.data(), data, std::min<unsigned long>(size, romImage.size()));
}

void Machine::AcknowledgeExternalInterrupt(SH2& cpu) { cpu.SetExternalInterrupt(0, 0); }

} // namespace vantor::machine
