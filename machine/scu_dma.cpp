#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"

// The SCU's three DMA channels. A transfer runs to completion the moment it
// starts (no bus time passes) and then raises its channel's end interrupt.
// Every write goes through the system bus, so writes into work RAM take part
// in the code-write check and writes to device registers act as usual.

namespace vantor::machine {

namespace {

constexpr uint32_t kAddressMask = 0x7FFFFFF;
constexpr uint32_t kCountMask[3] = {0xFFFFF, 0xFFF, 0xFFF};
constexpr uint32_t kMaxCount[3] = {0x100000, 0x1000, 0x1000}; // what a count of 0 means
constexpr uint32_t kTableCountMask = 0xFFFFF;
constexpr uint32_t kLastEntry = 0x80000000; // in a table entry's source word
// A table without its end mark would be walked for ever, through every
// mirror of memory. One start takes at most this many entries, and ends
// with the entry that brings its bytes to the second bound (four times all
// of the machine's memory; entries of zero bytes mean 1 MiB each on channel
// 0). No program's table comes near either.
constexpr uint32_t kMaxTableEntries = 4096;
constexpr uint64_t kMaxTableBytes = uint64_t{16} << 20;
// A transfer that starts another channel (writing its GO bit, or raising
// the event it waits for) runs that channel inside itself, and that one may
// start the third: a transfer writing GO a million times into a channel
// whose table runs to its bounds would move terabytes. The transfers of one
// start and all it starts move at most twice what one start may move, so a
// start alone is never cut short; past that a start moves nothing and ends
// at once.
constexpr uint64_t kMaxChainBytes = 2 * kMaxTableBytes;

// Sound, VDP1 and VDP2 take 16-bit units stepped by the write step.
constexpr uint32_t kBBusStart = 0x5A00000, kBBusEnd = 0x5FE0000;
constexpr uint32_t kScuStart = 0x5FE0000, kScuEnd = 0x5FF0000;

constexpr uint32_t kTraceLimit = 400;
constexpr uint64_t kTraceAfterSeconds = 60;
uint32_t g_dmaTraceLines = 0;

// One 32-bit word as the DMA reads it: an SCU register as one value,
// anything else as two 16-bit bus reads, high half first.
uint32_t FetchWord(Machine& m, uint32_t address) {
  if (address >= kScuStart && address < kScuEnd)
    return m.ScuRead(address & 0xFC);
  return m.BusRead16(address) << 16 | m.BusRead16(address + 2);
}

// The source side: a word buffer whose unused bytes are handed out most
// significant first, refilled from the word at the source address.
struct SourceStream {
  uint32_t address;
  uint32_t step;
  uint32_t word = 0;
  unsigned left = 0; // bytes of word not yet handed out

  uint8_t Next(Machine& m) {
    if (left == 0) {
      const uint32_t aligned = address & ~3u;
      word = FetchWord(m, aligned);
      left = 4 - (address & 3); // the first (address & 3) bytes are skipped
      address = aligned + step;
    }
    --left;
    return static_cast<uint8_t>(word >> (8 * left));
  }
};

// Moves count bytes from source to destination, or what the chain of
// transfers has left of its bytes when that is less; both end at their
// final addresses.
void Transfer(Machine& m, SourceStream& source, uint32_t& destination, uint32_t count,
              uint32_t writeStep) {
  uint32_t& d = destination;
  const uint64_t left = kMaxChainBytes - std::min(m.scuDmaChainBytes, kMaxChainBytes);
  uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, left));
  m.scuDmaChainBytes += n;
  while (n != 0) {
    if (d >= kBBusStart && d < kBBusEnd) {
      if (n == 1) {
        m.BusWrite8(d, source.Next(m));
        d += writeStep;
        break;
      }
      const uint32_t high = source.Next(m);
      const uint32_t low = source.Next(m);
      m.BusWrite16(d, static_cast<uint16_t>(high << 8 | low));
      n -= 2;
      d += writeStep;
    } else if (n < 4 || (d & 3) != 0) {
      m.BusWrite8(d, source.Next(m));
      n -= 1;
      if (writeStep != 0)
        d += 1;
    } else {
      uint32_t unit = 0;
      for (int i = 0; i < 4; ++i)
        unit = unit << 8 | source.Next(m);
      // The bus's 32-bit write is the SCU register as one value, a single
      // signal in the input-capture windows, two halves everywhere else.
      m.BusWrite32(d, unit);
      n -= 4;
      if (writeStep != 0)
        d += 4;
    }
  }
}

void TraceTransfer(const Machine& m, uint32_t channel, const ScuDmaChannel& ch, uint32_t source,
                   uint32_t destination, uint32_t count) {
  if (!m.switches.dmaTrace.set || g_dmaTraceLines >= kTraceLimit || m.now / m.clockRate < kTraceAfterSeconds)
    return;
  ++g_dmaTraceLines;
  std::fprintf(stderr, "dma%u %s %08X -> %08X, %X bytes (+%u/+%u) trigger %u\n", channel,
               ch.indirect ? "indirect" : "direct", source, destination, count, ch.readStep,
               ch.writeStep, ch.startFactor);
}

} // namespace

void Machine::ScuDmaWrite(uint32_t offset, uint32_t value) {
  const uint32_t c = (offset >> 5) % 3;
  ScuDmaChannel& ch = scu.dma[c];
  switch (offset & 0x1C) {
  case 0x00: ch.readAddress = value & kAddressMask; break;
  case 0x04: ch.writeAddress = value & kAddressMask; break;
  case 0x08: ch.count = value & kCountMask[c]; break;
  case 0x0C:
    ch.readStep = (value & 0x100) ? 4 : 0;
    ch.writeStep = (value & 7) ? 1u << (value & 7) : 0;
    break;
  case 0x10:
    ch.enabled = (value & 0x100) != 0;
    if (ch.enabled && (value & 1) && ch.startFactor == kDmaRegisterOnly)
      ScuRunDma(c);
    break;
  case 0x14:
    ch.indirect = (value & 0x1000000) != 0;
    ch.readUpdate = (value & 0x10000) != 0;
    ch.writeUpdate = (value & 0x100) != 0;
    ch.startFactor = static_cast<uint8_t>(value & 7);
    break;
  default: // +0x18, +0x1C: kept in the register file only
    break;
  }
}

void Machine::ScuRunDma(uint32_t channel) {
  const uint32_t c = channel % 3;
  // A transfer that starts its own channel again (its GO bit written by the
  // transfer, or an event the transfer raises) would start it inside
  // itself without end: a channel that is running ignores the start.
  if (scuDmaRunning[c])
    return;
  if (!scuDmaRunning[0] && !scuDmaRunning[1] && !scuDmaRunning[2])
    scuDmaChainBytes = 0; // a start of its own, not one from inside a transfer
  scuDmaRunning[c] = true;
  ScuDmaChannel& ch = scu.dma[c];
  if (!ch.indirect) {
    const uint32_t count = ch.count != 0 ? ch.count : kMaxCount[c];
    TraceTransfer(*this, c, ch, ch.readAddress, ch.writeAddress, count);
    SourceStream source{ch.readAddress, ch.readStep};
    uint32_t destination = ch.writeAddress;
    Transfer(*this, source, destination, count, ch.writeStep);
    if (ch.readUpdate)
      ch.readAddress = source.address & kAddressMask;
    if (ch.writeUpdate)
      ch.writeAddress = destination & kAddressMask;
  } else {
    uint32_t table = ch.writeAddress;
    uint64_t moved = 0;
    for (uint32_t entry = 0; entry < kMaxTableEntries && moved < kMaxTableBytes && scuDmaChainBytes < kMaxChainBytes;
         ++entry) {
      const uint32_t entryCount = FetchWord(*this, table) & kTableCountMask;
      const uint32_t entryDestination = FetchWord(*this, table + 4) & kAddressMask;
      const uint32_t entrySource = FetchWord(*this, table + 8);
      table += 12;
      const uint32_t count = entryCount != 0 ? entryCount : kMaxCount[c];
      TraceTransfer(*this, c, ch, entrySource & kAddressMask, entryDestination, count);
      // In indirect mode the source always steps by a word.
      SourceStream source{entrySource & kAddressMask, 4};
      uint32_t destination = entryDestination;
      Transfer(*this, source, destination, count, ch.writeStep);
      moved += count;
      if (entrySource & kLastEntry)
        break;
    }
    if (ch.writeUpdate)
      ch.writeAddress = table & kAddressMask;
  }
  scuDmaRunning[c] = false;
  ++g_activity;
  ScuRaise(kScuDma0End - c);
}

void Machine::ScuTriggerDma(uint8_t factor) {
  for (uint32_t c = 0; c < 3; ++c) {
    if (scu.dma[c].enabled && scu.dma[c].startFactor == factor)
      ScuRunDma(c);
  }
}

} // namespace vantor::machine
