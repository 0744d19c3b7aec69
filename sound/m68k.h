#pragma once
// The 68000 sound CPU: a plain record embedded in the machine, reaching
// sound RAM and the sound chip through the machine's bus.

#include <cstdint>

namespace vantor {
struct Archive;
}

namespace vantor::sound {

// The 68000's bus, implemented by the machine: the system's one class hierarchy.
class M68KBus {
public:
  virtual ~M68KBus() = default;
  virtual uint8_t Read8(uint32_t address) = 0;
  virtual uint16_t Read16(uint32_t address) = 0;
  virtual void Write8(uint32_t address, uint8_t value) = 0;
  virtual void Write16(uint32_t address, uint16_t value) = 0;
};

struct M68K {
  uint32_t d[8];
  uint32_t a[8];        // a[7] is the active stack pointer
  uint32_t inactiveSp;  // the user stack pointer in supervisor mode, and the reverse
  uint32_t pc;
  uint8_t c, v, z, n, x, s, t;
  uint8_t mask;         // interrupt mask, 0-7
  uint8_t stopped;
  M68KBus* bus;
  uint8_t pendingLevel; // written by the sound chip's level sink
  uint32_t cycleCount;  // cycles of the current instruction

  void Reset(bool full);
  unsigned Step();
  void Serialize(Archive& archive);
};

} // namespace vantor::sound
