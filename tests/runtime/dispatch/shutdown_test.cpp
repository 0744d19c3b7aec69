// The shut-down reports: statistics of a run and of a run in which nothing
// ran, the audit note, the run list, the calls report, the block database
// and the rewrite coverage file.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dispatch_rig.h"
#include "runtime/lift.h"
#include "tools/temp_folder.h"

namespace dispatch_test {
namespace {

class Shutdown : public DispatchTest {
protected:
  // Finishes the runtime; what it printed.
  std::string Finish() {
    testing::internal::CaptureStderr();
    vantor::Finish();
    return testing::internal::GetCapturedStderr();
  }
  void RunProgram() { ASSERT_TRUE(RunToDone(*machine, Done(), 1000000)); }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Shutdown, StatisticsOfARunInWhichNothingRan) {
  vantor::Options options;
  options.stats = true;
  Attach(options);
  vantor::machine::g_codeEpoch = 1;
  const std::string text = Finish();
  EXPECT_EQ(text,
            "vantor: calls made as calls 0 (0 came straight back to their caller, 0 callers taken up later; 0 from "
            "code with no block of its own function to come back to), 0 not: no translation to call; functions "
            "taken up where they stopped 0\n"
            "vantor: code compared with memory 0 times; code memory written 0 times\n"
            "vantor: blocks in build 2 (and 3 functions of several blocks), found this run 0\n"
            "vantor: block runs: recompiled 0 (0.00%), interpreted 0 (0.00%), single-stepped 0, lifted routines "
            "run 0 times\n");
  EXPECT_EQ(vantor::g_rt, nullptr);
  EXPECT_EQ(Finish(), "") << "a second finish has nothing to do";
}

TEST_F(Shutdown, StatisticsOfTheProgramNameItsMostInterpretedBlocks) {
  switches.Set("VANTOR_VERIFY_CODE");
  vantor::Options options;
  options.stats = true;
  Attach(options);
  RunProgram();
  const std::string text = Finish();
  // The discovered blocks of the main part and leaf's new version are the
  // interpreted ones, listed most runs first.
  std::istringstream lines(text);
  std::string line;
  int listed = 0;
  unsigned long long last = ~0ull;
  while (std::getline(lines, line) && line.rfind("vantor: interpreted: ", 0) == 0) {
    const unsigned long long runs = std::stoull(line.substr(line.find(" x ") + 3));
    EXPECT_LE(runs, last) << line;
    last = runs;
    ++listed;
  }
  EXPECT_GT(listed, 0);
  EXPECT_LE(listed, 8);
  EXPECT_NE(text.find("calls made as calls 5 (2 came straight back"), std::string::npos) << text;
  EXPECT_NE(text.find(" times (audit: none went unnoticed)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("found this run 7\n"), std::string::npos) << text;
}

TEST_F(Shutdown, TheRunListShowsBlockStartsBelowTheLimit) {
  struct Case {
    const char* below;
    const char* wanted;   // a line that must be there, or null
    const char* unwanted; // a line that must not
  };
  const Case cases[] = {
      {"0", nullptr, "ran "},
      // Entered twice, taken up once at its inner block after the changed leaf.
      {"06004300", "ran 06004200 x 3 (8 bytes) function\n", "ran 06004300"},
      {"06004400", "ran 06004300 x 1 (8 bytes)\n", "ran 06004400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    attach_test::Switches local;
    local.Set("VANTOR_LIST_BELOW", c.below);
    Attach();
    RunProgram();
    const std::string text = Finish();
    if (c.wanted) {
      EXPECT_NE(text.find(c.wanted), std::string::npos) << text;
    }
    EXPECT_EQ(text.find(c.unwanted), std::string::npos) << text;
  }
}

TEST_F(Shutdown, TheCallsReportNamesCallsIntoTheRange) {
  switches.Set("VANTOR_CALLS", "06004200-06004600");
  Runtime& rt = Attach();
  EXPECT_FALSE(rt.callsEnabled);
  RunProgram();
  const std::string text = Finish();
  // From the main part (outside) into caller, looper and the new leaf's
  // return into caller are recorded; caller's call of leaf (inside) is not.
  EXPECT_NE(text.find("call 06004200 from block 06004000 (pr 0600400C): 1 times, first r4-r7"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("from block 06004200"), std::string::npos) << text;
}

TEST_F(Shutdown, TheBlocksThatRanGoIntoTheDatabase) {
  test_disc::TempFolder folder;
  vantor::Options options;
  options.recordBlocksPath = folder.File("blocks.txt");
  Attach(options);
  RunProgram();
  const std::string text = Finish();
  EXPECT_NE(text.find("vantor: block database "), std::string::npos) << text;
  const std::string database = ReadFile(options.recordBlocksPath);
  EXPECT_EQ(database.rfind("# vantor block database: address, code bytes\n", 0), 0u);
  EXPECT_NE(database.find("\n06004300 60437001000B0009\n"), std::string::npos) << "leaf's new version";
}

TEST_F(Shutdown, RewriteChecksMergeIntoTheCoverageFile) {
  // A rewrite over four words of zeros, checked at every call; it declines,
  // so the check reaches nothing and only the file's earlier bits survive.
  static const vantor::Lift kLift = {"zeros", 0x06004600, 8, 0, [](vantor::Guest&) { return false; }, 1, 0};
  static const bool registered = [] {
    vantor::Lift lift = kLift;
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int i = 0; i < 8; ++i)
      hash = (hash ^ 0) * 0x100000001b3ull;
    lift.hash = hash;
    vantor::RegisterLifts(&lift, 1);
    return true;
  }();
  (void)registered;
  test_disc::TempFolder folder;
  const std::string coverage = folder.File("coverage.txt");
  {
    std::ofstream out(coverage);
    out << "zeros\t06004600\t0100\nother\t06001000\t11\n";
  }
  switches.Set("VANTOR_LIFT_CHECK", "1");
  switches.Set("VANTOR_LIFT_COVERAGE", coverage.c_str());
  Runtime& rt = Attach();
  SH2& cpu = machine->master;
  cpu.pc = 0x06004600;
  vantor::Dispatch(cpu, cpu.cycles + 10, &rt);
  ASSERT_EQ(rt.liftChecks.size(), 1u);
  const std::string text = Finish();
  EXPECT_EQ(ReadFile(coverage), "other\t06001000\t11\nzeros\t06004600\t0100\n");
  EXPECT_NE(text.find("rewrite zeros: 1 calls, 0 compared"), std::string::npos) << text;
  EXPECT_NE(text.find("    not reached in the game's routine in any run so far (3 of 4 words): 06004600-06004600 "
                      "06004604-06004606\n"),
            std::string::npos)
      << text;
}

} // namespace
} // namespace dispatch_test
