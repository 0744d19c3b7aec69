// The CD block's host interface and its status and table commands, driven
// through the system bus as the game drives them, with a test disc in the
// drive.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cd_fixture.h"

using namespace vantor::machine;
using cd_test::CdTest;
using Words = std::array<uint16_t, 4>;

namespace {

// After reset: pause at FAD 150, in the data track (ctrlAdr 0x41, track 1).
const Words kPausedAt150 = {0x0180, 0x4101, 0x0100, 0x0096};

// The four response registers hold a fixed signature until a command overwrites them. The first
// status command replaces it with the ordinary report.
TEST_F(CdTest, ResetLeavesTheSignatureUntilTheFirstCommand) {
  EXPECT_EQ(Hirq(), 0x0BE1);
  EXPECT_EQ(Response(), (Words{0x0043, 0x4442, 0x4C4F, 0x434B}));
  EXPECT_EQ(Response(), (Words{0x0043, 0x4442, 0x4C4F, 0x434B})) << "reading changes nothing";
  Command(0x0000, 0, 0, 0);
  EXPECT_EQ(Response(), kPausedAt150);
}

TEST_F(CdTest, HirqWritesClearOnlyTheZeroBits) {
  ClearHirq(kHirqCmok | kHirqEsel);
  EXPECT_EQ(Hirq(), 0x0BE1 & ~(kHirqCmok | kHirqEsel));
  // The mask is a separate register, 4 bytes above the flags. It keeps what is written to it, bit
  // for bit.
  m().BusWrite16(0x0589000C, 0x1234);
  EXPECT_EQ(m().BusRead16(0x0589000C), 0x1234u);
  EXPECT_EQ(Hirq(), 0x0BE1 & ~(kHirqCmok | kHirqEsel)) << "the mask changes no flag";
  // A byte write is a word read, the byte replaced, and a word write back.
  m().BusWrite8(0x05890009, 0x00);
  // The high byte goes back as it was read, with ones where flags are set, so those flags survive.
  // The zero low byte clears the flags below: 0x0B00 is left.
  EXPECT_EQ(Hirq(), 0x0B00);
}

// Each row is a command, its exact answer and the exact set of flags it raises. A refused command
// answers with the usual report plus bit 15, so 0x0180 becomes 0x8180. Ending a transfer that does
// not exist gives all ones where the word count would be.
TEST_F(CdTest, CommandsAnswerWithTheirResponsesAndFlags) {
  struct Case {
    const char* name;
    Words command;
    Words response;
    uint16_t flags;
  } const cases[] = {
      {"get status", {0x0000, 0, 0, 0}, kPausedAt150, kHirqCmok},
      {"get disc layout info", {0x0300, 0, 0, 0}, {0x0100, 0, 0x0100, 0}, kHirqCmok},
      {"initialize", {0x0400, 0, 0, 0}, kPausedAt150, kHirqCmok | kHirqEsel},
      {"end data transfer with nothing to end", {0x0600, 0, 0, 0}, {0x01FF, 0xFFFF, 0, 0}, kHirqCmok | kHirqEhst},
      {"device connection", {0x3000, 0, 0, 0}, kPausedAt150, kHirqCmok | kHirqEsel},
      {"filter range", {0x4200, 0, 0, 0}, kPausedAt150, kHirqCmok | kHirqEsel},
      {"filter mode", {0x4400, 0, 0, 0}, kPausedAt150, kHirqCmok | kHirqEsel},
      {"filter connection", {0x4600, 0, 0, 0}, kPausedAt150, kHirqCmok | kHirqEsel},
      {"reset selector", {0x4800, 0, 0, 0}, kPausedAt150, kHirqCmok | kHirqEsel},
      {"get buffer size", {0x5000, 0, 0, 0}, {0x0100, 200, 0x1800, 200}, kHirqCmok},
      {"get sector number", {0x5100, 0, 0, 0}, {0x0100, 0, 0, 0}, kHirqCmok},
      {"get actual size", {0x5300, 0, 0, 0}, {0x0100, 0, 0, 0}, kHirqCmok},
      {"set sector length", {0x6002, 0, 0, 0}, kPausedAt150, kHirqCmok | kHirqEsel},
      {"get sector data from an empty buffer", {0x6100, 0, 0, 1}, {0x8180, 0x4101, 0x0100, 0x0096}, kHirqCmok},
      {"delete sector data from an empty buffer", {0x6200, 0, 0, 1}, {0x8180, 0x4101, 0x0100, 0x0096},
       kHirqCmok | kHirqEhst},
      {"abort file", {0x7500, 0, 0, 0}, kPausedAt150, kHirqCmok | kHirqEfls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh start for each row, since commands such as the filter and sector-length ones change
    // state that later rows would inherit.
    PowerOn();
    // Done after the power-on, which sets flags of its own; whatever is set later comes from the
    // command.
    ClearHirq(0xFFFF);
    const uint64_t activity = g_activity;
    Command(c.command[0], c.command[1], c.command[2], c.command[3]);
    EXPECT_EQ(Hirq(), c.flags);
    EXPECT_EQ(Response(), c.response);
    // The command code is the high byte of the first register: 0x6002 counts as command 0x60, with
    // 0x02 as its parameter.
    EXPECT_EQ(m().cdCommands[c.command[0] >> 8], 1u);
    EXPECT_GT(g_activity, activity);
  }
}

TEST_F(CdTest, AnUnknownCommandIsReportedOnceAndAnsweredPlainly) {
  ClearHirq(0xFFFF);
  // Capturing starts before the first attempt and covers all three, so comparing with a single
  // line proves that the message is not repeated. The counter still goes up each time.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    Command(0xE7AB, 1, 2, 3);
    EXPECT_EQ(Hirq(), kHirqCmok);
    EXPECT_EQ(Response(), kPausedAt150);
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::string line = "CD drive: command E7 is not one this machine knows (E7AB 0001 0002 0003)\n";
  EXPECT_EQ(errors, line);
  EXPECT_EQ(m().cdCommands[0xE7], 3u);
}

// The table of contents through the data port, then the end of the table
// transfer reporting how many words were read.
std::vector<uint16_t> ReadToc(CdTest& test, Words& endResponse) {
  // The table has 102 entries of two words: 99 for the tracks, then the first track, the last
  // track and the lead-out.
  std::vector<uint16_t> words;
  for (int i = 0; i < 204; ++i)
    words.push_back(test.DataWord());
  // This extra read must not be counted: the end of the transfer still reports 204 words.
  EXPECT_EQ(test.DataWord(), 0xFFFF) << "past the table";
  test.Command(0x0600, 0, 0, 0);
  endResponse = test.Response();
  return words;
}

TEST_F(CdTest, TheTableOfContentsListsTheTracksAndTheLeadOut) {
  ASSERT_EQ(m().tracks.size(), 2u);
  const Disc::Track audio = m().tracks[1];
  ASSERT_EQ(audio.control, 0);
  ClearHirq(0xFFFF);
  Command(0x0200, 0, 0, 0);
  EXPECT_EQ(Hirq(), kHirqCmok | kHirqDrdy);
  EXPECT_EQ(Response(), (Words{0x0100, 204, 0, 0}));
  Words end;
  const std::vector<uint16_t> toc = ReadToc(*this, end);
  EXPECT_EQ(end, (Words{0x0100, 204, 0, 0}));
  // An entry packs control and address mode into the top byte and a 24-bit frame address below it:
  // 0x41 and 0x000096 for a data track at frame 150. The audio track has control 0, hence 0x01.
  EXPECT_EQ(toc[0], 0x4100);
  EXPECT_EQ(toc[1], 0x0096);
  EXPECT_EQ(toc[2], 0x0100 | (audio.startFad >> 16));
  EXPECT_EQ(toc[3], audio.startFad & 0xFFFF);
  // Entries 2 to 98 belong to tracks 3 to 99, which this disc does not have, so they are all ones.
  for (int entry = 2; entry < 99; ++entry) {
    EXPECT_EQ(toc[2 * entry], 0xFFFF) << entry;
    EXPECT_EQ(toc[2 * entry + 1], 0xFFFF) << entry;
  }
  // The last three entries differ in form: the first two carry a track number in the low byte, 1
  // for the first and 2 for the last, and the third carries the lead-out's frame address.
  EXPECT_EQ(toc[198], 0x4101);
  EXPECT_EQ(toc[199], 0);
  EXPECT_EQ(toc[200], 0x0102);
  EXPECT_EQ(toc[201], 0);
  EXPECT_EQ(toc[202], 0x0100 | (m().leadOut >> 16));
  EXPECT_EQ(toc[203], m().leadOut & 0xFFFF);
  // The table was ended inside ReadToc, so a second end has nothing to report and answers with all
  // ones.
  Command(0x0600, 0, 0, 0);
  EXPECT_EQ(Response(), (Words{0x01FF, 0xFFFF, 0, 0})) << "the table is gone";
}

TEST_F(CdTest, TheTableOfContentsOfOtherDiscs) {
  struct Case {
    const char* name;
    std::vector<Disc::Track> tracks;
    uint32_t leadOut;
    // Four words cover two entries at once, so the row for entry 99 checks both the first and the
    // last track. A lead-out of 10000 shows up as 0x2710.
    std::vector<std::pair<int, Words>> entries; // entry -> its two words and the next entry's
  } const cases[] = {
      {"one data track",
       {{1, 4, 150, 9999}},
       10000,
       {{0, {0x4100, 0x0096, 0xFFFF, 0xFFFF}}, {99, {0x4101, 0, 0x4101, 0}}, {101, {0x4100, 0x2710, 0, 0}}}},
      {"no tracks", {}, 0x12345, {{0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}, {99, {0x4101, 0, 0x4101, 0}},
                                  {101, {0x4101, 0x2345, 0, 0}}}},
      {"track numbers outside 1 to 99 have no entry of their own",
       {{0, 4, 150, 200}, {100, 0, 201, 300}},
       301,
       {{0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}}, {99, {0x4100, 0, 0x0164, 0}}, {101, {0x0100, 0x012D, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The track list is replaced before the power-on, so that the drive starts up with this disc.
    m().tracks = c.tracks;
    m().leadOut = c.leadOut;
    PowerOn();
    Command(0x0200, 0, 0, 0);
    Words end;
    std::vector<uint16_t> toc = ReadToc(*this, end);
    toc.push_back(0); // the entry after 101, for the table's last line
    toc.push_back(0);
    for (const auto& [entry, words] : c.entries) {
      EXPECT_EQ((Words{toc[2 * entry], toc[2 * entry + 1], toc[2 * entry + 2], toc[2 * entry + 3]}), words)
          << "entry " << entry;
    }
  }
}

// The count is of words actually read, not of the table's length. Ending the transfer early also
// drops the remaining words.
TEST_F(CdTest, APartlyReadTableReportsTheWordsRead) {
  Command(0x0200, 0, 0, 0);
  for (int i = 0; i < 10; ++i)
    DataWord();
  Command(0x0600, 0, 0, 0);
  EXPECT_EQ(Response(), (Words{0x0100, 10, 0, 0}));
  EXPECT_EQ(DataWord(), 0xFFFF) << "the table transfer has ended";
}

} // namespace
