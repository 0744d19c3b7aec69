// The backup library's services called straight on a processor: the date
// conversions and arguments that no save could satisfy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "machine/hle_bios.h"
#include "machine/machine.h"
#include "support/file_size_limit.h"
#include "tools/temp_folder.h"
#include "tools/test_disc.h"

using vantor::machine::Machine;
using vantor::machine::SH2;

namespace {

constexpr uint32_t kArgs = 0x06010000;
constexpr uint32_t kCaller = 0x06020000;

struct Library {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();

  // backupPath "" keeps the backup image in memory.
  explicit Library(const std::string& backupPath = "") {
    vantor::hle::BootImage image;
    image.ip = test_disc::BootArea(0x06004000, "BACKUP");
    image.program = {0x00, 0x09};
    image.loadAddress = 0x06004000;
    vantor::hle::Install(*machine, image);
    EXPECT_TRUE(vantor::hle::OpenBackup(backupPath));
  }

  SH2& cpu() { return machine->master; }

  // Calls backup service i with r4 to r7; returns r0.
  uint32_t Call(uint32_t i, uint32_t r4, uint32_t r5 = 0, uint32_t r6 = 0, uint32_t r7 = 0) {
    SH2& c = cpu();
    c.r[4] = r4;
    c.r[5] = r5;
    c.r[6] = r6;
    c.r[7] = r7;
    c.pr = kCaller;
    EXPECT_TRUE(vantor::hle::Run(c, 0x1054 + 4 * i));
    EXPECT_EQ(c.pc, kCaller);
    return c.r[0];
  }

  void PutBytes(uint32_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes)
      cpu().Write8(address++, b);
  }
};

constexpr uint32_t kGetDate = 8, kSetDate = 9;

} // namespace

TEST(BiosBackupDates, MinutesToDateRecordAndBack) {
  struct Case {
    uint32_t minutes;
    uint8_t record[6]; // year - 1980, month, day, hour, minute, weekday
  };
  constexpr uint32_t kDay = 1440;
  const Case cases[] = {
      {0, {0, 1, 1, 0, 0, 2}},                          // a Tuesday
      {kDay * 60, {0, 3, 1, 0, 0, 6}},                  // 1980 is a leap year
      {kDay * 365 + 23 * 60 + 59, {0, 12, 31, 23, 59, 3}},
      {kDay * 366, {1, 1, 1, 0, 0, 4}},
      {kDay * 7364 + 61, {20, 2, 29, 1, 1, 2}},         // 2000 is a leap year
      {kDay * 43889, {120, 3, 1, 0, 0, 1}},             // 2100 is not
      {0xFFFFFFFF, {}},                                 // the largest minute count still converts
  };
  Library lib;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    lib.cpu().r[0] = 0xABCD;
    EXPECT_EQ(lib.Call(kGetDate, c.minutes, kArgs), 0xABCDu) << "r0 untouched";
    if (c.minutes == 0xFFFFFFFF)
      continue; // beyond the record's years: only the year's low byte is kept
    for (uint32_t i = 0; i < 6; ++i)
      EXPECT_EQ(lib.cpu().Read8(kArgs + i), c.record[i]) << "byte " << i;
    EXPECT_EQ(lib.Call(kSetDate, kArgs), c.minutes);
  }
}

// Every date the record can hold converts back to the same minutes.
TEST(BiosBackupDates, RoundTripOverTheRecordsRange) {
  Library lib;
  for (uint64_t minutes = 0; minutes < 255ull * 365 * 1440; minutes += 1440 * 13 + 7 * 60 + 11) {
    const uint32_t n = static_cast<uint32_t>(minutes);
    lib.Call(kGetDate, n, kArgs);
    ASSERT_EQ(lib.Call(kSetDate, kArgs), n) << n;
  }
}

TEST(BiosBackupDates, SetDateTakesOutOfRangeFieldsAsTheNearestDay) {
  struct Case {
    uint8_t record[6];
    uint32_t minutes;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 9}, 0},                       // month and day 0 taken as 1, weekday ignored
      {{0, 13, 1, 0, 0, 0}, 335 * 1440},             // month above 12 taken as 12
      {{0, 1, 32, 0, 0, 0}, 31 * 1440},              // a day past the month runs on
      {{1, 1, 1, 25, 61, 0}, (366 * 24 + 25) * 60 + 61},
  };
  Library lib;
  for (const Case& c : cases) {
    lib.PutBytes(kArgs, {c.record[0], c.record[1], c.record[2], c.record[3], c.record[4], c.record[5]});
    EXPECT_EQ(lib.Call(kSetDate, kArgs), c.minutes);
  }
}

// A data size beyond the image answers like storing it would, without
// copying gigabytes of guest memory first.
TEST(BiosBackupWrite, SizesNoImageCouldHold) {
  Library lib;
  ASSERT_EQ(lib.Call(1, 0), 0u); // format
  auto describe = [&](uint32_t size) {
    lib.PutBytes(kArgs, {'S', 'A', 'V', 'E', 0});
    lib.cpu().Write8(kArgs + 12, 0);
    lib.cpu().Write32(kArgs + 28, size);
  };
  describe(8);
  ASSERT_EQ(lib.Call(3, 0, kArgs, kArgs + 0x100, 0), 0u);
  struct Case {
    uint32_t size;
    uint32_t r7; // low byte 0: replace
    uint32_t result;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0, 4}, {0xFFFFFFFF, 1, 6}, {29551, 0, 4}, {29551, 0x101, 6}, {29550, 0x100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    describe(c.size);
    EXPECT_EQ(lib.Call(3, 0, kArgs, kArgs + 0x100, c.r7), c.result);
  }
  // The last one replaced SAVE with 29,550 bytes: the image is full.
  const uint32_t status = kArgs + 0x8000;
  EXPECT_EQ(lib.Call(2, 0, 0, status), 0u);
  EXPECT_EQ(lib.cpu().Read32(status + 16), 0u) << "free blocks";
}

// A save that can't reach the file (the disc is full) is no save: the game
// is told through the write-protect result, the image stays as the file
// holds it, and the reason is said once.
TEST(BiosBackupWrite, WritesThatCantReachTheFileFail) {
  test_disc::TempFolder folder;
  Library lib(folder.File("backup.bin"));
  auto describe = [&](const char* name, uint32_t size) {
    for (uint32_t i = 0; i < 12; ++i)
      lib.cpu().Write8(kArgs + i, i < std::strlen(name) ? static_cast<uint8_t>(name[i]) : 0);
    lib.cpu().Write8(kArgs + 12, 0);
    lib.cpu().Write32(kArgs + 28, size);
  };
  const uint32_t data = kArgs + 0x100, records = kArgs + 0x4000;
  describe("KEPT", 4000);
  ASSERT_EQ(lib.Call(3, 0, kArgs, data, 0), 0u);

  constexpr uint32_t kNotWritten = 3;
  std::string said;
  {
    testing_support::FileSizeLimit limit(1000);
    testing::internal::CaptureStderr();
    describe("NEW", 10);
    EXPECT_EQ(lib.Call(3, 0, kArgs, data, 0), kNotWritten) << "write";
    describe("KEPT", 10);
    EXPECT_EQ(lib.Call(3, 0, kArgs, data, 0), kNotWritten) << "replace";
    lib.PutBytes(kArgs, {'K', 'E', 'P', 'T', 0});
    EXPECT_EQ(lib.Call(5, 0, kArgs), kNotWritten) << "delete";
    EXPECT_EQ(lib.Call(1, 0), kNotWritten) << "format";
    lib.PutBytes(kArgs, {'G', 'O', 'N', 'E', 0});
    EXPECT_EQ(lib.Call(5, 0, kArgs), 5u) << "delete of a name no save has";
    said = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("backup: cannot write '" + folder.File("backup.bin") + "': ", 0), 0u) << said;
  lib.PutBytes(kArgs, {0});
  EXPECT_EQ(lib.Call(6, 0, kArgs, 4, records), 1u) << "one save, as before";
  EXPECT_EQ(lib.cpu().Read32(records + 28), 4000u);
}
