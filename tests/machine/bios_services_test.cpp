// The BIOS services as the game reaches them: guest programs booted by the
// native BIOS call through the work area and the vector tables.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bios_rig.h"
#include "machine/backup.h"
#include "tools/temp_folder.h"

using namespace bios_test;

namespace {

std::string Text(BiosRig& rig, uint32_t address, uint32_t size) {
  std::string text;
  for (uint32_t i = 0; i < size; ++i)
    text.push_back(static_cast<char>(rig.Byte(address + i)));
  return text;
}

} // namespace

TEST(BiosServices, TablesSemaphoresMasksAndUnimplementedEntries) {
  BiosRig rig("bios_services");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(rig.RunTo("end"));
  const std::string messages = testing::internal::GetCapturedStderr();
  const Expect results[] = {
      {"SCU handler set", rig.At("handler")},
      {"SCU handler 0 restores the return stub", 0x1010},
      {"processor vector set", rig.At("handler")},
      {"processor vector 0 restores its default", 0x1004},
      {"default of vector 75", 0x10A8},
      {"semaphore taken", 1},
      {"T set", 1},
      {"semaphore refused", 0},
      {"T clear", 0},
      {"semaphore taken after clearing", 1},
      {"mask copy set", 0x00008001},
      {"mask copy changed", 0x00008010},
      {"unimplemented entry answers 0", 0},
      {"and again", 0},
  };
  ExpectResults(rig, results);
  EXPECT_EQ(rig.Long(0x06000A04), rig.Long(0x06000A00)); // vector 0x41 back at the return stub
  EXPECT_EQ(rig.Byte(0x06000B03), 0x80);
  // One message for the two calls, naming the entry and the caller.
  const std::string expected = "vantor: BIOS service at 0x06000268 is not implemented (called from ";
  ASSERT_NE(messages.find(expected), std::string::npos) << messages;
  EXPECT_EQ(messages.find(expected, messages.find(expected) + 1), std::string::npos) << messages;
  const std::string caller = messages.substr(messages.find(expected) + expected.size(), 8);
  const uint32_t pr = static_cast<uint32_t>(std::stoul(caller, nullptr, 16));
  EXPECT_GT(pr, rig.program.loadAddress);
  EXPECT_LT(pr, rig.At("end"));
}

TEST(BiosServices, ScuInterruptEntersTheHandlerAndRestoresEverything) {
  BiosRig rig("bios_interrupt");
  ASSERT_TRUE(rig.RunTo("loop"));
  SH2& cpu = rig.cpu();
  const uint32_t stack = cpu.r[15];
  rig.Run(cpu, 40);
  cpu.SetExternalInterrupt(15, 0x40); // V-blank-IN
  ASSERT_TRUE(rig.RunTo("end"));
  const uint32_t entry = rig.At("entry");
  EXPECT_EQ(rig.Long(entry), 0x100u) << "r0 = 4 x vector";
  EXPECT_EQ(rig.Long(entry + 4), 0x1018u) << "pr at the exit stub";
  EXPECT_EQ(rig.Long(entry + 8), 0xF0u) << "sr from the priority table";
  EXPECT_EQ(rig.Long(entry + 12), 0xFFFFFFFFu) << "mask copy raised";
  EXPECT_EQ(rig.Long(entry + 16), stack - 8 - 11 * 4) << "processor frame, then 11 longs";
  const Expect results[] = {
      {"r0", 0x12345678}, {"r1", 1}, {"r2", 2}, {"r3", 3}, {"r4", 4}, {"r5", 5}, {"r6", 6},
      {"r7", 7}, {"pr", 0x0BADF00D}, {"gbr", 0x48}, {"sr", 0}, {"mask copy restored", 0x0000FFFE},
  };
  ExpectResults(rig, results);
  EXPECT_EQ(cpu.r[15], stack);

  // The frame as the handler found it, lowest address first, above it the
  // processor's own frame of PC and SR.
  const uint32_t frame = rig.Long(entry + 16);
  const uint32_t saved[] = {0x48, 0x0BADF00D, 7, 6, 5, 4, 0x0000FFFE, 3, 2, 1, 0x12345678};
  for (uint32_t i = 0; i < 11; ++i)
    EXPECT_EQ(rig.Long(frame + 4 * i), saved[i]) << "frame long " << i;
  const uint32_t interrupted = rig.Long(frame + 44);
  EXPECT_GE(interrupted, rig.At("loop"));
  EXPECT_LT(interrupted, rig.At("back"));
  EXPECT_EQ(rig.Long(frame + 48) & 0xF0, 0u);
}

TEST(BiosServices, ClockChangeWaitsForTheNmiThenReturnsToTheCaller) {
  BiosRig rig("bios_clock");
  SH2& cpu = rig.cpu();
  ASSERT_TRUE(rig.RunToAddress(cpu, 0x101C));
  const uint32_t stack = cpu.r[15];
  rig.Run(cpu, 2000);
  EXPECT_EQ(cpu.pc, 0x101Cu) << "stays on the idle stub";
  EXPECT_EQ(cpu.sr, 0xF0u);
  cpu.SetNMI();
  ASSERT_TRUE(rig.RunTo("end"));
  const Expect results[] = {{"caller's sr", 0x31}, {"clock mode copy", 1}};
  ExpectResults(rig, results);
  EXPECT_EQ(cpu.r[15], stack);
  EXPECT_EQ(cpu.vbr, 0x06000000u);
}

TEST(BiosServices, ExceptionStopsTheProcessorAndIsReportedOnce) {
  BiosRig rig("bios_services");
  ASSERT_TRUE(rig.RunTo("end"));
  SH2& cpu = rig.cpu();
  // An undefined instruction sends the master through vector 4.
  const uint32_t at = rig.At("results");
  cpu.Write16(at, 0xFFFF);
  cpu.pc = at;
  cpu.sr = 0;
  testing::internal::CaptureStderr();
  rig.Run(cpu, 3000);
  EXPECT_EQ(cpu.pc, 0x1008u);
  EXPECT_EQ(cpu.sr, 0xF0u);
  // Again: no second report.
  cpu.pc = at;
  cpu.sr = 0;
  rig.Run(cpu, 3000);
  const std::string messages = testing::internal::GetCapturedStderr();
  const std::string expected = "vantor: master CPU stopped by an exception (stack ";
  ASSERT_NE(messages.find(expected), std::string::npos) << messages;
  EXPECT_EQ(messages.find(expected, messages.find(expected) + 1), std::string::npos) << messages;
  EXPECT_EQ(cpu.pc, 0x1008u);
}

TEST(BiosBackup, LibraryServicesThroughTheLibraryTable) {
  test_disc::TempFolder folder;
  const std::string path = folder.File("backup.bin");
  BiosRig rig("bios_backup", path);
  ASSERT_TRUE(rig.RunTo("end"));
  const uint32_t r0 = static_cast<uint32_t>(-2);
  const Expect results[] = {
      {"set-up", 0},
      {"select partition", 0},
      {"format", 0},
      {"status", 0},
      {"write", 0},
      {"write of an existing name without replacing", 6},
      {"write second", 0},
      {"write third", 0},
      {"directory with room for one of two", r0},
      {"directory with room for four", 2},
      {"read", 0},
      {"verify same", 0},
      {"verify different", 7},
      {"delete", 0},
      {"delete again", 5},
      {"read deleted", 5},
      {"device 1", 1},
      {"get date leaves r0", 0x1074},
      {"set date", 86400 + 13 * 60 + 45},
  };
  ExpectResults(rig, results);

  // The library's table and the device list.
  const uint32_t table = rig.At("table");
  EXPECT_EQ(rig.Long(0x06000354), table);
  EXPECT_EQ(rig.Long(table), rig.At("library"));
  for (uint32_t k = 1; k <= 10; ++k)
    EXPECT_EQ(rig.Long(table + 4 * k), 0x1050 + 4 * k) << "entry " << k;
  const uint32_t devices = rig.At("devices");
  EXPECT_EQ(rig.Long(devices), 0x00010001u);
  EXPECT_EQ(rig.Long(devices + 4), 0u);
  EXPECT_EQ(rig.Long(devices + 8), 0u);

  const uint32_t status = rig.At("status");
  const uint32_t expectedStatus[] = {32768, 512, 64, 510 * 64, 510, 510 / 3};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(rig.Long(status + 4 * i), expectedStatus[i]) << "status word " << i;

  // Directory records.
  const uint32_t one = rig.At("directory_1");
  EXPECT_EQ(Text(rig, one, 12), std::string("SKYREND_A\0\0\0", 12));
  EXPECT_EQ(Text(rig, one + 36, 36), std::string(36, '\0')) << "only one record written";
  const uint32_t four = rig.At("directory_4");
  struct Record {
    std::string name, comment;
    uint8_t language;
    uint32_t date, size;
    uint16_t blocks;
  };
  const Record records[] = {
      {std::string("SKYREND_A\0\0\0", 12), std::string("FIRST\0\0\0\0\0\0", 11), 3, 0xA1B2C3, 100, 3},
      {std::string("SKYREND_B\0\0\0", 12), std::string("0123456789\0", 11), 0, 7, 40, 2},
  };
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const uint32_t r = four + 36 * i;
    EXPECT_EQ(Text(rig, r, 12), records[i].name);
    EXPECT_EQ(Text(rig, r + 12, 11), records[i].comment);
    EXPECT_EQ(rig.Byte(r + 23), records[i].language);
    EXPECT_EQ(rig.Long(r + 24), records[i].date);
    EXPECT_EQ(rig.Long(r + 28), records[i].size);
    EXPECT_EQ(rig.cpu().Read16(r + 32), records[i].blocks);
  }
  EXPECT_EQ(Text(rig, four + 72, 36), std::string(36, '\0'));

  EXPECT_EQ(Text(rig, rig.At("read_back"), 100), std::string(100, '\x5A'));
  const uint8_t date[] = {0, 3, 1, 13, 45, 6}; // 1980-03-01 13:45, a Saturday
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(rig.Byte(rig.At("date") + i), date[i]) << "date byte " << i;

  // The saves reached the file.
  vantor::bup::BackupMemory file;
  file.Open(path, vantor::bup::kImageSize);
  const auto list = file.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "SKYREND_A");
  EXPECT_EQ(list[1].name, "SKYREND_B");
  EXPECT_EQ(file.Export("SKYREND_A")->data, std::vector<uint8_t>(100, 0x5A));
  EXPECT_EQ(file.Export("SKYREND_B")->comment, "0123456789");
}
