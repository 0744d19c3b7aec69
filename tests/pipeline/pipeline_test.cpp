// The translation pipeline end to end: the game program that interprets the
// pipeline guests and the one linked with their translated blocks run the
// same discs headless and must leave the same machine behind, while the
// translated one runs almost every block natively.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/guest.h"
#include "tools/temp_folder.h"

namespace {

constexpr int kFrames = 90;        // beyond the frames the blocks were recorded in
constexpr int kSettledFrames = 30; // the last frames, long after pipeline_work is done
constexpr uint32_t kHighRamBase = 0x06000000;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndianAt(const std::string& bytes, uint32_t at) {
  if (at + 4 > bytes.size())
    return 0;
  auto byte = [&](uint32_t i) { return uint32_t{static_cast<uint8_t>(bytes[at + i])}; };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// What one headless run left: its work RAM, the per-frame hash log and its
// standard error (statistics and the registers at exit).
struct RunResult {
  int status = -1;
  std::string high, low, hashes, err;

  // The "master PC=..." and "slave  PC=..." lines.
  std::string Registers() const {
    std::istringstream lines(err);
    std::string line, registers;
    while (std::getline(lines, line))
      if (line.rfind("master PC=", 0) == 0 || line.rfind("slave  PC=", 0) == 0)
        registers += line + "\n";
    return registers;
  }
  // Block runs recompiled and interpreted, from the statistics.
  bool BlockRuns(unsigned long long& recompiled, unsigned long long& interpreted) const {
    const size_t at = err.find("vantor: block runs: ");
    double share = 0;
    return at != std::string::npos &&
           std::sscanf(err.c_str() + at, "vantor: block runs: recompiled %llu (%lf%%), interpreted %llu", &recompiled,
                       &share, &interpreted) == 3;
  }
  // The first number of the statistics line that starts with text.
  unsigned long long Statistic(const char* text) const {
    const size_t at = err.find(text);
    unsigned long long value = 0;
    if (at != std::string::npos)
      std::sscanf(err.c_str() + at + std::string(text).size(), "%llu", &value);
    return value;
  }
};

std::string DiscOf(const std::string& stem) { return std::string(PIPELINE_DISCS) + "/" + stem + "/game.iso"; }

// Runs program on the stem's disc for kFrames frames with extra options and
// NAME=VALUE environment items; name keeps the files of several runs in one
// folder apart.
RunResult RunProgram(const std::string& program, const std::string& stem, const std::string& folder,
                     const std::string& name, const std::string& extra = "", const std::string& environment = "") {
  const std::string prefix = folder + "/" + name + "_";
  const std::string command = environment + " '" + program + "' --disc '" + DiscOf(stem) + "' --backup '" + prefix +
                              "backup.bin' --headless --frames " + std::to_string(kFrames) + " --dump-ram '" +
                              prefix + "' --hash-log '" + prefix + "hash.txt' --stats " + extra + " 2>'" + prefix +
                              "err.txt' >/dev/null";
  RunResult run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.high = ReadFile(prefix + "high.bin");
  run.low = ReadFile(prefix + "low.bin");
  run.hashes = ReadFile(prefix + "hash.txt");
  run.err = ReadFile(prefix + "err.txt");
  return run;
}

int Lines(const std::string& text) {
  int lines = 0;
  for (char c : text)
    lines += c == '\n';
  return lines;
}

// Compares two runs without printing megabytes: the first differing byte.
void ExpectSameMachine(const RunResult& expected, const RunResult& actual, const std::string& what) {
  ASSERT_EQ(expected.high.size(), actual.high.size()) << what;
  ASSERT_EQ(expected.low.size(), actual.low.size()) << what;
  const auto firstDifference = [](const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && a[i] == b[i])
      ++i;
    return i;
  };
  const size_t high = firstDifference(expected.high, actual.high);
  EXPECT_EQ(high, expected.high.size()) << what << ": high work RAM differs first at offset " << std::hex << high;
  const size_t low = firstDifference(expected.low, actual.low);
  EXPECT_EQ(low, expected.low.size()) << what << ": low work RAM differs first at offset " << std::hex << low;
  EXPECT_EQ(expected.Registers(), actual.Registers()) << what;
  EXPECT_EQ(expected.hashes, actual.hashes) << what;
}

// Translated blocks alone stop where the interpreter's blocks stop, so their
// run must match the interpreted one frame by frame. Translated functions
// test the cycle limit only on backward edges and so may run a few blocks
// past the point where the interpreter stops for an interrupt; a guest whose
// results do not depend on where interrupts land must still end in the same
// machine, once it has settled.
struct Comparison {
  const char* name;
  const char* stem;
  const char* environment; // for the translated run
  bool everyFrame;         // else the last kSettledFrames frames
};

void PrintTo(const Comparison& comparison, std::ostream* out) { *out << comparison.name; }

const Comparison kComparisons[] = {
    {"CallsAndInterruptsAsBlocks", "pipeline_calls", "VANTOR_NO_FUNCTIONS=1", true},
    {"FixedWorkAsBlocks", "pipeline_work", "VANTOR_NO_FUNCTIONS=1", true},
    {"FixedWorkAsFunctions", "pipeline_work", "", false},
    {"CompiledStyleAsBlocks", "pipeline_compiled", "VANTOR_NO_FUNCTIONS=1", true},
};

std::string LastLines(const std::string& text, int count) {
  size_t at = text.size();
  for (int n = 0; n <= count && at != std::string::npos && at > 0; ++n)
    at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

class PipelineCompare : public testing::TestWithParam<Comparison> {};

TEST_P(PipelineCompare, TranslatedRunLeavesTheSameMachineAsTheInterpretedOne) {
  const Comparison comparison = GetParam();
  test_disc::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const RunResult interpreted = RunProgram(PIPELINE_INTERPRETED, comparison.stem, folder.path, "interp");
  const RunResult translated = RunProgram(PIPELINE_TRANSLATED, comparison.stem, folder.path, "recomp", "",
                                          comparison.environment);
  ASSERT_EQ(interpreted.status, 0) << interpreted.err;
  ASSERT_EQ(translated.status, 0) << translated.err;
  ASSERT_EQ(Lines(interpreted.hashes), kFrames);
  EXPECT_FALSE(interpreted.Registers().empty()) << interpreted.err;

  if (comparison.everyFrame) {
    ExpectSameMachine(interpreted, translated, comparison.name);
  } else {
    RunResult settledInterpreted = interpreted, settledTranslated = translated;
    settledInterpreted.hashes = LastLines(interpreted.hashes, kSettledFrames);
    settledTranslated.hashes = LastLines(translated.hashes, kSettledFrames);
    ASSERT_EQ(Lines(settledInterpreted.hashes), kSettledFrames);
    ExpectSameMachine(settledInterpreted, settledTranslated, comparison.name);
  }

  unsigned long long recompiled = 0, interpretedRuns = 0;
  ASSERT_TRUE(interpreted.BlockRuns(recompiled, interpretedRuns)) << interpreted.err;
  EXPECT_EQ(recompiled, 0u) << "the reference program has no translation of the guest";
  ASSERT_TRUE(translated.BlockRuns(recompiled, interpretedRuns)) << translated.err;
  EXPECT_GT(translated.Statistic("vantor: blocks in build "), 0u) << translated.err;
  EXPECT_GT(translated.Statistic("vantor: calls made as calls "), 0u) << translated.err;
  // Every block the guests reach is translated, interrupt handlers ending in
  // RTE included.
  EXPECT_GE(recompiled, 99 * interpretedRuns) << translated.err;
}

INSTANTIATE_TEST_SUITE_P(Guests, PipelineCompare, testing::ValuesIn(kComparisons),
                         [](const testing::TestParamInfo<Comparison>& info) { return std::string(info.param.name); });

// The guests do what the comparisons rely on: every interrupt taken and
// counted, no unexpected one, and the main loop's work done.
TEST(PipelineGuests, RunAsMeant) {
  test_disc::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  struct Count {
    const char* stem;
    uint32_t offset; // from the guest's state label
    uint32_t expected;
    const char* what;
  };
  const Count counts[] = {
      {"pipeline_calls", 0, kFrames, "V-blank interrupts"},
      {"pipeline_calls", 4, kFrames, "timer 0 interrupts"},
      {"pipeline_calls", 28, 0, "unexpected interrupts"},
      {"pipeline_work", 8, 1, "work done"},
      {"pipeline_work", 12, kFrames, "V-blank interrupts"},
      {"pipeline_work", 20, kFrames, "timer 0 interrupts"},
      {"pipeline_work", 24, 0, "unexpected interrupts"},
      {"pipeline_compiled", 0, kFrames, "V-blank interrupts"},
      {"pipeline_compiled", 48, 0, "lock byte released"},
      {"pipeline_compiled", 56, 0, "unexpected interrupts"},
  };
  std::string stem;
  RunResult run;
  uint32_t state = 0;
  for (const Count& count : counts) {
    if (stem != count.stem) {
      stem = count.stem;
      run = RunProgram(PIPELINE_TRANSLATED, stem, folder.path, stem);
      ASSERT_EQ(run.status, 0) << run.err;
      state = testing_support::LoadGuest(stem).Symbol("state") - kHighRamBase;
    }
    EXPECT_EQ(BigEndianAt(run.high, state + count.offset), count.expected) << stem << ": " << count.what;
  }
  // Every H-blank but those that came while another interrupt was served.
  EXPECT_GT(BigEndianAt(run.high, state + 16), 250u * kFrames) << "H-blank interrupts";
}

// The compiled-style guest through the whole pipeline: recorded, translated
// and rebuilt, it runs almost every block translated, functions included,
// and its work comes out as the interpreter's (the frame-by-frame
// comparison of its blocks is one of the comparisons above).
TEST(PipelineCompiledStyle, RunsTranslatedAlmostEntirely) {
  test_disc::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const RunResult translated = RunProgram(PIPELINE_TRANSLATED, "pipeline_compiled", folder.path, "translated");
  const RunResult interpreted = RunProgram(PIPELINE_INTERPRETED, "pipeline_compiled", folder.path, "interpreted");
  ASSERT_EQ(translated.status, 0) << translated.err;
  ASSERT_EQ(interpreted.status, 0) << interpreted.err;
  unsigned long long recompiled = 0, interpretedRuns = 0;
  ASSERT_TRUE(translated.BlockRuns(recompiled, interpretedRuns)) << translated.err;
  EXPECT_GE(recompiled, 99 * interpretedRuns) << translated.err;
  EXPECT_GT(recompiled, 0u);
  EXPECT_GT(translated.Statistic("vantor: blocks in build "), 0u) << translated.err;
  // The frame's results (every word of the state block but the lock) are
  // the interpreter's once the last frame has been worked.
  const uint32_t state = testing_support::LoadGuest("pipeline_compiled").Symbol("state") - kHighRamBase;
  for (uint32_t offset = 0; offset < 64; offset += 4) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(BigEndianAt(translated.high, state + offset), BigEndianAt(interpreted.high, state + offset));
  }
}

// --cpu reaches the runtime. native runs the translations; free interprets
// the same entries block by block and so must leave the same machine frame
// by frame; recomp, interp and pure run no translated code (no block record
// has a handler) and leave the machine the program without translations
// leaves in the same mode.
class PipelineModes : public testing::TestWithParam<const char*> {};

TEST_P(PipelineModes, CpuModesChooseBetweenTranslatedAndInterpretedCode) {
  const char* const stem = GetParam();
  test_disc::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const RunResult native = RunProgram(PIPELINE_TRANSLATED, stem, folder.path, "native", "--cpu native");
  ASSERT_EQ(native.status, 0) << native.err;
  unsigned long long nativeRecompiled = 0, nativeInterpreted = 0;
  ASSERT_TRUE(native.BlockRuns(nativeRecompiled, nativeInterpreted)) << native.err;
  EXPECT_GT(nativeRecompiled, 0u);
  const RunResult byDefault = RunProgram(PIPELINE_TRANSLATED, stem, folder.path, "default");
  ExpectSameMachine(native, byDefault, "no --cpu");

  const RunResult free = RunProgram(PIPELINE_TRANSLATED, stem, folder.path, "free", "--cpu free");
  ASSERT_EQ(free.status, 0) << free.err;
  ExpectSameMachine(native, free, "--cpu free");
  unsigned long long recompiled = 0, interpreted = 0;
  ASSERT_TRUE(free.BlockRuns(recompiled, interpreted)) << free.err;
  EXPECT_EQ(recompiled, 0u);
  EXPECT_EQ(interpreted, nativeRecompiled + nativeInterpreted);

  const RunResult reference =
      RunProgram(PIPELINE_INTERPRETED, stem, folder.path, "reference", "--cpu interp");
  ASSERT_EQ(reference.status, 0) << reference.err;
  for (const char* mode : {"recomp", "interp", "pure"}) {
    const RunResult run = RunProgram(PIPELINE_TRANSLATED, stem, folder.path, mode, std::string("--cpu ") + mode);
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectSameMachine(reference, run, std::string("--cpu ") + mode);
    ASSERT_TRUE(run.BlockRuns(recompiled, interpreted)) << run.err;
    EXPECT_EQ(recompiled, 0u) << mode;
    EXPECT_GT(interpreted, 0u) << mode;
  }
}

INSTANTIATE_TEST_SUITE_P(Guests, PipelineModes, testing::Values("pipeline_calls", "pipeline_work", "pipeline_compiled"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
