// From a disc image to the game's code: the boot image built from a test
// disc's boot area and first program file, as the front end builds it, and
// the machine's own frames from power-on.

#include <gtest/gtest.h>

#include <string>

#include "bios_rig.h"
#include "frontend/disc_files.h"
#include "machine/hle_bios.h"
#include "tools/temp_folder.h"
#include "tools/test_disc.h"

using namespace bios_test;

namespace {

uint32_t BigEndian32(const std::vector<uint8_t>& bytes, uint32_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

} // namespace

TEST(BiosDiscBoot, EveryImageKindBootsIntoTheStartUpProgram) {
  const testing_support::GuestProgram program = testing_support::LoadGuest("bios_services");
  test_disc::TempFolder folder;
  test_disc::DiscContents contents;
  contents.program = program.bytes;
  contents.loadAddress = program.loadAddress;
  contents.files.push_back({"DATA.BIN", std::vector<uint8_t>(5000, 0x77)});
  test_disc::DiscPaths paths;
  std::string error;
  ASSERT_TRUE(test_disc::MakeTestDisc(contents, folder.path, "boot", paths, error)) << error;

  for (const std::string& path : {paths.iso, paths.cue, paths.raw}) {
    SCOPED_TRACE(path);
    port::DiscFiles disc;
    ASSERT_TRUE(disc.Open(path)) << disc.error;
    vantor::hle::BootImage image;
    image.ip = disc.systemArea;
    image.loadAddress = BigEndian32(disc.systemArea, 0xF0);
    ASSERT_TRUE(disc.ReadFirstFile(image.program));
    EXPECT_EQ(image.loadAddress, program.loadAddress);

    Machine machine;
    vantor::hle::Install(machine, image);
    vantor::hle::OpenBackup("");
    machine.master.runner = machine.slave.runner = ServeBios;
    machine.Reset(true);
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3; ++frame)
      machine.RunFrame();
    testing::internal::GetCapturedStderr();
    // The program ran to its end, calling the BIOS on the way.
    const uint32_t end = program.Symbol("end");
    EXPECT_GE(machine.master.pc, end);
    EXPECT_LE(machine.master.pc, end + 2);
    const uint8_t* results = machine.ramHigh + (program.Symbol("results") & 0xFFFFF);
    EXPECT_EQ(results[4 * 5 + 3], 1) << "semaphore taken";
    EXPECT_EQ(results[4 * 10 + 3], 0x01) << "mask copy set";
    EXPECT_EQ(results[4 * 10 + 2], 0x80);
  }
}
