/*
 * Routes the processor's reads and writes of 8, 16 and 32 bits to high work RAM, the bus, the
 * cache array or the on-chip registers. High work RAM is tried first and returns early; for the
 * rest, the top three address bits choose the target. Writes are counted, and reported if a
 * debugging switch asks for it, before they land, and writes to high work RAM end with a
 * CheckCodeWrite. SetUpWriteAids configures the switches that NoteWrite and WatchWrite32 test.
 */
#include <cstdio>
#include <cstdlib>
#include <map>

#include "machine/big_endian.h"
#include "machine/sh2_memory.h"

namespace vantor::machine {

uint8_t* g_codeBase = nullptr;
uint64_t g_codeSize = 0;
uint8_t* g_codeMap = nullptr;
uint64_t g_codeEpoch = 1;
// Rises with processor writes, with reads outside high work RAM and when an interrupt becomes
// pending. Reads of high work RAM leave it alone.
uint64_t g_activity = 0;
uint64_t g_hardware = 0;
std::vector<HardwareWrite>* g_hardwareWrites = nullptr;
uint32_t g_writersFrom = 0;
uint32_t g_writersSpan = 0; // watches nothing
// VANTOR_WATCH_WRITE=address reports every 32-bit write to it. The unset
// value 1 matches no aligned address.
uint32_t g_watchWrite = 1;

namespace {

// Everything but low work RAM counts as hardware here, the cache array and the on-chip registers
// included.
inline void CountRead(uint32_t a) {
  ++g_activity;
  if (!InLowRam(a))
    ++g_hardware;
}

// VANTOR_WRITERS=lo-hi counts the processor writes into [lo, hi) by writer
// (processor and pc) and prints the counts at exit.
struct WriterStats {
  // The map is ordered by key, so the slave's lines print before the master's, each group by
  // rising pc.
  std::map<uint64_t, uint64_t> counts; // key: master flag in bit 32, pc in bits 0-31

  ~WriterStats() {
    for (const auto& [key, count] : counts)
      std::fprintf(stderr, "writer %c %08X: %llu\n", (key >> 32) ? 'M' : 'S',
                   static_cast<uint32_t>(key), static_cast<unsigned long long>(count));
  }
};

WriterStats g_writers;

// What every processor write counts before it lands.
inline void NoteWrite(const SH2& cpu, uint32_t a) {
  ++g_activity;
  // One unsigned comparison tests both bounds. With from = 0x06001000 and span = 0x100, address
  // 0x06001080 gives 0x80 and counts, while 0x06000FFF wraps to 0xFFFFFFFF and does not. A span of
  // 0 matches nothing.
  if ((a & 0x07FFFFFF) - g_writersFrom < g_writersSpan)
    ++g_writers.counts[static_cast<uint64_t>(cpu.master) << 32 | cpu.pc];
}

// Write32 has already cleared the low two address bits, so only a watch address that is a multiple
// of 4 can match. The mask makes cached and uncached forms of an address equal.
inline void WatchWrite32(const SH2& cpu, uint32_t a, uint32_t v) {
  if (((a ^ g_watchWrite) & 0x07FFFFFF) == 0)
    std::fprintf(stderr, "write %08X = %08X at PC %08X PR %08X\n", a, v, cpu.pc, cpu.pr);
}

// Counts a slow-path write; true when it should go on to its device.
inline void CountWrite(uint32_t a, uint32_t value, uint8_t size) {
  if (InLowRam(a))
    return;
  ++g_hardware;
  // The log gets the full address, before the bus mask is applied, and is filled before the target
  // sees the write. With no log attached, the write is only counted.
  if (g_hardwareWrites)
    g_hardwareWrites->push_back({a, value, size});
}

} // namespace

void SetUpWriteAids(const MachineSwitches& switches) {
  // Resetting first means that a missing, malformed or empty range leaves the span at 0. The text
  // 6001000-6001100 gives a span of 0x100, with the upper bound excluded.
  g_writersFrom = g_writersSpan = 0;
  if (const char* range = switches.writers.Text()) {
    unsigned from = 0, to = 0;
    if (std::sscanf(range, "%x-%x", &from, &to) == 2 && to > from) {
      g_writersFrom = from;
      g_writersSpan = to - from;
    }
  }
  g_watchWrite = 1;
  if (const char* watch = switches.watchWrite.Text())
    g_watchWrite = static_cast<uint32_t>(std::strtoul(watch, nullptr, 16));
}

uint8_t SH2::Read8(uint32_t a) {
  if (InHighRam(a))
    return machine->ramHigh[a & 0xFFFFF];
  CountRead(a);
  // Values 0-2 reach the bus with the upper address bits stripped, 6 the 4 KB cache array, and 7
  // the registers in the top 512 bytes. Anything else reads as 0.
  switch (a >> 29) {
  case 0: case 1: case 2:
    return static_cast<uint8_t>(machine->BusRead8(a & 0x07FFFFFF));
  case 6:
    return cacheArray[a & 0xFFF];
  case 7:
    return a >= 0xFFFFFE00 ? static_cast<uint8_t>(ReadRegister(a & 0x1FF, 1)) : 0;
  default:
    return 0;
  }
}

uint16_t SH2::Read16(uint32_t a) {
  // An odd address reads the halfword that contains it. This also keeps p[1] inside the same 1 MB
  // or 4 KB window as p[0].
  a &= ~1u;
  if (InHighRam(a)) {
    const uint8_t* p = machine->ramHigh + (a & 0xFFFFF);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  CountRead(a);
  switch (a >> 29) {
  case 0: case 1: case 2:
    return static_cast<uint16_t>(machine->BusRead16(a & 0x07FFFFFF));
  case 6: {
    const uint8_t* p = cacheArray + (a & 0xFFF);
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  case 7:
    return a >= 0xFFFFFE00 ? static_cast<uint16_t>(ReadRegister(a & 0x1FF, 2)) : 0;
  default:
    return 0;
  }
}

uint32_t SH2::Read32(uint32_t a) {
  a &= ~3u;
  if (InHighRam(a)) {
    const uint8_t* p = machine->ramHigh + (a & 0xFFFFF);
    return GetLong(p);
  }
  CountRead(a);
  switch (a >> 29) {
  case 0: case 1: case 2:
    return machine->BusRead32(a & 0x07FFFFFF);
  case 6: {
    const uint8_t* p = cacheArray + (a & 0xFFF);
    return GetLong(p);
  }
  case 7:
    return a >= 0xFFFFFE00 ? ReadRegister(a & 0x1FF, 4) : 0;
  default:
    return 0;
  }
}

void SH2::Write8(uint32_t a, uint8_t v) {
  // This comes before the RAM test so that writes to high work RAM are counted too; CountWrite
  // below covers just the other targets.
  NoteWrite(*this, a);
  if (InHighRam(a)) {
    uint8_t* p = machine->ramHigh + (a & 0xFFFFF);
    *p = v;
    CheckCodeWrite(p);
    return;
  }
  CountWrite(a, v, 1);
  switch (a >> 29) {
  case 0: case 1: case 2:
    machine->BusWrite8(a & 0x07FFFFFF, v);
    break;
  case 6:
    cacheArray[a & 0xFFF] = v;
    break;
  case 7:
    if (a >= 0xFFFFFE00)
      WriteRegister(a & 0x1FF, 1, v);
    break;
  default:
    break;
  }
}

void SH2::Write16(uint32_t a, uint16_t v) {
  a &= ~1u;
  NoteWrite(*this, a);
  if (InHighRam(a)) {
    uint8_t* p = machine->ramHigh + (a & 0xFFFFF);
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
    CheckCodeWrite(p);
    return;
  }
  CountWrite(a, v, 2);
  switch (a >> 29) {
  case 0: case 1: case 2:
    machine->BusWrite16(a & 0x07FFFFFF, v);
    break;
  case 6: {
    uint8_t* p = cacheArray + (a & 0xFFF);
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
    break;
  }
  case 7:
    if (a >= 0xFFFFFE00)
      WriteRegister(a & 0x1FF, 2, v);
    break;
  default:
    break;
  }
}

void SH2::Write32(uint32_t a, uint32_t v) {
  a &= ~3u;
  NoteWrite(*this, a);
  WatchWrite32(*this, a, v);
  if (InHighRam(a)) {
    uint8_t* p = machine->ramHigh + (a & 0xFFFFF);
    PutLong(p, v);
    CheckCodeWrite(p);
    return;
  }
  CountWrite(a, v, 4);
  switch (a >> 29) {
  case 0: case 1: case 2:
    machine->BusWrite32(a & 0x07FFFFFF, v);
    break;
  case 6: {
    uint8_t* p = cacheArray + (a & 0xFFF);
    PutLong(p, v);
    break;
  }
  case 7:
    if (a >= 0xFFFFFE00)
      WriteRegister(a & 0x1FF, 4, v);
    break;
  default:
    break;
  }
}

} // namespace vantor::machine
