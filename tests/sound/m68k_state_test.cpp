// The 68000's save-state section: its layout, a save and load in the middle
// of a program against a run that was never saved, and damaged input.

#include "machine/state.h"
#include "m68k_harness.h"

namespace m68k_test {
namespace {

std::vector<unsigned char> Save(vantor::sound::M68K& cpu) {
  std::vector<unsigned char> bytes;
  vantor::Archive archive{&bytes, 0, true, true};
  cpu.Serialize(archive);
  return bytes;
}

bool Load(vantor::sound::M68K& cpu, std::vector<unsigned char>& bytes) {
  vantor::Archive archive{&bytes, 0, false, true};
  cpu.Serialize(archive);
  return archive.ok;
}

TEST(M68KState, SectionLayout) {
  vantor::sound::M68K cpu{};
  cpu.SetSR(0xA71F); // every flag, S, T, mask 7
  for (unsigned i = 0; i < 8; ++i) {
    cpu.d[i] = 0x10 + i;
    cpu.a[i] = 0x20 + i;
  }
  cpu.inactiveSp = 0x30;
  cpu.pc = 0x40;
  cpu.stopped = 1;
  cpu.pendingLevel = 5;
  cpu.cycleCount = 99;
  std::vector<unsigned char> bytes = Save(cpu);
  ASSERT_EQ(bytes.size(), 86u);
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
            (std::vector<unsigned char>{0x4B, 0x38, 0x36, 0x4D}));
  EXPECT_EQ(bytes[4], 0x10);  // D0, little-endian
  EXPECT_EQ(bytes[36], 0x20); // A0
  EXPECT_EQ(bytes[68], 0x30); // inactive stack pointer
  EXPECT_EQ(bytes[72], 0x40); // PC
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 76, bytes.end()),
            (std::vector<unsigned char>{1, 1, 1, 1, 1, 1, 1, 7, 1, 5}));
}

// Saving at several points of a program and resuming from the state in a
// fresh CPU and bus ends exactly where the unbroken run ends.
TEST(M68KState, RoundTripMatchesAnUnbrokenRun) {
  Rig reference("m68k_program");
  reference.cpu.Reset(true);
  uint64_t referenceCycles = reference.RunUntilStopped();

  for (unsigned saveAfter : {1u, 7u, 40u, 120u}) {
    SCOPED_TRACE(saveAfter);
    Rig first("m68k_program");
    first.cpu.Reset(true);
    uint64_t cycles = 0;
    for (unsigned i = 0; i < saveAfter; ++i)
      cycles += first.cpu.Step();
    std::vector<unsigned char> state = Save(first.cpu);

    Rig second("m68k_program");
    second.bus.memory = first.bus.memory;
    second.cpu.d[0] = 0xDEAD; // whatever was there is overwritten
    ASSERT_TRUE(Load(second.cpu, state));
    EXPECT_EQ(second.cpu.bus, &second.bus) << "the bus pointer is not part of the state";
    cycles += second.RunUntilStopped();

    EXPECT_EQ(cycles, referenceCycles);
    EXPECT_EQ(std::vector<uint32_t>(second.cpu.d, second.cpu.d + 8),
              std::vector<uint32_t>(reference.cpu.d, reference.cpu.d + 8));
    EXPECT_EQ(std::vector<uint32_t>(second.cpu.a, second.cpu.a + 8),
              std::vector<uint32_t>(reference.cpu.a, reference.cpu.a + 8));
    EXPECT_EQ(second.cpu.pc, reference.cpu.pc);
    EXPECT_EQ(second.cpu.SR(), reference.cpu.SR());
    EXPECT_TRUE(second.bus.memory == reference.bus.memory);
  }
}

TEST(M68KState, WrongTagFailsButTheFieldsAreStillRead) {
  vantor::sound::M68K source{};
  source.pc = 0x1234;
  source.d[2] = 7;
  std::vector<unsigned char> bytes = Save(source);
  bytes[0] ^= 0xFF;
  vantor::sound::M68K target{};
  EXPECT_FALSE(Load(target, bytes));
  EXPECT_EQ(target.pc, 0x1234u);
  EXPECT_EQ(target.d[2], 7u);
}

TEST(M68KState, TruncatedStateFailsAndLeavesTheMissingFields) {
  vantor::sound::M68K source{};
  source.d[0] = 0x11;
  source.pc = 0x2222;
  source.mask = 3;
  std::vector<unsigned char> bytes = Save(source);
  bytes.resize(74); // the tag, D, A, the inactive stack pointer and half of PC
  vantor::sound::M68K target{};
  target.pc = 0x5555;
  target.mask = 6;
  EXPECT_FALSE(Load(target, bytes));
  EXPECT_EQ(target.d[0], 0x11u);
  EXPECT_EQ(target.pc, 0x5555u);
  EXPECT_EQ(target.mask, 6);
}

// A damaged state may hold any byte in a flag, the mask or the level: a
// load takes only what a 68000 holds (flags 0 or 1, mask and level 0-7),
// so SR stays a valid status word, and refuses the rest like every section.
TEST(M68KState, FlagsMaskAndLevelOutsideTheirRangeAreRefused) {
  vantor::sound::M68K source{};
  const std::vector<unsigned char> good = Save(source);
  struct Case {
    size_t at;        // c, v, z, n, x, s, t, mask, stopped, pendingLevel from 76
    unsigned char highest; // the largest byte a load takes there
  };
  const Case cases[] = {{76, 1}, {77, 1}, {78, 1}, {79, 1}, {80, 1},
                        {81, 1}, {82, 1}, {83, 7}, {84, 1}, {85, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::vector<unsigned char> bytes = good;
    bytes[c.at] = c.highest;
    vantor::sound::M68K target{};
    EXPECT_TRUE(Load(target, bytes));
    for (const unsigned char bad : {static_cast<unsigned char>(c.highest + 1), static_cast<unsigned char>(0xFF)}) {
      bytes[c.at] = bad;
      EXPECT_FALSE(Load(target, bytes)) << int{bad};
    }
  }
}

} // namespace
} // namespace m68k_test
