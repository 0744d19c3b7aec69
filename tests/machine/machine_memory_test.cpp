// The processors' memory functions: the code epoch raised by writes into
// lines marked as code, the activity and hardware counters, the record of
// hardware writes, and the work RAMs' line alignment.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/machine.h"
#include "machine_fixture.h"

using namespace vantor::machine;

namespace {

// Saves and restores the process-wide tracking globals around each test.
class MemoryTracking : public MachineTest {
protected:
  void SetUp() override {
    MachineTest::SetUp();
    saved = {g_codeBase, g_codeSize, g_codeMap, g_hardwareWrites};
  }
  void TearDown() override {
    g_codeBase = saved.base;
    g_codeSize = saved.size;
    g_codeMap = saved.map;
    g_hardwareWrites = saved.writes;
  }
  // Watches one work RAM and marks the given 64-byte lines as code.
  void Watch(uint8_t* ram, std::initializer_list<uint32_t> codeOffsets) {
    map.assign((1 << 20) / 64, 0);
    for (uint32_t offset : codeOffsets)
      map[offset / 64] = kWholeCodeLine;
    g_codeBase = ram;
    g_codeSize = 1 << 20;
    g_codeMap = map.data();
  }
  std::vector<uint8_t> map;
  struct {
    uint8_t* base;
    uint64_t size;
    uint8_t* map;
    std::vector<HardwareWrite>* writes;
  } saved{};
};

struct EpochCase {
  const char* name;
  uint32_t address;
  int size;
  uint64_t raises;
};

void Write(SH2& cpu, uint32_t address, int size) {
  if (size == 1)
    cpu.Write8(address, 0x11);
  else if (size == 2)
    cpu.Write16(address, 0x2222);
  else
    cpu.Write32(address, 0x33333333);
}

template <size_t N>
void ExpectEpochRaises(SH2& cpu, const EpochCase (&cases)[N]) {
  for (const EpochCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = g_codeEpoch;
    Write(cpu, c.address, c.size);
    EXPECT_EQ(g_codeEpoch - before, c.raises);
  }
}

TEST_F(MemoryTracking, WritesIntoCodeLinesOfHighRamRaiseTheEpoch) {
  Watch(m().ramHigh, {0x4000, 0x8040});
  const EpochCase cases[] = {
      {"first byte of the line", 0x06004000, 1, 1},
      {"last byte of the line", 0x0600403F, 1, 1},
      {"last long word of the line", 0x0600403C, 4, 1},
      {"unaligned long word drops into the line", 0x0600403F, 4, 1},
      {"byte before the line", 0x06003FFF, 1, 0},
      {"word after the line", 0x06004040, 2, 0},
      {"cache-through mirror", 0x26008042, 2, 1},
      {"high RAM mirror", 0x06108040, 4, 1},
      {"purge area through the bus", 0x46004010, 4, 2}, // two 16-bit halves
      {"purge area, unmarked", 0x46004100, 4, 0},
      {"low RAM is not this window", 0x00204000, 4, 0},
  };
  ExpectEpochRaises(m().master, cases);
}

// A line whose code fills only some of its 8-byte pieces: data beside the
// code is written freely, every unit that lands in a code piece still
// raises the epoch, through the processor and through the bus alike.
TEST_F(MemoryTracking, OnlyTheCodePiecesOfALineRaiseTheEpoch) {
  Watch(m().ramHigh, {});
  map[0x4000 / 64] = 0x81; // bytes 0-7 and 56-63
  const EpochCase cases[] = {
      {"first piece, first byte", 0x06004000, 1, 1},
      {"first piece, last long word", 0x06004004, 4, 1},
      {"second piece", 0x06004008, 2, 0},
      {"middle of the line", 0x06004020, 4, 0},
      {"last byte before the last piece", 0x06004037, 1, 0},
      {"last piece", 0x06004038, 2, 1},
      {"last piece, last byte", 0x0600403F, 1, 1},
      {"purge area through the bus, outside", 0x46004010, 4, 0},
      {"purge area through the bus, inside", 0x4600403C, 4, 2}, // two 16-bit halves
  };
  ExpectEpochRaises(m().master, cases);
  const uint64_t before = g_codeEpoch;
  m().BusWrite8(0x06004009, 1);
  m().BusWrite16(0x06004006, 1);
  EXPECT_EQ(g_codeEpoch - before, 1u);
}

TEST_F(MemoryTracking, LowRamWritesThroughTheBusCheckEveryHalf) {
  Watch(m().ramLow, {0x100});
  const EpochCase cases[] = {
      {"byte", 0x00200101, 1, 1},
      {"word", 0x20200102, 2, 1},
      {"long word: each half", 0x00200104, 4, 2},
      {"mirror-free end of low RAM", 0x002FFFFC, 4, 0},
      {"outside the line", 0x00200140, 4, 0},
  };
  ExpectEpochRaises(m().slave, cases);
  // The bus itself, as DMA and the native BIOS use it, makes the same test.
  const uint64_t before = g_codeEpoch;
  m().BusWrite8(0x0200120, 1);
  m().BusWrite16(0x0200130, 1);
  m().BusWrite32(0x0200138, 1);
  EXPECT_EQ(g_codeEpoch - before, 4u);
}

TEST_F(MemoryTracking, NothingWatchedRaisesNothing) {
  Watch(m().ramHigh, {0x4000});
  g_codeSize = 0;
  const uint64_t before = g_codeEpoch;
  m().master.Write32(0x06004000, 1);
  m().BusWrite16(0x6004000, 1);
  EXPECT_EQ(g_codeEpoch, before);
}

TEST_F(MemoryTracking, OtherMemoriesTakeNoPartInTheCodeTest) {
  // Even a window over another memory, every line marked, sees no code write.
  struct Case {
    uint32_t address;
    std::vector<uint8_t>* buffer;
  } const cases[] = {
      {0x25A00000, &m().soundRam}, {0x25C00000, &m().vdp1Ram}, {0x25C80000, &m().framebuffers[0]},
      {0x25E00000, &m().vdp2Ram},  {0x25F00000, &m().colorRam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    map.assign(c.buffer->size() / 64, kWholeCodeLine);
    g_codeBase = c.buffer->data();
    g_codeSize = c.buffer->size();
    g_codeMap = map.data();
    const uint64_t before = g_codeEpoch;
    m().master.Write16(c.address, 0x1234);
    m().master.Write32(c.address + 4, 0x1234);
    ASSERT_EQ((*c.buffer)[0], 0x12) << "the write must land in the watched buffer";
    EXPECT_EQ(g_codeEpoch, before);
  }
}

TEST_F(MemoryTracking, WorkRamsAreLineAligned) {
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m().ramHigh) % kCodeLine, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(m().ramLow) % kCodeLine, 0u);
}

TEST_F(MemoryTracking, ActivityAndHardwareCounters) {
  struct Case {
    const char* name;
    uint32_t address;
    bool write;
    uint64_t activity;
    uint64_t hardware;
  } const cases[] = {
      {"high RAM read", 0x06000000, false, 0, 0},
      {"high RAM mirror read", 0x26000000, false, 0, 0},
      {"high RAM write", 0x06000000, true, 1, 0},
      {"low RAM read", 0x00200000, false, 1, 0},
      {"low RAM cache-through write", 0x20200000, true, 1, 0},
      {"VDP2 register read", 0x25F80000, false, 1, 1},
      {"SCU register write", 0x25FE0090, true, 1, 1},
      {"unmapped area read", 0x60000000, false, 1, 1},
      {"cache array write", 0xC0000000, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t activity = g_activity, hardware = g_hardware;
    if (c.write)
      m().master.Write32(c.address, 0);
    else
      m().master.Read32(c.address);
    EXPECT_EQ(g_activity - activity, c.activity);
    EXPECT_EQ(g_hardware - hardware, c.hardware);
  }
}

TEST_F(MemoryTracking, HardwareWritesAreRecordedAlignedOutsideWorkRam) {
  std::vector<HardwareWrite> writes;
  g_hardwareWrites = &writes;
  m().master.Write16(0x25F80003, 0x1234);
  m().master.Write8(0x25A00001, 0x56);
  m().master.Write32(0x05FE00A6, 0x89ABCDEF);
  m().master.Write32(0x06000000, 1); // high RAM: not recorded
  m().master.Write32(0x00200000, 1); // low RAM: not recorded
  g_hardwareWrites = nullptr;
  ASSERT_EQ(writes.size(), 3u);
  const HardwareWrite expected[] = {{0x25F80002, 0x1234, 2}, {0x25A00001, 0x56, 1}, {0x05FE00A4, 0x89ABCDEF, 4}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(writes[i].address, expected[i].address) << i;
    EXPECT_EQ(writes[i].value, expected[i].value) << i;
    EXPECT_EQ(writes[i].size, expected[i].size) << i;
  }
}

} // namespace
