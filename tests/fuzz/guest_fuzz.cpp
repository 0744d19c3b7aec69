// Guest programs: the input is a program pair, a 16-bit little-endian
// length, that many bytes of SH-2 code placed in high work RAM where start-up
// programs are usually loaded, and the rest a 68000 image for sound RAM
// from address 0, its reset vectors first. After a power-on reset the
// master runs the SH-2 code from its first byte, the 68000 runs its image
// when there is one, and the machine runs a sixth of a frame: whatever
// the code writes to the devices, their DMA and command lists, the machine
// must neither crash nor stop its clock.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"

namespace {

constexpr uint32_t kProgramAddress = 0x06004000; // where the start-up program is loaded
constexpr uint32_t kProgramOffset = kProgramAddress & 0xFFFFF;
// Scheduler steps: line phases, sound samples and device events, about a
// sixth of a frame.
constexpr int kSteps = 300;
// A step that only handles events due now leaves the clock where it was;
// the next one moves it on. Steps on end that never do would hang a frame.
constexpr int kStillSteps = 16;

vantor::machine::Machine* g_machine = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  if (g_machine == nullptr)
    g_machine = new vantor::machine::Machine;
  vantor::machine::Machine& m = *g_machine;
  m.Reset(true);

  const size_t sh2 = std::min<size_t>(data[0] | data[1] << 8, size - 2);
  const size_t sh2Room = m.highRam.size() - kProgramOffset;
  std::memcpy(m.highRam.data() + kProgramOffset, data + 2, std::min(sh2, sh2Room));
  m.master.pc = kProgramAddress;
  const size_t m68k = std::min(size - 2 - sh2, m.soundRam.size());
  if (m68k != 0) {
    std::memcpy(m.soundRam.data(), data + 2 + sh2, m68k);
    m.m68k.Reset(true);
    m.soundOn = true;
  }

  int still = 0;
  for (int i = 0; i < kSteps; ++i) {
    const uint64_t before = m.now;
    m.Run();
    still = m.now == before ? still + 1 : 0;
    if (still == kStillSteps) {
      std::fprintf(stderr, "fuzz: the clock stood still at %llu\n", static_cast<unsigned long long>(before));
      std::abort();
    }
  }
  return 0;
}
