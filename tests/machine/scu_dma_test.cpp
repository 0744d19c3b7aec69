// The SCU's DMA channels: register decoding, direct transfers by their
// address rules (byte stream, 16-bit units on the sound and video areas,
// 32-bit units elsewhere), address updates, counts, indirect tables, end
// interrupts and the events that start a channel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "support/guest.h"

using namespace vantor::machine;

namespace {

constexpr uint32_t kIms = 0xA0, kIst = 0xA4;
constexpr uint32_t kR = 0x00, kW = 0x04, kC = 0x08, kAd = 0x0C, kEn = 0x10, kMd = 0x14;
constexpr uint32_t kSource = 0x06001000; // holds 0x10, 0x11, ... 0x8F
constexpr uint8_t kUntouched = 0xEE;

class ScuDma : public MachineTest {
protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (uint32_t i = 0; i < 0x80; ++i)
      m().BusWrite8(kSource + i, static_cast<uint8_t>(0x10 + i));
  }

  void Fill(uint32_t address, uint32_t size, uint8_t value = kUntouched) {
    for (uint32_t i = 0; i < size; ++i)
      m().BusWrite8(address + i, value);
  }

  std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < size; ++i)
      out.push_back(static_cast<uint8_t>(m().BusRead8(address + i)));
    return out;
  }

  void Reg(uint32_t channel, uint32_t reg, uint32_t value) { m().ScuWrite(0x20 * channel + reg, value); }

  // Sets a channel up; its mode register last, then starts it by register.
  void Direct(uint32_t channel, uint32_t source, uint32_t destination, uint32_t count,
              uint32_t ad = 0x101, uint32_t md = 0x7) {
    Reg(channel, kR, source);
    Reg(channel, kW, destination);
    Reg(channel, kC, count);
    Reg(channel, kAd, ad);
    Reg(channel, kMd, md);
    Reg(channel, kEn, 0x101);
  }

  void PutLong(uint32_t address, uint32_t value) { m().BusWrite32(address, value); }
};

TEST_F(ScuDma, RegistersDecodeIntoTheChannelRecord) {
  struct StepCase {
    uint32_t ad;
    uint32_t readStep, writeStep;
  } const steps[] = {
      {0x000, 0, 0},  {0x001, 0, 2},   {0x102, 4, 4},  {0x003, 0, 8},  {0x104, 4, 16},
      {0x005, 0, 32}, {0x106, 4, 64},  {0x007, 0, 128}, {0xFEF8, 0, 0}, {0xFFFF, 4, 128},
  };
  for (const StepCase& c : steps) {
    SCOPED_TRACE(c.ad);
    Reg(1, kAd, c.ad);
    EXPECT_EQ(m().scu.dma[1].readStep, c.readStep);
    EXPECT_EQ(m().scu.dma[1].writeStep, c.writeStep);
    EXPECT_EQ(m().ScuRead(0x20 + kAd), c.ad) << "reads back raw";
  }

  for (uint32_t channel = 0; channel < 3; ++channel) {
    SCOPED_TRACE(channel);
    Reg(channel, kR, 0xFFFFFFFF);
    Reg(channel, kW, 0xF6001234);
    Reg(channel, kC, 0xFFFFFFFF);
    Reg(channel, kMd, 0x01010105);
    Reg(channel, kEn, 0x100); // enable only
    Reg(channel, 0x18, 0x5555);
    const ScuDmaChannel& ch = m().scu.dma[channel];
    EXPECT_EQ(ch.readAddress, 0x7FFFFFFu);
    EXPECT_EQ(ch.writeAddress, 0x6001234u);
    EXPECT_EQ(ch.count, channel == 0 ? 0xFFFFFu : 0xFFFu);
    EXPECT_TRUE(ch.indirect);
    EXPECT_TRUE(ch.readUpdate);
    EXPECT_TRUE(ch.writeUpdate);
    EXPECT_EQ(ch.startFactor, 5);
    EXPECT_TRUE(ch.enabled);
    EXPECT_EQ(m().ScuRead(0x20 * channel + kW), 0xF6001234u);
    EXPECT_EQ(m().ScuRead(0x20 * channel + 0x18), 0x5555u);
    Reg(channel, kMd, 0);
    EXPECT_FALSE(ch.indirect);
    EXPECT_FALSE(ch.readUpdate);
    EXPECT_FALSE(ch.writeUpdate);
    EXPECT_EQ(ch.startFactor, 0);
  }
}

TEST_F(ScuDma, DirectTransfersFollowTheDestinationsRules) {
  constexpr uint8_t E = kUntouched;
  struct Case {
    const char* name;
    uint32_t source, destination, count, ad;
    std::vector<uint8_t> expected; // at the destination
  } const cases[] = {
      {"16-bit units into VDP1 from an odd source", kSource + 1, 0x5C00000, 6, 0x101,
       {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, E, E}},
      {"a write step of 4 spaces the units", kSource + 1, 0x5C00000, 6, 0x102,
       {0x11, 0x12, E, E, 0x13, 0x14, E, E, 0x15, 0x16, E, E}},
      {"an odd count ends with one byte", kSource, 0x5C00000, 5, 0x101,
       {0x10, 0x11, 0x12, 0x13, 0x14, E}},
      {"write step 0 keeps writing one unit", kSource, 0x5E00010, 6, 0x100, {0x14, 0x15, E, E}},
      {"sound RAM", kSource + 2, 0x5A00100, 4, 0x101, {0x12, 0x13, 0x14, 0x15, E}},
      {"VDP2 colour RAM", kSource, 0x5F00020, 4, 0x101, {0x10, 0x11, 0x12, 0x13, E}},
      {"read step 0 fetches the same word again", kSource, 0x6002000, 8, 0x001,
       {0x10, 0x11, 0x12, 0x13, 0x10, 0x11, 0x12, 0x13, E}},
      {"read step 0 skips the first bytes only once", kSource + 2, 0x6002000, 6, 0x001,
       {0x12, 0x13, 0x10, 0x11, 0x12, 0x13, E}},
      {"work RAM: a word, then three bytes", kSource, 0x6002000, 7, 0x101,
       {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, E}},
      {"work RAM: bytes up to the first aligned word", kSource, 0x6002001, 8, 0x101,
       {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, E}},
      {"work RAM: write step 0 stays on the word", kSource, 0x6002000, 8, 0x100,
       {0x14, 0x15, 0x16, 0x17, E}},
      {"low work RAM ignores the write step's size", kSource, 0x0200000, 8, 0x107,
       {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const uint32_t size = static_cast<uint32_t>(c.expected.size());
    Fill(c.destination, size);
    Direct(0, c.source, c.destination, c.count, c.ad);
    EXPECT_EQ(Bytes(c.destination, size), c.expected);
  }
}

TEST_F(ScuDma, UnitsIntoWorkRamAreSeenByTheCodeWriteCheck) {
  struct Saved {
    uint8_t* base = g_codeBase;
    uint64_t size = g_codeSize;
    uint8_t* map = g_codeMap;
    ~Saved() {
      g_codeBase = base;
      g_codeSize = size;
      g_codeMap = map;
    }
  } saved;
  std::vector<uint8_t> map((1 << 20) / 64, kWholeCodeLine);
  g_codeBase = m().ramHigh;
  g_codeSize = 1 << 20;
  g_codeMap = map.data();
  // One check per byte write and per 16-bit half of a 32-bit unit.
  struct Case {
    const char* name;
    uint32_t destination, count;
    uint64_t checks;
  } const cases[] = {
      {"three bytes to an aligned address", 0x6002000, 3, 3},
      {"one word", 0x6002000, 4, 2},
      {"two words", 0x6002000, 8, 4},
      {"three bytes, then a word", 0x6002001, 7, 5},
      {"a word, then a byte", 0x6002000, 5, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = g_codeEpoch;
    Direct(1, kSource, c.destination, c.count);
    EXPECT_EQ(g_codeEpoch - before, c.checks);
  }
}

TEST_F(ScuDma, WordsIntoTheScuAreWholeRegisterWrites) {
  Direct(0, kSource, 0x5FE0090, 8, 0x101); // T0C, then T1S
  EXPECT_EQ(m().ScuRead(0x90), 0x10111213u);
  EXPECT_EQ(m().scu.timer0Compare, 0x213);
  EXPECT_EQ(m().ScuRead(0x94), 0x14151617u);
  EXPECT_EQ(m().scu.timer1Reload, 0x017);

  SetUp();
  Direct(0, kSource, 0x5FE0090, 8, 0x100); // write step 0: both words to T0C
  EXPECT_EQ(m().ScuRead(0x90), 0x14151617u);
  EXPECT_EQ(m().ScuRead(0x94), 0u);

  SetUp();
  // Channel 1 writes channel 0's six registers; the enable register's GO
  // starts channel 0 while its mode still says register start.
  const uint32_t block = 0x06003000;
  const uint32_t setUp[6] = {kSource + 0x20, 0x5C00200, 4, 0x101, 0x101, 0x7};
  for (uint32_t i = 0; i < 6; ++i)
    PutLong(block + 4 * i, setUp[i]);
  Fill(0x5C00200, 6);
  m().ScuWrite(kIms, 0xBFFF & ~(1u << 11 | 1u << 10));
  Direct(1, block, 0x5FE0000, 24, 0x102);
  EXPECT_EQ(Bytes(0x5C00200, 6), (std::vector<uint8_t>{0x30, 0x31, 0x32, 0x33, kUntouched, kUntouched}));
  EXPECT_EQ(m().master.externalVector, 0x4B) << "channel 0 ended first";
  EXPECT_EQ(m().ScuRead(kIst), 1u << 10) << "channel 1's end waits";
}

TEST_F(ScuDma, ACountOfZeroIsTheChannelsMaximum) {
  struct Case {
    uint32_t channel, count;
    uint32_t moved;
  } const cases[] = {
      {1, 0, 4096},     {2, 0, 4096},        {1, 0x1010, 0x10},
      {0, 0, 1 << 20},  {0, 0x100004, 4},    {0, 0xFFFFF, 0xFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " count " << c.count);
    SetUp();
    // Low work RAM, write address kept: how far it moved is the byte count.
    Direct(c.channel, 0x06000000, 0x0200000, c.count, 0x101, 0x107);
    EXPECT_EQ(m().scu.dma[c.channel].writeAddress, 0x0200000 + c.moved);
  }
}

TEST_F(ScuDma, AddressesAreKeptOnlyWhenAskedTo) {
  struct Case {
    const char* name;
    uint32_t source, destination, count, ad, md;
    uint32_t readAfter, writeAfter;
  } const cases[] = {
      {"neither", kSource + 1, 0x5C00000, 6, 0x102, 0x007, kSource + 1, 0x5C00000},
      {"the source: past the last word fetched", kSource + 1, 0x5C00000, 6, 0x102, 0x10007,
       kSource + 8, 0x5C00000},
      {"the destination: one write step per unit", kSource + 1, 0x5C00000, 6, 0x102, 0x00107,
       kSource + 1, 0x5C0000C},
      {"both, work RAM", kSource, 0x6002001, 7, 0x101, 0x10107, kSource + 8, 0x6002008},
      {"read step 0 keeps the word", kSource, 0x6002000, 8, 0x001, 0x10107, kSource, 0x6002008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Direct(2, c.source, c.destination, c.count, c.ad, c.md);
    EXPECT_EQ(m().scu.dma[2].readAddress, c.readAfter);
    EXPECT_EQ(m().scu.dma[2].writeAddress, c.writeAfter);
  }
}

TEST_F(ScuDma, IndirectTablesRunEachEntryAndEndOnce) {
  const uint32_t table = 0x06003000;
  struct Case {
    const char* name;
    uint32_t md;
    uint32_t writeAfter;
  } const cases[] = {
      {"table address kept", 0x1000107, table + 24},
      {"table address left", 0x1000007, table},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Only the low 20 bits of a count and 27 bits of an address count.
    const uint32_t entries[6] = {0xFFF00006, 0xF5C00100, kSource + 1,
                                 4,          0x06002000, 0x80000000 | (kSource + 0x10)};
    for (uint32_t i = 0; i < 6; ++i)
      PutLong(table + 4 * i, entries[i]);
    PutLong(table + 24, 4); // never reached
    PutLong(table + 28, 0x06002100);
    PutLong(table + 32, 0x80000000 | kSource);
    Fill(0x5C00100, 8);
    Fill(0x06002000, 5);
    Fill(0x06002100, 4);
    m().ScuWrite(kIms, 0xBFFF & ~(1u << 11));
    // A read step of 0 does not apply to tables.
    Direct(0, 0x12345, table, 0x77, 0x001, c.md);
    EXPECT_EQ(Bytes(0x5C00100, 8), (std::vector<uint8_t>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, kUntouched, kUntouched}));
    EXPECT_EQ(Bytes(0x06002000, 5), (std::vector<uint8_t>{0x20, 0x21, 0x22, 0x23, kUntouched}));
    EXPECT_EQ(Bytes(0x06002100, 4), std::vector<uint8_t>(4, kUntouched)) << "the table ended";
    EXPECT_EQ(m().scu.dma[0].writeAddress, c.writeAfter);
    EXPECT_EQ(m().scu.dma[0].readAddress, 0x12345u);
    EXPECT_EQ(m().master.externalVector, 0x4B);
    EXPECT_EQ(m().ScuRead(kIst), 0u) << "one end interrupt for the whole table";
  }
}

TEST_F(ScuDma, AnIndirectEntryCountOfZeroIsTheMaximum) {
  const uint32_t table = 0x06003000;
  PutLong(table, 0);
  PutLong(table + 4, 0x0200000);
  PutLong(table + 8, 0x80000000 | 0x06000000);
  Fill(0x0201000, 1);
  m().BusWrite8(0x06000FFF, 0x5A);
  Direct(2, 0, table, 0, 0x101, 0x1000107);
  EXPECT_EQ(m().BusRead8(0x0200FFF), 0x5Au);
  EXPECT_EQ(m().BusRead8(0x0201000), kUntouched) << "4,096 bytes on channel 2";
  EXPECT_EQ(m().scu.dma[2].writeAddress, table + 12);
}

// A table that never carries the end mark ends after 4,096 entries or with
// the entry that brings its bytes to 16 MiB, whichever comes first, with
// one end interrupt; a second start walks on from where the first stopped.
TEST_F(ScuDma, ATableWithoutItsEndMarkStopsAtItsBounds) {
  const uint32_t table = 0x06040000; // zeros from here on: entries of the maximum count
  struct Case {
    const char* name;
    uint32_t channel;
    uint32_t entryCount; // written into every entry; 0 = the channel's maximum
    uint32_t entries;    // entries one start takes
  } const cases[] = {
      {"small entries end at the entry bound", 1, 4, 4096},
      {"entries of 4,096 bytes end at the entry bound", 2, 0, 4096},
      {"entries of 1 MiB end at the byte bound", 0, 0, 16},
      {"entries of 1 MiB - 1 take one more for the byte bound", 0, 0xFFFFF, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (uint32_t i = 0; i < 2 * 4096; ++i) {
      PutLong(table + 12 * i, c.entryCount);
      PutLong(table + 12 * i + 4, 0x0200000); // low work RAM
      PutLong(table + 12 * i + 8, kSource);
    }
    m().ScuWrite(kIst, 0);
    Direct(c.channel, 0, table, 0, 0x101, 0x1000107);
    EXPECT_EQ(m().scu.dma[c.channel].writeAddress, table + 12 * c.entries);
    EXPECT_EQ(m().ScuRead(kIst), 1u << (11 - c.channel)) << "one end for the start";
    EXPECT_EQ(m().BusRead8(0x0200000), 0x10u);
    Reg(c.channel, kEn, 0x101);
    EXPECT_EQ(m().scu.dma[c.channel].writeAddress, table + 24 * c.entries) << "walked on";
  }
}

// A transfer that writes GO into its own channel, or raises the event its
// channel waits for, does not start it again inside itself: the write is
// taken (the channel stays enabled) and the transfer ends once.
TEST_F(ScuDma, AChannelRunningIgnoresAStartOfItself) {
  const uint32_t go = 0x06002000;
  PutLong(go, 0x101);
  m().ScuWrite(kIst, 0);
  Direct(0, go, 0x5FE0010, 4); // into its own D0EN
  EXPECT_TRUE(m().scu.dma[0].enabled);
  EXPECT_EQ(m().ScuRead(kIst), 1u << 11);

  // Channel 1 then copies the GO word into channel 0's D0EN: that starts
  // channel 0, which is not running; channel 0 copies into D1EN, which is.
  m().ScuWrite(kIst, 0);
  Reg(0, kR, go);
  Reg(0, kW, 0x5FE0030);
  Reg(0, kC, 4);
  Direct(1, go, 0x5FE0010, 4);
  EXPECT_EQ(m().ScuRead(kIst), 1u << 10 | 1u << 11) << "each channel ran once";
}

// Channel 0 writes GO into channel 1's D1EN a quarter of a million times
// (1 MiB, write step 0). Each start of channel 1 runs inside channel 0's
// transfer; together they move 32 MiB at most, channel 0's own MiB first,
// and the starts past that move nothing. Channel 1 keeps its addresses, so
// they show how far it got.
TEST_F(ScuDma, TransfersThatStartAnotherChannelOverAndOverMoveABoundedAmount) {
  const uint32_t go = 0x06002000;
  const uint32_t table = 0x06040000; // zeros: entries of 4,096 bytes from ROM to address 0
  constexpr uint32_t kChannel1Bytes = (32 - 1) << 20;
  struct Case {
    const char* name;
    uint32_t md;      // channel 1's mode: register start, keeping an address
    uint32_t address; // channel 1's read address for a direct transfer, its table for an indirect one
    uint32_t readAddress, writeAddress; // after channel 0's transfer
  } const cases[] = {
      {"direct, reading on through high work RAM", 0x10007, 0x06000000, 0x06000000 + kChannel1Bytes, 0x0200000},
      // Two whole tables' walks of 4,096 entries would be 32 MiB: the first
      // is whole, the second ends when the 31 MiB are moved.
      {"indirect, a table without its end mark", 0x1000107, table, 0, table + 12 * (kChannel1Bytes / 4096)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PutLong(go, 0x101);
    m().ScuWrite(kIst, 0);
    Reg(1, kR, c.address == table ? 0 : c.address);
    Reg(1, kW, c.address == table ? table : 0x0200000);
    Reg(1, kC, 0); // 4,096 bytes
    Reg(1, kAd, 0x100);
    Reg(1, kMd, c.md);
    Direct(0, go, 0x5FE0030, 0, 0); // 1 MiB of the GO word into D1EN
    EXPECT_EQ(m().scu.dma[1].readAddress, c.readAddress);
    EXPECT_EQ(m().scu.dma[1].writeAddress, c.writeAddress);
    EXPECT_EQ(m().ScuRead(kIst), 1u << 10 | 1u << 11) << "both channels ended";
    Direct(2, kSource, 0x0200000, 4);
    EXPECT_EQ(m().BusRead8(0x0200000), 0x10u) << "a start of its own moves its bytes again";
  }
}

TEST_F(ScuDma, EveryTransferRaisesItsChannelsEndOnce) {
  m().ScuWrite(kIms, 0xBFFF & ~(1u << 9 | 1u << 10 | 1u << 11));
  m().ScuWrite(kIst, 0);
  const uint64_t activity = g_activity;
  Direct(2, kSource, 0x6002000, 4);
  EXPECT_EQ(m().master.externalVector, 0x49);
  EXPECT_EQ(m().scu.deliveredLevel, 6);
  Direct(1, kSource, 0x6002000, 4);
  Direct(0, kSource, 0x6002000, 4);
  EXPECT_EQ(m().ScuRead(kIst), 1u << 10 | 1u << 11) << "waiting behind channel 2's";
  EXPECT_GE(g_activity - activity, 3u);
  Direct(1, kSource, 0x6002000, 4);
  EXPECT_EQ(m().ScuRead(kIst), 1u << 10 | 1u << 11) << "a second end before delivery is one";
}

// Each start factor against the machine's own events over two frames: the
// channel's end is raised in exactly the run steps that raised the factor's
// source, and never by register writes while it waits for its event.
TEST_F(ScuDma, EventsStartTheChannelsThatWaitForThem) {
  constexpr int kSteps = 2 * 4 * 263 + 2000;
  struct Case {
    const char* name;
    uint8_t factor;
    int sourceBit; // the interrupt source raised with the event; -1 none
    uint32_t en;   // GO is no start for a channel that waits for an event
    uint32_t t0c;
    int expectedRuns; // -1: one per step that raised sourceBit
  } const cases[] = {
      {"V-blank in", 0, 0, 0x101, 5, -1},
      {"V-blank out", 1, 1, 0x101, 5, -1},
      {"H-blank in", 2, 2, 0x101, 5, -1},
      {"timer 0", 3, 3, 0x101, 5, -1},
      {"timer 0 at V-blank out starts nothing", 3, 3, 0x101, 0, 0},
      {"timer 1", 4, 4, 0x101, 5, -1},
      {"sprite draw end", 6, 13, 0x101, 5, -1},
      {"register start only", 7, -1, 0x100, 5, 0},
      {"a disabled channel", 2, 2, 0x001, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    testing_support::IdleMaster(m());
    m().ScuWrite(0x90, c.t0c);
    m().ScuWrite(0x94, 10);
    m().ScuWrite(0x98, 1);
    Reg(1, kR, kSource);
    Reg(1, kW, 0x06002000);
    Reg(1, kC, 4);
    Reg(1, kMd, c.factor);
    Reg(1, kEn, c.en);
    ASSERT_EQ(m().ScuRead(kIst) & 1u << 10, 0u);
    int raised = 0, runs = 0;
    for (int i = 0; i < kSteps; ++i) {
      if (i == 1500)
        m().vdp.drawEnd = m().now + 100;
      m().ScuWrite(kIst, 0);
      m().Run();
      const uint32_t ist = m().ScuRead(kIst);
      raised += c.sourceBit >= 0 && (ist >> c.sourceBit & 1);
      runs += ist >> 10 & 1;
    }
    EXPECT_GT(raised + (c.sourceBit < 0), 0) << "the event happened";
    EXPECT_EQ(runs, c.expectedRuns < 0 ? raised : c.expectedRuns);
  }
}

TEST_F(ScuDma, TheSoundRequestStartsItsChannelsInOrder) {
  for (uint32_t channel : {2u, 0u}) {
    Reg(channel, kR, kSource + 4 * channel);
    Reg(channel, kW, 0x06002000); // both write the same word: the later one stays
    Reg(channel, kC, 4);
    Reg(channel, kMd, 5);
    Reg(channel, kEn, 0x100);
  }
  m().chip->mainCpuLine(true);
  EXPECT_EQ(Bytes(0x06002000, 4), (std::vector<uint8_t>{0x18, 0x19, 0x1A, 0x1B})) << "channel 2 ran last";
  EXPECT_EQ(m().ScuRead(kIst), 1u << 6 | 1u << 9 | 1u << 11);
  m().ScuWrite(kIst, 1u << 6);
  m().chip->mainCpuLine(true); // still pending: no change of the line, no start
  EXPECT_EQ(m().ScuRead(kIst), 1u << 6);

  SetUp();
  Reg(1, kR, kSource);
  Reg(1, kW, 0x06002000);
  Reg(1, kC, 4);
  Reg(1, kMd, 5);
  Reg(1, kEn, 0x100);
  m().ScuWrite(kIms, 0);
  m().chip->mainCpuLine(true);
  EXPECT_EQ(m().master.externalVector, 0x46) << "the request is delivered before the transfer ends";
  EXPECT_EQ(m().ScuRead(kIst), 1u << 10);
}

TEST_F(ScuDma, TheTraceListsTransfersAfterTheFirstMinute) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VANTOR_DMA_TRACE", "1", 1);
  EXPECT_EXIT(
      {
        m().now = 59ull * m().clockRate;
        Direct(0, kSource + 1, 0x5C00000, 6); // within the first minute: not listed
        m().now = 60ull * m().clockRate;
        Direct(1, kSource + 1, 0x5C00000, 0, 0x101);
        const uint32_t table = 0x06003000;
        PutLong(table, 4);
        PutLong(table + 4, 0x06002000);
        PutLong(table + 8, 0x80000000 | kSource);
        Reg(2, kMd, 0x1000000 | 0x100 | 3);
        Reg(2, kAd, 0x101);
        Reg(2, kW, table);
        m().ScuRunDma(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^dma1 direct 06001001 -> 05C00000, 1000 bytes \\(\\+4/\\+2\\) trigger 7\n"
      "dma2 indirect 06001000 -> 06002000, 4 bytes \\(\\+4/\\+2\\) trigger 3\n$");
  unsetenv("VANTOR_DMA_TRACE");
}

} // namespace
