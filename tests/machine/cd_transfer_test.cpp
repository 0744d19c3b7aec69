// Data plays into the CD block's sector buffer and transfers out of it
// through the data port: one sector per CD period, the range rule of the
// buffer commands, deleting, sector lengths, a full buffer, and discs whose
// sectors cannot be read.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "cd_fixture.h"

using namespace vantor::machine;
using cd_test::CdTest;
using Words = std::array<uint16_t, 4>;

namespace {

// DATA.BIN has 3 * 2048 + 100 = 6,244 bytes: three full sectors and 100 bytes of a fourth.
constexpr uint32_t kFileSectors = 4;

// The big-endian word at byte offset `at` of a byte image.
uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// The words of `sectors` 2,048-byte sectors from byte offset `from`.
std::vector<uint16_t> WordsOf(const std::vector<uint8_t>& bytes, size_t from, size_t sectors) {
  std::vector<uint16_t> words;
  // Offsets past the end of the image give 0, like the padding of a file's last sector. For
  // DATA.BIN from byte 6144 that makes 50 words of data and 974 zeros.
  for (size_t at = from; at < from + sectors * 2048; at += 2)
    words.push_back(at + 1 < bytes.size() ? WordAt(bytes, at) : 0);
  return words;
}

class CdBuffer : public CdTest {
public:
  // Streams DATA.BIN's sectors into the buffer and waits for the play's end.
  void BufferTheFile() {
    PlayData(FileFad(), kFileSectors);
    // Four periods store the sectors and a fifth ends the play. A failed ASSERT below leaves only
    // this helper, and the calling test still goes on.
    RunPeriods(kFileSectors + 1);
    ASSERT_EQ(m().cd.sectorCount, kFileSectors);
    ASSERT_EQ(m().cd.status, kCdPause);
  }
};

TEST_F(CdBuffer, ADataPlayStoresOneSectorPerPeriodThenEnds) {
  ClearHirq(0xFFFF);
  PlayData(150, 10);
  // The reply to the play command carries 0x04 in its top byte, although the status field already
  // holds kCdPlay, which later reports show as 0x03.
  EXPECT_EQ(Response(), (Words{0x0480, 0x4101, 0x0100, 0x0096}));
  EXPECT_EQ(m().cd.status, kCdPlay);
  for (uint32_t sector = 1; sector <= 10; ++sector) {
    SCOPED_TRACE(sector);
    // Flags stay set until cleared, so without this a later period would pass on an earlier one's
    // CSCT.
    ClearHirq(0xFFFF);
    RunPeriods(1);
    EXPECT_EQ(Hirq() & (kHirqCsct | kHirqPend), kHirqCsct);
    EXPECT_EQ(m().cd.sectorCount, sector);
    EXPECT_EQ(m().cd.fad, 150 + sector);
  }
  ClearHirq(0xFFFF);
  // The end takes a period of its own: the eleventh raises PEND and stores nothing.
  RunPeriods(1);
  EXPECT_EQ(Hirq() & (kHirqCsct | kHirqPend), kHirqPend);
  EXPECT_EQ(m().cd.status, kCdPause);
  EXPECT_FALSE(m().cd.reading);

  Command(0x5100, 0, 0, 0);
  EXPECT_EQ(Response(), (Words{0x0100, 0, 0, 10}));
  ClearHirq(0xFFFF);
  Command(0x6100, 0, 0, 10);
  EXPECT_EQ(Hirq(), kHirqCmok | kHirqDrdy);
  EXPECT_EQ(Response(), (Words{0x0140, 0, 0, 0}));
  // Logical sectors 0 to 9: the system area the disc starts with.
  const test_disc::DiscContents contents;
  EXPECT_EQ(DataWords(10 * 1024), WordsOf(test_disc::BootArea(contents.loadAddress, contents.title), 0, 10));
  EXPECT_EQ(DataWord(), 0xFFFF) << "past the transfer";
  // Ending the transfer reports in CR2 how many words were read. The extra read past the end is
  // not counted.
  Command(0x0600, 0, 0, 0);
  EXPECT_EQ(Response(), (Words{0x0100, 10 * 1024, 0, 0}));
  EXPECT_EQ(m().cd.sectorCount, 10u) << "a plain get keeps the sectors";
}

TEST_F(CdBuffer, TheRangeRuleDecidesWhatTheBufferCommandsCover) {
  const std::vector<uint8_t> file = cd_test::FileBytes();
  struct Case {
    // The fields first and sectors give the range expected to be covered. Offset 0xFFFF means the
    // last sector and count 0xFFFF means up to the end, so with four sectors 0xFFFF with count 2
    // would need sectors 3 and 4 and is refused.
    const char* name;
    uint16_t offset, partition, count;
    bool accepted;
    uint32_t first, sectors;
  } const cases[] = {
      {"the last sector", 0xFFFF, 0, 0xFFFF, true, 3, 1},
      {"the last sector, count 1", 0xFFFF, 0, 1, true, 3, 1},
      {"the last sector, count 2", 0xFFFF, 0, 2, false, 0, 0},
      {"from 1 to the end", 1, 0, 0xFFFF, true, 1, 3},
      {"from the end to the end", 4, 0, 0xFFFF, false, 0, 0},
      {"sectors 1 and 2", 1, 0, 2, true, 1, 2},
      {"one past the end", 2, 0, 3, false, 0, 0},
      {"no sectors", 0, 0, 0, false, 0, 0},
      {"all four", 0, 0, 4, true, 0, 4},
      {"another partition", 0, 1, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case ends by deleting sectors, so the next one needs a freshly filled buffer.
    PowerOn();
    BufferTheFile();
    const uint16_t cr3 = static_cast<uint16_t>(c.partition << 8);
    // A refusal in partition 0 is the paused reply 0x0180 with bit 0x8000 added; the other
    // partition answers 0xFF80.
    const uint16_t rejected = c.partition != 0 ? 0xFF80 : 0x8180;

    ClearHirq(0xFFFF);
    Command(0x6100, c.offset, cr3, c.count);
    EXPECT_EQ(Hirq(), c.accepted ? kHirqCmok | kHirqDrdy : kHirqCmok);
    EXPECT_EQ(Response()[0], c.accepted ? 0x0140 : rejected);
    // A refused case has 0 sectors, so this compares two empty lists and the next read gives
    // 0xFFFF at once.
    EXPECT_EQ(DataWords(c.sectors * 1024), WordsOf(file, c.first * 2048, c.sectors));
    EXPECT_EQ(DataWord(), 0xFFFF);
    Command(0x0600, 0, 0, 0);
    EXPECT_EQ(Response()[1], c.accepted ? c.sectors * 1024 : 0xFFFF);

    ClearHirq(0xFFFF);
    Command(0x5200, c.offset, cr3, c.count);
    EXPECT_EQ(Hirq(), c.accepted ? kHirqCmok | kHirqEsel : kHirqCmok);
    EXPECT_EQ(Response()[0], c.accepted ? 0x0180 : rejected);
    Command(0x5300, 0, 0, 0);
    EXPECT_EQ(Response()[1], c.sectors * 1024);

    ClearHirq(0xFFFF);
    Command(0x6200, c.offset, cr3, c.count);
    // Unlike DRDY and ESEL above, EHST is raised even when the delete is refused.
    EXPECT_EQ(Hirq(), kHirqCmok | kHirqEhst);
    EXPECT_EQ(Response()[0], c.accepted ? 0x0180 : rejected);
    EXPECT_EQ(m().cd.sectorCount, kFileSectors - c.sectors);
    // What is left moved down: sector 0 is the first sector outside the range.
    const uint32_t firstLeft = c.first == 0 ? c.sectors : 0;
    // Only the case that deletes all four sectors gets firstLeft 4 and has nothing left to read.
    if (firstLeft < kFileSectors) {
      Command(0x6100, 0, 0, 1);
      EXPECT_EQ(DataWords(1024), WordsOf(file, firstLeft * 2048, 1));
    }
  }
}

TEST_F(CdBuffer, GetThenDeleteRemovesTheTransferredSectorsAtTheEnd) {
  const std::vector<uint8_t> file = cd_test::FileBytes();
  BufferTheFile();
  Command(0x6300, 1, 0, 2);
  DataWords(100);
  EXPECT_EQ(m().cd.sectorCount, kFileSectors) << "nothing goes before the end of the transfer";
  // Only 100 of the 2,048 words were read, yet ending the transfer removes both of its sectors
  // whole.
  Command(0x0600, 0, 0, 0);
  EXPECT_EQ(Response(), (Words{0x0100, 100, 0, 0}));
  EXPECT_EQ(m().cd.sectorCount, 2u);
  EXPECT_EQ(m().cd.buffered, 2u);
  Command(0x6100, 0, 0, 0xFFFF);
  EXPECT_EQ(DataWords(1024), WordsOf(file, 0, 1));
  std::vector<uint16_t> last = WordsOf(file, 3 * 2048, 1);
  // File sectors 0 and 3 remain, and sector 3 holds just 50 words of the file.
  last.resize(50);
  EXPECT_EQ(DataWords(50), last);
}

TEST_F(CdBuffer, SectorLengthsSetTheWordsPerSector) {
  const std::vector<uint8_t> file = cd_test::FileBytes();
  struct Case {
    uint16_t choice;
    uint32_t words; // per sector
  } const cases[] = {{0, 1024}, {1, 1168}, {2, 1170}, {3, 1176}, {4, 1024}, {0xFF, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    PowerOn();
    BufferTheFile();
    // The length is set after the sectors were buffered, so it governs the transfer and not the
    // storing. Choices 4 and 0xFF name no other length and give the 1,024 words in force after
    // power-on.
    Command(static_cast<uint16_t>(0x6000 | c.choice), 0, 0, 0);
    Command(0x6100, 0, 0, 2);
    EXPECT_EQ(m().cd.transferWords, 2 * c.words);
    for (uint32_t sector = 0; sector < 2; ++sector) {
      // The buffer holds user data alone: a longer sector reads 0 past it.
      std::vector<uint16_t> expected = WordsOf(file, sector * 2048, 1);
      expected.resize(c.words, 0);
      EXPECT_EQ(DataWords(c.words), expected) << "sector " << sector;
    }
    EXPECT_EQ(DataWord(), 0xFFFF);
    Command(0x5200, 0, 0, 1);
    Command(0x5300, 0, 0, 0);
    EXPECT_EQ(Response()[1], c.words);
  }
}

TEST_F(CdBuffer, AFullBufferStopsTheStreamUntilTheHostFreesIt) {
  // A longer disc than the test disc; what lies past its image reads as zeros.
  m().tracks = {{1, 4, 150, 9999}};
  m().leadOut = 10000;
  PowerOn();
  PlayData(150, 205);
  RunPeriods(200);
  EXPECT_EQ(m().cd.sectorCount, 200u);
  // Holding 200 sectors is not enough to raise BFUL; it takes a further sector that finds no room.
  EXPECT_EQ(Hirq() & kHirqBful, 0);
  RunPeriods(1);
  EXPECT_NE(Hirq() & kHirqBful, 0) << "the 201st sector finds no room";
  EXPECT_FALSE(m().cd.reading);
  EXPECT_EQ(m().cd.status, kCdPlay) << "the status stays";
  ClearHirq(0xFFFF);
  RunPeriods(3);
  EXPECT_EQ(m().cd.sectorCount, 200u);
  EXPECT_EQ(Hirq() & (kHirqCsct | kHirqPend | kHirqBful), 0);
  Command(0x5000, 0, 0, 0);
  EXPECT_EQ(Response(), (Words{0x0300, 0, 0x1800, 200}));

  ClearHirq(0xFFFF);
  // The flag was just cleared, so it is set by hand to show that emptying the buffer clears it.
  m().cd.hirq |= kHirqBful;
  Command(0x4800, 0, 0, 0);
  EXPECT_EQ(Hirq(), kHirqCmok | kHirqEsel);
  EXPECT_EQ(m().cd.sectorCount, 0u);
  Command(0x5000, 0, 0, 0);
  EXPECT_EQ(Response()[1], 200);
  // Resuming goes on from where the stream stopped, to the end of the range.
  Command(0x10FF, 0xFFFF, 0xFFFF, 0xFFFF);
  EXPECT_EQ(Response()[0], 0x0380);
  // Of the 205 sectors asked for, 200 were stored before the stop, so five periods finish the
  // range and a sixth raises PEND.
  RunPeriods(5);
  EXPECT_EQ(m().cd.sectorCount, 5u);
  EXPECT_EQ(m().cd.fad, 150u + 205u);
  RunPeriods(1);
  EXPECT_NE(Hirq() & kHirqPend, 0);
}

TEST_F(CdBuffer, SectorsThatCannotBeReadAreStoredAsTheReaderLeftThem) {
  struct Case {
    const char* name;
    std::function<bool(uint32_t, uint8_t*)> reader;
    uint8_t firstByte;
  } const cases[] = {
      {"no reader", nullptr, 0x00},
      {"a reader that fails at once", [](uint32_t, uint8_t*) { return false; }, 0x00},
      {"a reader that fails after one byte", [](uint32_t, uint8_t* out) { out[0] = 0xAB; return false; }, 0xAB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PowerOn();
    m().readSector = c.reader;
    ClearHirq(0xFFFF);
    PlayData(150, 2);
    RunPeriods(3);
    // A failed read does not stop the play: both sectors count as stored, and the third period
    // ends it.
    EXPECT_EQ(Hirq() & (kHirqCsct | kHirqPend), kHirqCsct | kHirqPend);
    ASSERT_EQ(m().cd.sectorCount, 2u);
    Command(0x6100, 0, 0, 0xFFFF);
    std::vector<uint16_t> expected(2048, 0);
    // The byte is the high half of its word, so 0xAB reads as 0xAB00, once at the start of each
    // 1,024-word sector.
    expected[0] = static_cast<uint16_t>(c.firstByte << 8);
    expected[1024] = expected[0];
    EXPECT_EQ(DataWords(2048), expected);
  }
}

TEST_F(CdBuffer, PlaysEndAtTheLeadOut) {
  // A disc of 20 sectors: a play past its end stops at the lead-out.
  m().tracks = {{1, 4, 150, 169}};
  m().leadOut = 170;
  PowerOn();
  ClearHirq(0xFFFF);
  PlayData(160, 100);
  // The request runs from 160 to 260, but the end is cut to the lead-out at 170. That leaves ten
  // sectors, plus one period for the end.
  EXPECT_EQ(m().cd.playEnd, 170u);
  RunPeriods(11);
  EXPECT_EQ(m().cd.sectorCount, 10u);
  EXPECT_NE(Hirq() & kHirqPend, 0);
  EXPECT_EQ(m().cd.status, kCdPause);
}

} // namespace
