// The guest view of native rewrites: the rewrite hash, memory access and
// bulk copies, strings, the routine's return and nested guest calls; and
// rewrites run by the dispatcher in place of the game's routines.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/sh2.h"
#include "rewrite_rig.h"

namespace rewrite_test {
namespace {

using vantor::machine::g_codeEpoch;
using vantor::machine::HardwareWrite;

TEST(LiftHash, IsTheFnv1a64Hash) {
  struct Case {
    const char* bytes;
    uint64_t hash;
  };
  for (const Case& c : {Case{"", 0xCBF29CE484222325ull}, Case{"a", 0xAF63DC4C8601EC8Cull},
                        Case{"foobar", 0x85944171F73967E8ull}}) {
    EXPECT_EQ(vantor::LiftHash(reinterpret_cast<const uint8_t*>(c.bytes), std::strlen(c.bytes)), c.hash)
        << '"' << c.bytes << '"';
  }
}

class GuestView : public RewriteTest {};

TEST_F(GuestView, CopyInGoesStraightIntoOneWorkRamAndElseThroughTheMemoryFunctions) {
  struct Case {
    uint32_t address;
    size_t length;
    bool direct;
    std::vector<HardwareWrite> writes;
  };
  const Case cases[] = {
      {0x06010000, 5, true, {}},
      {0x20210001, 3, true, {}}, // low work RAM through the cache-through mirror
      // Odd start in a register area: a byte, then halfwords.
      {kVram + 1, 3, false, {{kVram + 1, 0x11, 1}, {kVram + 2, 0x2233, 2}}},
      {kVram, 4, false, {{kVram, 0x1122, 2}, {kVram + 2, 0x3344, 2}}},
      // Runs past the end of high work RAM: written through its mirror.
      {0x060FFFF0, 32, false, {}},
  };
  Boot();
  SH2& cpu = machine->master;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.length);
    for (size_t i = 0; i < c.length; ++i)
      bytes[i] = static_cast<uint8_t>(0x11 * (i + 1));
    std::vector<HardwareWrite> log;
    vantor::machine::g_hardwareWrites = &log;
    const uint64_t epoch = g_codeEpoch;
    Guest{cpu}.CopyIn(c.address, bytes.data(), c.length);
    vantor::machine::g_hardwareWrites = nullptr;
    EXPECT_EQ(g_codeEpoch - epoch, c.direct ? 1u : 0u) << std::hex << c.address;
    ASSERT_EQ(log.size(), c.writes.size()) << std::hex << c.address;
    for (size_t i = 0; i < log.size(); ++i) {
      EXPECT_EQ(log[i].address, c.writes[i].address) << std::hex << c.address << " write " << i;
      EXPECT_EQ(log[i].value, c.writes[i].value) << std::hex << c.address << " write " << i;
      EXPECT_EQ(log[i].size, c.writes[i].size) << std::hex << c.address << " write " << i;
    }
    for (size_t i = 0; i < c.length; ++i)
      EXPECT_EQ(cpu.Read8(static_cast<uint32_t>(c.address + i)), bytes[i]) << std::hex << c.address << "+" << i;
  }
  // The copy that ran past the end wrapped round to the start of the RAM.
  EXPECT_EQ(machine->ramHigh[0], static_cast<uint8_t>(0x11 * 17));
}

TEST_F(GuestView, StringsEndAtTheFirstZeroOrTheLimit) {
  struct Case {
    uint32_t address;
    size_t max;
    const char* text;
  };
  Boot();
  Guest guest{machine->master};
  for (const Case& c : {Case{Sym("text"), 10, "HELLO"}, Case{Sym("text"), 3, "HEL"}, Case{Sym("text") + 5, 4, ""},
                        Case{kVram, 0, ""}}) {
    const uint64_t hardware = vantor::machine::g_hardware;
    EXPECT_EQ(guest.String(c.address, c.max), c.text) << std::hex << c.address << " max " << c.max;
    if (c.max == 0) {
      EXPECT_EQ(vantor::machine::g_hardware, hardware) << "a limit of 0 reads nothing";
    }
  }
}

TEST_F(GuestView, MemoryAccessHasTheProcessorsEffects) {
  Boot();
  SH2& cpu = machine->master;
  Guest guest{cpu};
  std::vector<HardwareWrite> log;
  vantor::machine::g_hardwareWrites = &log;
  guest.Write32(Sym("sum_out"), 0x12345678);
  guest.Write16(kVram + 2, 0xBEEF);
  guest.Write8(kVram + 5, 0x42);
  vantor::machine::g_hardwareWrites = nullptr;
  EXPECT_EQ(guest.Read32(Sym("sum_out")), 0x12345678u);
  EXPECT_EQ(guest.Read16(Sym("sum_out") + 2), 0x5678u);
  EXPECT_EQ(guest.Read8(kVram + 3), 0xEFu);
  EXPECT_EQ(Word(kVram + 4), 0x00420000u);
  ASSERT_EQ(log.size(), 2u) << "work RAM writes are no hardware writes";
  EXPECT_EQ(log[0].address, kVram + 2);
  EXPECT_EQ(log[1].size, 1u);
}

TEST_F(GuestView, ReturnGoesToPrAndChargesTheCycles) {
  Boot();
  SH2& cpu = At("sum3");
  cpu.delaySlot = 0;
  const uint64_t cycles = cpu.cycles;
  Guest guest{cpu};
  guest.R(3) = 77;
  guest.Return(12);
  EXPECT_EQ(cpu.pc, kOutside);
  EXPECT_EQ(cpu.cycles, cycles + 12);
  EXPECT_EQ(cpu.r[3], 77u);
  EXPECT_EQ(guest.PR(), kOutside);
}

TEST_F(GuestView, CallRunsTheRoutineAndComesBackToTheCaller) {
  // The call's return address is a mirror of the top of high work RAM;
  // whatever code stands there must not run when the routine returns.
  const uint8_t trap[] = {0xE0, 0x63, 0x00, 0x0B, 0x00, 0x09}; // mov #99,r0; rts; nop
  for (bool checking : {false, true}) {
    Runtime& rt = Boot();
    Poke(0x060FFFF0, trap, sizeof trap);
    rt.checking = checking;
    SH2& cpu = At("sum3", 21);
    const uint64_t cycles = cpu.cycles;
    Guest guest{cpu};
    EXPECT_TRUE(guest.Call(Sym("twice"))) << "checking " << checking;
    EXPECT_EQ(cpu.r[0], 42u) << "checking " << checking << ": the delay slot ran, the trap did not";
    EXPECT_EQ(cpu.pc, Sym("sum3"));
    EXPECT_EQ(cpu.pr, kOutside);
    EXPECT_GT(cpu.cycles, cycles);
    EXPECT_EQ(rt.nestedCalls, 0u);
    EXPECT_TRUE(Chain(0x060FFFF0).empty()) << "nothing ran at the return address";
    // Only the dispatcher discovers blocks; under a check the call interprets.
    EXPECT_EQ(rt.blocksFound != 0, !checking);
  }
}

TEST_F(GuestView, ACallThatNeverReturnsGivesUp) {
  Runtime& rt = Boot();
  SH2& cpu = At("sum3");
  const uint64_t cycles = cpu.cycles;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Guest{cpu}.Call(Sym("hang")));
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "Guest::Call(06004490): the routine did not come back (does it wait for something?)\n");
  EXPECT_EQ(cpu.pc, Sym("sum3"));
  EXPECT_EQ(cpu.pr, kOutside);
  EXPECT_GT(cpu.cycles - cycles, 100000000u);
  EXPECT_EQ(rt.nestedCalls, 0u);
}

// The program's outcome: registers and the stored results.
struct Outcome {
  std::array<uint32_t, 16> r{};
  uint32_t pc = 0, pr = 0, sr = 0;
  uint32_t results[2] = {};
  uint32_t vram = 0;
  bool operator==(const Outcome&) const = default;
};

class RewritesRun : public RewriteTest {
protected:
  Outcome RunProgram() {
    SH2& cpu = machine->master;
    cpu.pc = Sym("_start");
    uint64_t total = cpu.cycles;
    for (int i = 0; i < 10000 && !(cpu.pc == Sym("done") && !cpu.delaySlot); ++i)
      total = cpu.Advance(total + 100, total);
    EXPECT_EQ(cpu.pc, Sym("done"));
    Outcome o;
    for (int i = 0; i < 16; ++i)
      o.r[i] = cpu.r[i];
    o.pc = cpu.pc, o.pr = cpu.pr, o.sr = cpu.sr;
    o.results[0] = Word(Sym("result_area"));
    o.results[1] = Word(Sym("result_area") + 4);
    o.vram = Word(kVram);
    return o;
  }
};

TEST_F(RewritesRun, RewritesGiveTheGamesResults) {
  switches.Set("VANTOR_NO_LIFTS");
  Boot();
  const Outcome game = RunProgram();
  EXPECT_EQ(game.results[0], 9u);
  EXPECT_EQ(game.results[1], 15u);
  EXPECT_EQ(game.vram, 9u);
  unsetenv("VANTOR_NO_LIFTS");

  for (const char* check : {"", "1"}) {
    if (*check)
      switches.Set("VANTOR_LIFT_CHECK", check);
    Boot();
    EXPECT_EQ(RunProgram(), game) << "checked: " << check;
    for (const char* name : {"sum3", "scale"})
      EXPECT_EQ(RewriteEntry(name)->runs, 1u) << name << ", checked: " << check;
    if (!*check) {
      // The game's own sum3 and scale never ran; twice did, through the
      // dispatcher, called by the rewrite of scale.
      for (const char* routine : {"sum3", "scale"})
        for (Entry* e : Chain(Sym(routine)))
          EXPECT_NE(e->lift, nullptr) << routine << " was discovered";
      EXPECT_FALSE(Chain(Sym("twice")).empty());
    }
  }
}

} // namespace
} // namespace rewrite_test
