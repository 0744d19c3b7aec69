// The system bus's memory map: every memory region at its start, its end and
// its mirrors, in all three sizes, big-endian, as the processors reach it
// through the cached, cache-through and purge areas.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "machine_fixture.h"

using namespace vantor::machine;

namespace {

using Buffer = std::function<uint8_t*(Machine&)>;

// A region's edge or mirror and the place in host memory behind it. The buffer is a function, not
// a pointer, so that the constant tables can be used with whichever machine a test passes in.
struct MemoryCase {
  const char* name;
  uint32_t address; // physical, aligned to 4
  Buffer buffer;
  uint32_t offset; // where the access lands in the buffer
};

uint8_t* HighRam(Machine& m) { return m.ramHigh; }
uint8_t* LowRam(Machine& m) { return m.ramLow; }
uint8_t* Rom(Machine& m) { return m.rom; }
uint8_t* SoundRam(Machine& m) { return m.soundRam.data(); }
uint8_t* Vdp1Ram(Machine& m) { return m.vdp1Ram.data(); }
uint8_t* Vdp2Ram(Machine& m) { return m.vdp2Ram.data(); }
uint8_t* ColorRam(Machine& m) { return m.colorRam.data(); }
// After a reset framebuffer 1 is on display, so the bus shows framebuffer 0.
uint8_t* DrawnFramebuffer(Machine& m) { return m.framebuffers[0].data(); }

// Mirror offsets are the distance from the region's start, wrapped at its size: 0x5CC0020 is
// 0x40020 into the 256 KiB framebuffer window and lands at 0x20. The colour RAM rows hold only
// while RAMCTL selects a mode that does not split colours.
const MemoryCase kWritable[] = {
    {"low RAM start", 0x0200000, LowRam, 0},
    {"low RAM end", 0x02FFFFC, LowRam, 0xFFFFC},
    {"sound RAM start", 0x5A00000, SoundRam, 0},
    {"sound RAM end", 0x5A7FFFC, SoundRam, 0x7FFFC},
    {"sound RAM mirror", 0x5A80010, SoundRam, 0x10},
    {"sound RAM mirror end", 0x5AFFFFC, SoundRam, 0x7FFFC},
    {"VDP1 VRAM start", 0x5C00000, Vdp1Ram, 0},
    {"VDP1 VRAM end", 0x5C7FFFC, Vdp1Ram, 0x7FFFC},
    {"framebuffer start", 0x5C80000, DrawnFramebuffer, 0},
    {"framebuffer end", 0x5CBFFFC, DrawnFramebuffer, 0x3FFFC},
    {"framebuffer mirror", 0x5CC0020, DrawnFramebuffer, 0x20},
    {"framebuffer mirror end", 0x5CFFFFC, DrawnFramebuffer, 0x3FFFC},
    {"VDP2 VRAM start", 0x5E00000, Vdp2Ram, 0},
    {"VDP2 VRAM end", 0x5E7FFFC, Vdp2Ram, 0x7FFFC},
    {"VDP2 VRAM mirror", 0x5E80040, Vdp2Ram, 0x40},
    {"VDP2 VRAM mirror end", 0x5EFFFFC, Vdp2Ram, 0x7FFFC},
    {"colour RAM start", 0x5F00000, ColorRam, 0},
    {"colour RAM end", 0x5F00FFC, ColorRam, 0xFFC},
    {"colour RAM mirror", 0x5F01008, ColorRam, 0x8},
    {"colour RAM mirror end", 0x5F7FFFC, ColorRam, 0xFFC},
    {"high RAM start", 0x6000000, HighRam, 0},
    {"high RAM end", 0x60FFFFC, HighRam, 0xFFFFC},
    {"high RAM mirror", 0x6100080, HighRam, 0x80},
    {"high RAM last mirror end", 0x7FFFFFC, HighRam, 0xFFFFC},
};

// Kept apart from the writable regions because a write here must change nothing; the contents come
// from LoadRom.
const MemoryCase kRomCases[] = {
    {"ROM start", 0x0000000, Rom, 0},
    {"ROM end", 0x007FFFC, Rom, 0x7FFFC},
    {"ROM mirror", 0x0080100, Rom, 0x100},
    {"ROM mirror end", 0x00FFFFC, Rom, 0x7FFFC},
};

// Addresses of nothing: all ones, writes ignored.
const uint32_t kUnmapped[] = {0x0180000, 0x01FFFFC, 0x0300000, 0x0FFFFFC,
                              0x2000000, 0x57FFFFC, 0x5900000, 0x59FFFFC};

// How an access of each size reaches the bus.
struct Access {
  // A read and a write that take the same route. Values travel as 32 bits whatever the size, and
  // the write narrows them.
  const char* name;
  std::function<uint32_t(Machine&, uint32_t)> read;
  std::function<void(Machine&, uint32_t, uint32_t)> write;
};

// Gives two routes for a size: straight to the bus with the physical address, and through the
// master processor with the area bits added. The physical addresses in the tables lie below
// 0x20000000, so OR-ing the area in cannot disturb them. The bus route takes no area and simply
// repeats for each one.
std::vector<Access> AccessPaths(uint32_t areaBits, int size) {
  std::vector<Access> paths;
  switch (size) {
  case 1:
    paths.push_back({"bus", [](Machine& m, uint32_t a) { return m.BusRead8(a); },
                     [](Machine& m, uint32_t a, uint32_t v) { m.BusWrite8(a, static_cast<uint8_t>(v)); }});
    // The lambdas copy areaBits because they outlive this call.
    paths.push_back({"processor", [areaBits](Machine& m, uint32_t a) { return uint32_t{m.master.Read8(a | areaBits)}; },
                     [areaBits](Machine& m, uint32_t a, uint32_t v) { m.master.Write8(a | areaBits, static_cast<uint8_t>(v)); }});
    break;
  case 2:
    paths.push_back({"bus", [](Machine& m, uint32_t a) { return m.BusRead16(a); },
                     [](Machine& m, uint32_t a, uint32_t v) { m.BusWrite16(a, static_cast<uint16_t>(v)); }});
    paths.push_back({"processor", [areaBits](Machine& m, uint32_t a) { return uint32_t{m.master.Read16(a | areaBits)}; },
                     [areaBits](Machine& m, uint32_t a, uint32_t v) { m.master.Write16(a | areaBits, static_cast<uint16_t>(v)); }});
    break;
  // Size 4 ends up here, as would a size that the cases above do not name.
  default:
    paths.push_back({"bus", [](Machine& m, uint32_t a) { return m.BusRead32(a); },
                     [](Machine& m, uint32_t a, uint32_t v) { m.BusWrite32(a, v); }});
    paths.push_back({"processor", [areaBits](Machine& m, uint32_t a) { return m.master.Read32(a | areaBits); },
                     [areaBits](Machine& m, uint32_t a, uint32_t v) { m.master.Write32(a | areaBits, v); }});
    break;
  }
  return paths;
}

// The processor's areas that reach the bus: cached, cache-through, purge.
const uint32_t kAreas[] = {0x00000000, 0x20000000, 0x40000000};

// Indexed by access size, so entries 0 and 3 are fillers. None of the bytes in use equals the 0xEE
// that the memory test fills with, so a write that did nothing cannot pass.
constexpr uint32_t kPattern[] = {0, 0x5C, 0xA1B2, 0, 0x11223344};

// Builds the expected value byte by byte, independent of the host's byte order: A1 B2 gives
// 0xA1B2.
uint32_t BigEndianAt(const uint8_t* p, int size) {
  uint32_t v = 0;
  for (int i = 0; i < size; ++i)
    v = v << 8 | p[i];
  return v;
}

// A digest of every guest memory, to see that an access changed nothing.
uint64_t Digest(Machine& m) {
  // Each step is an XOR with a byte and a multiplication by an odd number modulo 2^64, both of
  // which can be undone. Two memory states that differ in a single byte therefore have different
  // digests. Larger differences could in theory collide.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      h = (h ^ p[i]) * 1099511628211ull;
  };
  // Covers memories, not registers or the processors' cache arrays. A memory added to the machine
  // has to be added here, or stray writes to it go unnoticed.
  mix(m.highRam.data(), m.highRam.size());
  mix(m.lowRam.data(), m.lowRam.size());
  mix(m.romImage.data(), m.romImage.size());
  mix(m.soundRam.data(), m.soundRam.size());
  mix(m.vdp1Ram.data(), m.vdp1Ram.size());
  mix(m.framebuffers[0].data(), m.framebuffers[0].size());
  mix(m.framebuffers[1].data(), m.framebuffers[1].size());
  mix(m.vdp2Ram.data(), m.vdp2Ram.size());
  mix(m.colorRam.data(), m.colorRam.size());
  return h;
}

using BusMap = MachineTest;

// Each combination writes through one route, looks at the host buffer directly, then reads back
// through the same route. The direct look catches a wrong mapping that reads and writes have in
// common.
TEST_F(BusMap, MemoriesAtStartEndAndMirrorsInEverySizeAndArea) {
  for (const MemoryCase& c : kWritable) {
    for (uint32_t area : kAreas) {
      for (int size : {1, 2, 4}) {
        for (const Access& path : AccessPaths(area, size)) {
          SCOPED_TRACE(std::string(c.name) + " via " + path.name + ", area " + std::to_string(area >> 29) +
                       ", size " + std::to_string(size));
          // The unit sits at the end of the aligned 4 bytes, so the last
          // byte of a region is reached by the byte and 16-bit cases too.
          const uint32_t at = 4 - static_cast<uint32_t>(size);
          // Points at the aligned 4 bytes, not at the unit itself. For size 2 the unit is bytes 2
          // and 3, so bytes 0 and 1 must still hold 0xEE afterwards.
          uint8_t* host = c.buffer(*machine) + c.offset;
          for (int i = 0; i < 4; ++i)
            host[i] = 0xEE;
          path.write(*machine, c.address + at, kPattern[size]);
          EXPECT_EQ(BigEndianAt(host + at, size), kPattern[size]);
          for (uint32_t i = 0; i < at; ++i)
            EXPECT_EQ(host[i], 0xEE) << "byte " << i << " before the unit changed";
          EXPECT_EQ(path.read(*machine, c.address + at), kPattern[size]);
        }
      }
    }
  }
}

// An access of 2 or 4 bytes is moved down to its own boundary: 0x060FFFFF lands at 0xFFFFE as a
// word and at 0xFFFFC as a long, so neither runs over the end of the region.
TEST_F(BusMap, UnalignedAccessesDropTheLowAddressBits) {
  struct Case {
    uint32_t address;
    int size;
    uint32_t landsAt; // offset in high RAM
  } const cases[] = {
      {0x26000102, 4, 0x100}, {0x06000103, 4, 0x100}, {0x06000101, 2, 0x100}, {0x060FFFFF, 2, 0xFFFFE},
      {0x060FFFFF, 4, 0xFFFFC}, {0x00200003, 4, 0x100000}, {0x002FFFFF, 4, 0x1FFFFC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Offsets from 0x100000 up mean low RAM: 0x1FFFFC is byte 0xFFFFC there.
    uint8_t* base = c.landsAt >= 0x100000 ? machine->ramLow + (c.landsAt - 0x100000) : machine->ramHigh + c.landsAt;
    // Rising bytes make a shifted read visible: an aligned long must give 0x10111213 and a word
    // 0x1011.
    for (int i = 0; i < c.size; ++i)
      base[i] = static_cast<uint8_t>(0x10 + i);
    const uint32_t expected = BigEndianAt(base, c.size);
    EXPECT_EQ(c.size == 4 ? machine->master.Read32(c.address) : machine->master.Read16(c.address), expected);
    // The bus takes physical addresses, so the area bits are masked off first: 0x26000102 becomes
    // 0x06000102.
    EXPECT_EQ(c.size == 4 ? machine->BusRead32(c.address & 0x07FFFFFF) : machine->BusRead16(c.address & 0x07FFFFFF),
              expected);
  }
}

TEST_F(BusMap, RomReadsInEverySizeAndIgnoresWrites) {
  std::vector<uint8_t> image(512 << 10);
  // The second term makes neighbouring 256-byte blocks differ. Without it bytes 0 and 0x100 would
  // both be 0; with it byte 0x100 is 1, so a wrong address bit shows.
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  machine->LoadRom(image.data(), image.size());
  for (const MemoryCase& c : kRomCases) {
    for (uint32_t area : kAreas) {
      for (int size : {1, 2, 4}) {
        for (const Access& path : AccessPaths(area, size)) {
          SCOPED_TRACE(std::string(c.name) + " via " + path.name + ", size " + std::to_string(size));
          const uint32_t at = 4 - static_cast<uint32_t>(size);
          const uint32_t expected = BigEndianAt(image.data() + c.offset + at, size);
          EXPECT_EQ(path.read(*machine, c.address + at), expected);
          // Taken before the write, whose value differs from the ROM's contents in each bit, so a
          // write that landed would change the digest.
          const uint64_t before = Digest(*machine);
          path.write(*machine, c.address + at, ~expected);
          EXPECT_EQ(Digest(*machine), before);
        }
      }
    }
  }
}

TEST_F(BusMap, UnmappedAddressesReadAllOnesAndIgnoreWrites) {
  // Indexed by size like kPattern. It serves as the expected value and as the mask that cuts the
  // written value down to the unit: size 1 writes 0x78.
  const uint32_t ones[] = {0, 0xFF, 0xFFFF, 0, 0xFFFFFFFF};
  const uint64_t before = Digest(*machine);
  for (uint32_t address : kUnmapped) {
    for (uint32_t area : kAreas) {
      for (int size : {1, 2, 4}) {
        for (const Access& path : AccessPaths(area, size)) {
          SCOPED_TRACE(std::to_string(address) + " via " + path.name + ", size " + std::to_string(size));
          path.write(*machine, address, 0x12345678 & ones[size]);
          EXPECT_EQ(path.read(*machine, address), ones[size]);
        }
      }
    }
  }
  // One digest around all the writes is enough, as none of them may change any memory. A failure
  // here does not tell which address was at fault.
  EXPECT_EQ(Digest(*machine), before);
}

// These areas read 0, unlike unmapped bus addresses, which read all ones. Several of the addresses
// would hit real memory if their top bits were merely dropped: 0x66000000 and 0xA6000000 would be
// high RAM and 0x80200000 low RAM. The digest shows that they do not.
TEST_F(BusMap, ProcessorAreasOutsideTheBus) {
  const uint64_t before = Digest(*machine);
  // 0x60000000-0xBFFFFFFF: nothing.
  for (uint32_t address : {0x60000000u, 0x66000000u, 0x80200000u, 0xA6000000u, 0xBFFFFFFCu}) {
    SCOPED_TRACE(address);
    machine->master.Write32(address, 0xDEADBEEF);
    machine->master.Write16(address, 0xBEEF);
    machine->master.Write8(address, 0xEF);
    EXPECT_EQ(machine->master.Read32(address), 0u);
    EXPECT_EQ(machine->master.Read16(address), 0u);
    EXPECT_EQ(machine->master.Read8(address), 0u);
  }
  EXPECT_EQ(Digest(*machine), before);

  // 0xC0000000 up: the processor's own cache array, big-endian, 4 KiB mirrored.
  machine->master.Write8(0xC0000010, 0x5A);
  // The byte at 0x10 is the top byte of its long. The zeros below it show that the rest of the
  // long was still clear.
  EXPECT_EQ(machine->master.Read32(0xC0000010), 0x5A000000u);
  // 0x1FFC wraps at 4 KiB to 0xFFC, so the word at 0xFFE is the low half, 0x0304, and array byte
  // 0xFFC is the high byte, 0x01.
  machine->master.Write32(0xC0001FFC, 0x01020304);
  EXPECT_EQ(machine->master.Read16(0xC0000FFE), 0x0304u);
  EXPECT_EQ(machine->master.cacheArray[0xFFC], 0x01);
  EXPECT_EQ(machine->slave.Read32(0xC0000FFC), 0u) << "each processor has its own array";
  // The digest leaves the cache arrays out, so it must be the same as before: writes here never
  // reach the bus.
  EXPECT_EQ(Digest(*machine), before);
}

} // namespace
