// Checking rewrites against the game's routines: a matching rewrite keeps
// the game's outcome at a fixed cost, differences are reported (registers,
// flags, RAM, hardware writes) unless hidden or in the caller's scratch
// stack, declined and unreturned calls, the report limit, the check
// interval, pokes and the words of the routine the game's side reached.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/sh2.h"
#include "rewrite_rig.h"

namespace rewrite_test {
namespace {

// Read once, at the process's first check: set before any test runs. Only
// the group named exactly like a rewrite applies to it.
const bool g_pokesSet = [] {
  // Groups are split by semicolons, each a name and then address=value entries in hex. In the
  // sum3_poked group, "junk" changes nothing and 1CD is cut to its low byte, so 00200010 gets AB
  // and 00200011 gets CD. The first name is a mere beginning of sum3_poked and must not match it.
  setenv("VANTOR_LIFT_POKE", "sum3_poke:00200030=EE;sum3_poked:00200010=AB,junk,00200011=1CD;other:00200020=CD", 1);
  return true;
}();

// The tests share one order: boot with the check switch set, place the processor at a routine,
// dispatch, then read the printed text and the counters of CheckOf. Each boot starts the counters
// and the report limit afresh, which is why tables boot once per case.
class RewriteCheck : public RewriteTest {
protected:
  // Boots with every call of an optional rewrite checked (or every Nth).
  Runtime& BootChecked(const char* every = "1") {
    // The switch holds the interval as text: "1" checks each call, "3" the first of every three.
    switches.Set("VANTOR_LIFT_CHECK", every);
    return Boot();
  }
  // One call of sum3 with the given variant live.
  void CallSum3(const char* live) {
    // Several rewrites stand for the one routine sum3; this picks the one that answers, so it must
    // be set before the dispatch.
    g_live = live;
    // The arguments go to r4, r5 and r6, as the reports show, and the game's sum of them is 9.
    At("sum3", 2, 3, 4);
    Dispatch();
  }
};

// Runs the game's routine with rewrites switched off, keeps the result, boots again and makes the
// same call under a check. Registers, high work RAM and VRAM must then be equal; cycles are left
// out, since a checked call has a cost of its own.
TEST_F(RewriteCheck, AMatchingRewriteLeavesExactlyTheGamesOutcome) {
  // The game's routine alone, from the same start.
  switches.Set("VANTOR_NO_LIFTS");
  Boot();
  SH2& game = At("sum3", 2, 3, 4);
  Dispatch();
  // Copied by value, because the second boot replaces the state that game refers to.
  const SH2 gameCpu = game;
  const std::vector<uint8_t> gameHigh(machine->ramHigh, machine->ramHigh + vantor::kRamSize);
  const uint32_t gameVram = Word(kVram);
  // Without this the second boot would have its rewrites off too, and nothing would be checked.
  unsetenv("VANTOR_NO_LIFTS");

  BootChecked();
  SH2& cpu = At("sum3", 2, 3, 4);
  const uint64_t cycles = cpu.cycles;
  Dispatch();
  EXPECT_EQ(printed, "");
  Runtime::LiftCheck& check = *CheckOf("sum3");
  EXPECT_EQ(check.calls, 1u);
  EXPECT_EQ(check.compared, 1u);
  EXPECT_EQ(check.differed, 0u);
  EXPECT_EQ(check.ignoredOnly, 0u);
  EXPECT_EQ(check.notComparable, 0u);
  EXPECT_EQ(check.gameWrites, 1u) << "the VRAM store";
  EXPECT_EQ(check.reached, std::vector<bool>(9, true)) << "every word of sum3 ran";
  EXPECT_EQ(RewriteEntry("sum3")->runs, 1u);
  // The check charges a flat 100 cycles, whatever the game's routine took.
  EXPECT_EQ(cpu.cycles, cycles + 100);
  EXPECT_EQ(std::memcmp(cpu.r, gameCpu.r, sizeof cpu.r), 0);
  EXPECT_EQ(cpu.pc, gameCpu.pc);
  EXPECT_EQ(cpu.pr, gameCpu.pr);
  EXPECT_EQ(cpu.sr, gameCpu.sr);
  EXPECT_EQ(std::memcmp(machine->ramHigh, gameHigh.data(), gameHigh.size()), 0);
  EXPECT_EQ(Word(kVram), gameVram);
  // Both must be put back after a check: the flag makes nested calls interpret, and the pointer
  // would go on recording hardware writes.
  EXPECT_EQ(vantor::g_rt->checking, false);
  EXPECT_EQ(vantor::machine::g_hardwareWrites, nullptr);
}

// The rewrite returns 10 where the game has 9 and leaves out the VRAM store, so the report shows
// r0, the low byte of sum_out at 06004503 (big-endian, hence the fourth byte) and one hardware
// write against none.
TEST_F(RewriteCheck, AWrongRewriteIsReportedAndTheGamesOutcomeKept) {
  BootChecked();
  CallSum3("sum3_wrong");
  EXPECT_EQ(printed, "rewrite sum3_wrong differs (the game's code/the rewrite): hardware writes 1/0, the first to "
                     "differ: no. 0 [25E00000] = 9 r0 00000009/0000000A [06004503] 09/0A; called with r4-r7 "
                     "00000002 00000003 00000004 00000000 from 05000000\n");
  const Runtime::LiftCheck& check = *CheckOf("sum3_wrong");
  EXPECT_EQ(check.compared, 1u);
  EXPECT_EQ(check.differed, 1u);
  // One of the six reports is used up.
  EXPECT_EQ(check.reportsLeft, 5u);
  EXPECT_EQ(machine->master.r[0], 9u);
  EXPECT_EQ(Word(Sym("sum_out")), 9u);
  EXPECT_EQ(Word(kVram), 9u);
}

// The variants come in pairs: the same difference in r1 or in the T flag, once covered by the
// rewrite's ignore mask and once not. A call counts in ignoredOnly when hidden differences are all
// it has, and in differed otherwise.
TEST_F(RewriteCheck, HiddenDifferencesCountApartAndShownOnesAreReported) {
  struct Case {
    const char* live;
    const char* report; // empty: hidden by the ignore mask
  };
  for (const Case& c : {Case{"sum3_r1", ""}, Case{"sum3_r1_seen", " r1 06004500/00000000"}, Case{"sum3_t", ""},
                        Case{"sum3_t_seen", " T 0/1"}}) {
    BootChecked();
    CallSum3(c.live);
    const Runtime::LiftCheck& check = *CheckOf(c.live);
    const bool hidden = *c.report == '\0';
    EXPECT_EQ(check.compared, 1u) << c.live;
    EXPECT_EQ(check.differed, hidden ? 0u : 1u) << c.live;
    EXPECT_EQ(check.ignoredOnly, hidden ? 1u : 0u) << c.live;
    if (hidden)
      EXPECT_EQ(printed, "") << c.live;
    else
      EXPECT_EQ(printed, std::string("rewrite ") + c.live + " differs (the game's code/the rewrite):" + c.report +
                             "; called with r4-r7 00000002 00000003 00000004 00000000 from 05000000\n");
  }
}

// The scratch stack is the 0x4000 bytes below the caller's stack pointer. With that at 060FFF00,
// 060FBF00 is the lowest address passed over; 060FBEFF and 060FFF00 itself are reported. A report
// lists four bytes and counts the rest, so six give "(and 2 more bytes)".
TEST_F(RewriteCheck, RamDifferencesOutsideTheCallersScratchStackAreReported) {
  struct Case {
    uint32_t at;
    uint32_t count;
    const char* report; // empty: passed over
  };
  const Case cases[] = {
      {kStack - 4, 1, ""},
      {kStack - 0x4000, 1, ""},
      {kStack, 1, " [060FFF00] 00/5A"},
      {kStack - 0x4001, 1, " [060FBEFF] 00/5A"},
      {0x00200100, 1, " [00200100] 00/5A"}, // low work RAM holds no stack of the caller
      {0x00200100, 6, " [00200100] 00/5A [00200101] 00/5A [00200102] 00/5A [00200103] 00/5A (and 2 more bytes)"},
  };
  for (const Case& c : cases) {
    BootChecked();
    g_scribbleAt = c.at;
    g_scribbleCount = c.count;
    CallSum3("sum3_scribble");
    const Runtime::LiftCheck& check = *CheckOf("sum3_scribble");
    EXPECT_EQ(check.differed, *c.report ? 1u : 0u) << std::hex << c.at;
    // Scratch stack bytes are passed over altogether and, unlike masked registers, are not counted
    // here.
    EXPECT_EQ(check.ignoredOnly, 0u) << std::hex << c.at;
    if (*c.report)
      EXPECT_EQ(printed, std::string("rewrite sum3_scribble differs (the game's code/the rewrite):") + c.report +
                             "; called with r4-r7 00000002 00000003 00000004 00000000 from 05000000\n");
    else
      EXPECT_EQ(printed, "") << std::hex << c.at;
    // The rewrite's 5A is gone, whether it was reported or not.
    EXPECT_EQ(machine->master.Read8(c.at), 0) << "the game's memory stays";
  }
}

TEST_F(RewriteCheck, ADecliningRewriteChangesNoCounterAndTheGamesCodeRuns) {
  Runtime& rt = BootChecked();
  CallSum3("sum3_declines");
  EXPECT_EQ(printed, "");
  const Runtime::LiftCheck& check = *CheckOf("sum3_declines");
  // The call is counted even though the rewrite then declines it.
  EXPECT_EQ(check.calls, 1u);
  for (uint64_t counter : {check.compared, check.differed, check.ignoredOnly, check.notComparable, check.gameWrites})
    EXPECT_EQ(counter, 0u);
  // Stays empty until the game's side has run under a check.
  EXPECT_TRUE(check.reached.empty());
  EXPECT_EQ(RewriteEntry("sum3_declines")->runs, 0u);
  EXPECT_EQ(machine->master.r[0], 9u);
  EXPECT_EQ(machine->master.pc, kOutside);
  EXPECT_GT(rt.blocksFound, 0u) << "the game's sum3 ran";
  EXPECT_FALSE(rt.checking);
}

// spin is a loop of two words, so the game's side is stopped from outside. That uses up a report
// and counts as notComparable, not as a difference.
TEST_F(RewriteCheck, AGameRoutineThatDoesNotComeBackCannotBeCompared) {
  BootChecked();
  SH2& cpu = At("spin");
  const uint64_t cycles = cpu.cycles;
  Dispatch(50); // one check: it costs 100 cycles
  EXPECT_EQ(printed, "rewrite spin: a call cannot be compared (the game's code did not come back)\n");
  const Runtime::LiftCheck& check = *CheckOf("spin");
  EXPECT_EQ(check.notComparable, 1u);
  EXPECT_EQ(check.compared, 0u);
  EXPECT_EQ(check.reportsLeft, 5u);
  EXPECT_EQ(check.reached, std::vector<bool>({true, true}));
  EXPECT_EQ(cpu.cycles, cycles + 100);
  // Which of the two words it stops on depends on the limit, so either is accepted.
  EXPECT_TRUE(cpu.pc == Sym("spin") || cpu.pc == Sym("spin") + 2) << "where the game's side stopped";
}

TEST_F(RewriteCheck, SixReportsPerRewriteThenOnlyCounts) {
  BootChecked();
  std::string all;
  // All seven calls share one boot, since another would renew the limit.
  for (int i = 0; i < 7; ++i) {
    CallSum3("sum3_wrong");
    all += printed;
  }
  size_t lines = 0;
  for (size_t at = all.find("rewrite sum3_wrong differs"); at != std::string::npos;
       at = all.find("rewrite sum3_wrong differs", at + 1))
    ++lines;
  EXPECT_EQ(lines, 6u);
  EXPECT_EQ(CheckOf("sum3_wrong")->differed, 7u);
  // Stops at 0 and does not wrap round on the seventh difference.
  EXPECT_EQ(CheckOf("sum3_wrong")->reportsLeft, 0u);
}

TEST_F(RewriteCheck, EveryNthCallIsChecked) {
  BootChecked("3");
  for (int i = 0; i < 7; ++i)
    CallSum3("sum3");
  const Runtime::LiftCheck& check = *CheckOf("sum3");
  EXPECT_EQ(check.calls, 7u);
  EXPECT_EQ(check.compared, 3u) << "calls 1, 4 and 7";
  // Counts checked and unchecked calls alike.
  EXPECT_EQ(RewriteEntry("sum3")->runs, 7u);
  EXPECT_EQ(machine->master.r[0], 9u);
}

// Both sides start from the poked memory, so the pokes cause no difference.
TEST_F(RewriteCheck, PokesNamedForTheRewriteChangeMemoryForBothSides) {
  BootChecked();
  CallSum3("sum3_poked");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(CheckOf("sum3_poked")->compared, 1u);
  EXPECT_EQ(CheckOf("sum3_poked")->differed, 0u);
  // The two bytes are the upper half of the word, as memory is big-endian.
  EXPECT_EQ(Word(0x00200010), 0xABCD0000u);
  EXPECT_EQ(Word(0x00200020), 0u) << "another rewrite's group";
  EXPECT_EQ(Word(0x00200030), 0u) << "a group of a name the rewrite's name only begins with";
}

TEST_F(RewriteCheck, TheGamesSideMarksTheWordsItReached) {
  BootChecked();
  At("pick", 1);
  Dispatch();
  // An argument of 1 goes through the first five words. The marks add up over calls, so the call
  // with 0 below fills in the other three.
  EXPECT_EQ(CheckOf("pick")->reached, std::vector<bool>({true, true, true, true, true, false, false, false}));
  EXPECT_EQ(CheckOf("pick")->ignoredOnly, 0u);
  At("pick", 0);
  Dispatch();
  EXPECT_EQ(CheckOf("pick")->reached, std::vector<bool>(8, true)) << "both ways, over two calls";
  EXPECT_EQ(CheckOf("pick")->ignoredOnly, 1u) << "the game's tst set T, the rewrite leaves it";

  // A routine that calls one below it marks only its own words; the call
  // under the check runs the game's routine, and the pushed return address
  // lies in the scratch stack.
  At("scale", 7);
  Dispatch();
  const Runtime::LiftCheck& scale = *CheckOf("scale");
  // Eight marks for scale's own words; those of the routine it calls are left out.
  EXPECT_EQ(scale.reached, std::vector<bool>(8, true));
  EXPECT_EQ(scale.compared, 1u);
  EXPECT_EQ(scale.differed, 0u) << printed;
  EXPECT_EQ(machine->master.r[0], 15u);
}

// With the argument 1 alone, words 5 to 7 are never reached. At two bytes a word from 06004400,
// they are 0600440A to 0600440E.
TEST_F(RewriteCheck, ShutDownReportsTheWordsNotReached) {
  BootChecked();
  At("pick", 1);
  Dispatch();
  testing::internal::CaptureStderr();
  vantor::Finish();
  const std::string text = testing::internal::GetCapturedStderr();
  // Searches for the passage, so whatever else is printed at shutdown does not matter.
  EXPECT_NE(text.find("rewrite pick: 1 calls, 1 compared with the game's code: 0 differ; 0 could not be compared; "
                      "in 0 only registers no caller reads differ; 0 writes to hardware compared\n"
                      "    not reached in the game's routine (3 of 8 words): 0600440A-0600440E\n"),
            std::string::npos)
      << text;
}

} // namespace
} // namespace rewrite_test
