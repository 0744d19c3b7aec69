// Installing the native BIOS and booting through its reset and boot stubs:
// the work area, the copies of the boot area and start-up program, both
// processors' start state, and the BIOS's save-state section.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "bios_rig.h"
#include "machine/state.h"

using namespace bios_test;

namespace {

// Boots the master into the boot area's code at 0x06002E00.
void Boot(BiosRig& rig) { ASSERT_TRUE(rig.RunToAddress(rig.cpu(), 0x06002E00, 10)); }

} // namespace

TEST(BiosBoot, RomHoldsOnlyTheResetVectors) {
  BiosRig rig("bios_services");
  const uint32_t vectors[] = {0x00001000, 0x06002000, 0x00001000, 0x06002000};
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(rig.machine->BusRead32(4 * i), vectors[i]) << "long " << i;
  EXPECT_EQ(rig.machine->rom[16], 0xFF);
  EXPECT_EQ(rig.machine->rom[0x7FFFF], 0xFF);
  EXPECT_TRUE(vantor::hle::Active());
}

TEST(BiosBoot, MasterStartsTheBootCodeWithTheBootState) {
  BiosRig rig("bios_services");
  const uint64_t epoch = vantor::machine::g_codeEpoch;
  rig.cpu().pendingLevel = 0;
  Boot(rig);
  SH2& cpu = rig.cpu();
  EXPECT_EQ(cpu.r[15], 0x06002000u);
  EXPECT_EQ(cpu.vbr, 0x06000000u);
  EXPECT_EQ(cpu.sr, 0u);
  EXPECT_EQ(cpu.pr, 0u);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(cpu.r[i], 0u) << "r" << i;
  EXPECT_EQ(rig.total, 1000u + 4096u); // reset stub, boot stub
  EXPECT_GT(vantor::machine::g_codeEpoch, epoch);
  // On-chip set-up: the timer's input capture at level 15 with vector 0x64.
  EXPECT_EQ(cpu.ICR & 1, 1);
  EXPECT_EQ(cpu.IPRB, 0x0F00);
  EXPECT_EQ(cpu.VCRC, 0x6465);
  EXPECT_EQ(cpu.TIER & 0x81, 0x81);
  EXPECT_EQ(cpu.VCRDIV & 0x7F, 0x6E);
  // SCU: every interrupt source masked, DMA levels stopped.
  EXPECT_EQ(cpu.Read32(0x25FE00A0), 0xBFFFu);
  EXPECT_EQ(cpu.Read32(0x25FE0014), 7u);
  EXPECT_EQ(cpu.Read32(0x25FE00B0), 0x1FF01FF0u);

  // The boot area and the program are in place; the boot code reaches the
  // program.
  const std::vector<uint8_t> ip = test_disc::BootArea(rig.program.loadAddress, "BIOS TEST");
  for (uint32_t i : {0u, 0xF0u, 0xE00u, 0x7FFFu})
    EXPECT_EQ(rig.Byte(0x06002000 + i), ip[i]) << "boot area byte " << i;
  for (uint32_t i = 0; i < rig.program.bytes.size(); ++i)
    ASSERT_EQ(rig.Byte(rig.program.loadAddress + i), rig.program.bytes[i]) << "program byte " << i;
  ASSERT_TRUE(rig.RunToAddress(cpu, rig.program.loadAddress, 20));
}

TEST(BiosBoot, WorkAreaAsTheBootLeavesIt) {
  BiosRig rig("bios_services");
  // Whatever was there before is overwritten or cleared.
  rig.Run(rig.cpu(), 1); // the reset stub
  std::fill_n(rig.machine->ramHigh, 0x2000, 0xAA);
  Boot(rig);
  const Expect longs[] = {
      {"vector 0", 0x1004},          {"vector 4", 0x1008},
      {"vector 11 (NMI)", 0x100C},   {"vector 31", 0x1004},
      {"vector 63", 0x1004},         {"vector 64", 0x107C},
      {"vector 75", 0x10A8},         {"vector 77", 0x10B0},
      {"vector 78", 0x1004},         {"vector 80", 0x10BC},
      {"vector 95", 0x10F8},         {"vector 96", 0x1004},
      {"slave vector 10", 0x1008},   {"slave vector 11", 0x1004},
      {"slave vector 64", 0x1004},   {"cleared 0x200", 0},
      {"0x234", 0x2AC},              {"0x240", 0x32524459},
      {"0x244 cleared", 0},          {"0x248", 0x2000},
      {"slave entry", 0x1014},       {"0x254", 0x06002100},
      {"0x258", 0x1010},             {"0x260", 0x06000D00},
      {"unimplemented 0x268", 0x2268}, {"0x280", 0x1038},
      {"unimplemented 0x2DC", 0x22DC}, {"0x2AC (slave stack)", 0},
      {"load address", rig.program.loadAddress}, {"0x2C4", 0x06001120},
      {"set SCU handler", 0x1024},   {"get SCU handler", 0x1028},
      {"0x308 return stub", 0x1010}, {"set vector", 0x102C},
      {"change clock", 0x1034},      {"clock mode", 0},
      {"unimplemented 0x328", 0x2328}, {"semaphore", 0x103C},
      {"SCU mask copy", 0xFFFFFFFF}, {"0x354", 0},
      {"backup set-up", 0x1050},     {"unimplemented 0x35C", 0x235C},
      {"0x37C return stub", 0x1010}, {"0x380 cleared", 0},
      {"SCU handler 0x40", 0x1010},  {"SCU handler 0x5F", 0x1010},
      {"priority 0", 0x00F0FFFF},    {"priority 8", 0x0080FF80},
      {"priority 9", 0x0070FE00},    {"priority 31", 0x0070FE00},
      {"semaphores", 0},             {"last semaphores", 0},
  };
  const uint32_t addresses[] = {
      0x06000000, 0x06000010, 0x0600002C, 0x0600007C, 0x060000FC, 0x06000100, 0x0600012C,
      0x06000134, 0x06000138, 0x06000140, 0x0600017C, 0x06000180, 0x06000428, 0x0600042C,
      0x06000500, 0x06000200, 0x06000234, 0x06000240, 0x06000244, 0x06000248, 0x06000250,
      0x06000254, 0x06000258, 0x06000260, 0x06000268, 0x06000280, 0x060002DC, 0x060002AC,
      0x060002B0, 0x060002C4, 0x06000300, 0x06000304, 0x06000308, 0x06000310, 0x06000320,
      0x06000324, 0x06000328, 0x06000330, 0x06000348, 0x06000354, 0x06000358, 0x0600035C,
      0x0600037C, 0x06000380, 0x06000A00, 0x06000A7C, 0x06000A80, 0x06000AA0, 0x06000AA4,
      0x06000AFC, 0x06000B00, 0x06000BFC,
  };
  static_assert(std::size(longs) == std::size(addresses));
  for (size_t i = 0; i < std::size(longs); ++i)
    EXPECT_EQ(rig.Long(addresses[i]), longs[i].value) << longs[i].what << " at " << std::hex << addresses[i];
}

TEST(BiosBoot, OversizedImagesAreCut) {
  auto machine = std::make_unique<Machine>();
  vantor::hle::BootImage image;
  image.ip.assign(40000, 0x11);
  image.program.assign(0x200, 0x22);
  image.loadAddress = 0x060FFF00; // the last 256 bytes of high work RAM
  vantor::hle::Install(*machine, image);
  SH2& cpu = machine->master;
  cpu.runner = ServeBios;
  cpu.pc = 0x1000;
  uint64_t total = 0;
  for (int i = 0; i < 2; ++i)
    total = cpu.Advance(total + 1, total);
  ASSERT_EQ(cpu.pc, 0x06002E00u);
  EXPECT_EQ(machine->ramHigh[0x2000 + 32767], 0x11);
  EXPECT_EQ(machine->ramHigh[0x2000 + 32768], 0); // the rest of the boot area stays out
  EXPECT_EQ(machine->ramHigh[0xFFFFF], 0x22);
  EXPECT_EQ(cpu.Read32(0x06000000), 0x1004u); // nothing wrapped round
  EXPECT_EQ(cpu.Read32(0x060002B0), 0x060FFF00u);
}

TEST(BiosBoot, SlaveResetEntersTheStoredEntryPoint) {
  struct Case {
    const char* label;
    uint32_t stack;    // at 0x060002AC
    uint32_t expected; // R15
  };
  const Case cases[] = {{"no stack given", 0, 0x06001000}, {"stack given", 0x06003F00, 0x06003F00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BiosRig rig("bios_services");
    Boot(rig);
    SH2& slave = rig.machine->slave;
    // The default entry: the idle stub, where the slave stays.
    slave.r[3] = 0x33;
    rig.Run(slave, 5000);
    EXPECT_EQ(slave.pc, 0x1014u);
    EXPECT_EQ(slave.r[15], 0x06001000u);
    EXPECT_EQ(slave.r[3], 0u);
    EXPECT_EQ(slave.vbr, 0x06000400u);
    EXPECT_EQ(rig.Long(0x06000244), 0x32524453u);
    EXPECT_EQ(slave.ICR & 1, 0);

    // The game stores its own entry point and stack, then resets the slave.
    rig.cpu().Write32(0x06000250, rig.At("handler"));
    rig.cpu().Write32(0x060002AC, c.stack);
    slave.Reset(true); // as the SMPC's slave-on command does
    rig.Run(slave, 1);
    EXPECT_EQ(slave.pc, rig.At("handler"));
    EXPECT_EQ(slave.r[15], c.expected);
    EXPECT_EQ(slave.sr, 0u);
  }
}

TEST(BiosBoot, SecondResetBootsAgainFromTheKeptImage) {
  BiosRig rig("bios_services");
  Boot(rig);
  ASSERT_TRUE(rig.RunTo("end"));
  std::fill_n(rig.machine->ramHigh, 0x100000, 0);
  rig.PowerOn();
  Boot(rig);
  EXPECT_EQ(rig.Byte(rig.program.loadAddress), rig.program.bytes[0]);
  EXPECT_EQ(rig.Long(0x06000300), 0x1024u);
  ASSERT_TRUE(rig.RunTo("end"));
}

// The section holds the clock-change fields: 4 + 1 + 3 x 4 bytes.
TEST(BiosState, SectionRoundTripsAndChecksItsTag) {
  BiosRig rig("bios_clock");
  Boot(rig);
  ASSERT_TRUE(rig.RunToAddress(rig.cpu(), 0x101C)); // a clock change waits for its NMI

  std::vector<unsigned char> saved;
  vantor::Archive out{&saved, 0, true, true};
  vantor::hle::Serialize(out);
  ASSERT_EQ(saved.size(), 17u);
  EXPECT_EQ(saved[4], 1); // pending

  // Loading it into a fresh installation brings the pending change back:
  // the NMI completes it and returns to the caller.
  SH2 before = rig.cpu();
  BiosRig fresh("bios_clock");
  fresh.cpu() = before;
  std::copy_n(rig.machine->ramHigh, 0x100000, fresh.machine->ramHigh);
  fresh.cpu().machine = fresh.machine.get();
  vantor::Archive in{&saved, 0, false, true};
  vantor::hle::Serialize(in);
  ASSERT_TRUE(in.ok);
  fresh.cpu().SetNMI();
  ASSERT_TRUE(fresh.RunTo("changed"));

  std::vector<unsigned char> foreign = saved;
  foreign[0] ^= 1;
  vantor::Archive wrong{&foreign, 0, false, true};
  vantor::hle::Serialize(wrong);
  EXPECT_FALSE(wrong.ok);
  std::vector<unsigned char> cut(saved.begin(), saved.begin() + 10);
  vantor::Archive shortened{&cut, 0, false, true};
  vantor::hle::Serialize(shortened);
  EXPECT_FALSE(shortened.ok);
}

// A flag byte other than 0 and 1, or a clock mode other than 0 and 1, is
// no BIOS state: the load fails with one line and the BIOS keeps what it
// held; both flag values and both modes load.
TEST(BiosState, ImpossibleValuesAreRefused) {
  BiosRig rig("bios_clock");
  Boot(rig);
  ASSERT_TRUE(rig.RunToAddress(rig.cpu(), 0x101C)); // pending, mode 0
  std::vector<unsigned char> saved;
  vantor::Archive out{&saved, 0, true, true};
  vantor::hle::Serialize(out);
  ASSERT_EQ(saved.size(), 17u);

  struct Case {
    const char* name;
    size_t at;
    unsigned char byte;
    bool loads;
  } const cases[] = {
      {"flag 0", 4, 0, true},           {"flag 1", 4, 1, true},
      {"flag 2", 4, 2, false},          {"flag 56", 4, 56, false},
      {"mode 1", 5, 1, true},           {"mode 2", 5, 2, false},
      {"mode with a high byte", 8, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = saved;
    bytes[c.at] = c.byte;
    vantor::Archive in{&bytes, 0, false, true};
    testing::internal::CaptureStderr();
    vantor::hle::Serialize(in);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(in.ok, c.loads);
    std::vector<unsigned char> now;
    vantor::Archive again{&now, 0, true, true};
    vantor::hle::Serialize(again);
    if (c.loads) {
      EXPECT_EQ(now, bytes);
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(now, saved) << "the BIOS kept what it held";
      EXPECT_EQ(message, "vantor: BIOS state not loaded: its clock-change flag or clock mode holds a value no BIOS "
                         "has\n");
    }
    vantor::Archive back{&saved, 0, false, true};
    vantor::hle::Serialize(back);
    ASSERT_TRUE(back.ok);
  }
}
