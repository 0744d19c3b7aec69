// The slots' last stages, the mixer's level and pan, master volume, the
// finished sample and the CD-audio input.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chip_rig.h"

using namespace chip_test;

namespace {

TEST(ChipMixer, LevelAndPanOfOneSend) {
  struct Case {
    int sample;
    uint8_t level, pan;
    int left, right;
  };
  // Level 7 passes the sample whole and each level below it halves it, so level 1 gives 1000 / 64
  // = 15, but level 0 is silent. The low four pan bits attenuate one side: every two steps halve
  // it, an odd step takes a further three quarters, and 15 mutes it. Bit 4 picks the side, left
  // when clear and right when set. Pan 0x03 on -1000 gives -1000 x 3/4 / 2 = -375 on the left.
  const Case cases[] = {
      {1000, 7, 0x00, 1000, 1000}, {1000, 0, 0x00, 0, 0},        {1000, 6, 0x00, 500, 500},
      {1000, 1, 0x00, 15, 15},     {1000, 7, 0x01, 750, 1000},   {1000, 7, 0x02, 500, 1000},
      {1000, 7, 0x0E, 7, 1000},    {1000, 7, 0x0F, 0, 1000},     {1000, 7, 0x10, 1000, 1000},
      {1000, 7, 0x12, 1000, 500},  {1000, 7, 0x1F, 1000, 0},     {-1000, 7, 0x03, -375, -1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sample << " level " << int(c.level) << " pan " << int(c.pan));
    ChipRig rig;
    rig.chip->Mix(c.sample, c.level, c.pan);
    EXPECT_EQ(rig.chip->mixLeft, c.left);
    EXPECT_EQ(rig.chip->mixRight, c.right);
  }
}

TEST(ChipMixer, MasterVolumeAndTheClamp) {
  struct Case {
    uint16_t mvol;
    int32_t sum;
    int out;
  };
  // Volume falls on the same ladder as pan: 14 is three quarters, 13 a half, 12 three eighths, and
  // 1 gives 1000 / 128 = 7. Volume 0 mutes even a sum beyond 16 bits.
  const Case cases[] = {
      {15, 1000, 1000},   {15, 40000, 32767}, {15, -50000, -32768}, {14, 1000, 750},
      {13, 1000, 500},    {12, 1000, 375},    {1, 1000, 7},         {0, 1000, 0},
      {0, -30000, 0},     {14, -1000, -750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "MVOL " << c.mvol << " sum " << c.sum);
    ChipRig rig;
    rig.Reg(0x400, c.mvol);
    rig.chip->mixLeft = c.sum;
    rig.chip->mixRight = c.sum;
    rig.chip->Finish();
    ASSERT_EQ(rig.out.size(), 1u);
    EXPECT_EQ(rig.out[0].first, c.out);
    EXPECT_EQ(rig.out[0].second, c.out);
    EXPECT_EQ(rig.chip->mixLeft, 0) << "the sums start again";
    EXPECT_EQ(rig.chip->lastLeft, c.out);
  }
}

TEST(ChipMixer, The18BitModeIsFourTimesAsLoudAndStillClamped) {
  ChipRig rig;
  // Bit 8 sets DAC18B and the low bits set MVOL to 15. The right side comes to -10000 x 4 =
  // -40000, so the clamp has to follow the gain.
  rig.Reg(0x400, 0x010F);
  rig.chip->mixLeft = 1000;
  rig.chip->mixRight = -10000;
  rig.chip->Finish();
  EXPECT_EQ(rig.out.at(0), (std::pair<int16_t, int16_t>{4000, -32768}));
}

TEST(ChipMixer, TotalLevelAndEnvelopeAttenuateTheSlotOutput) {
  struct Case {
    const char* name;
    int16_t sample;
    uint16_t egOut;
    uint8_t alfo, tl, sdir, playing, ssctl;
    int out;
  };
  // The attenuation is egOut + alfo + 4 x TL, and each 64 halves the output. Even at 0 the factor
  // is 127/128, so 16384 gives 16256; TL 1 makes it 123/128, which gives 15744. An egOut of 60
  // with TL 1 adds up to 64 and gives 8128. 1000 + 4 x 255 = 2020 is held at 1023.
  const Case cases[] = {
      {"full volume", 16384, 0, 0, 0, 0, 1, 0, 16256},
      {"TL 1", 16384, 0, 0, 1, 0, 1, 0, 15744},
      {"TL 16: one step of 6 dB", 16384, 0, 0, 16, 0, 1, 0, 8128},
      {"the envelope adds", 16384, 60, 0, 1, 0, 1, 0, 8128},
      {"the amplitude LFO adds", 16384, 0, 64, 0, 0, 1, 0, 8128},
      {"limited to 1023", 16384, 1000, 0, 255, 0, 1, 0, 0},
      {"negative", -16384, 0, 0, 0, 0, 1, 0, -16256},
      {"SDIR passes it unchanged", 16384, 1000, 0, 255, 1, 1, 0, 16384},
      {"a stopped slot outputs the XOR value", 16384, 959, 0, 0, 0, 0, 0, 0x7FFF},
      {"unless its envelope has run out", 16384, 960, 0, 0, 0, 0, 0, 0},
      {"noise plays without a key", 16384, 0, 0, 16, 0, 0, 1, 8128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChipRig rig;
    Slot& s = rig.chip->slots[0];
    // No other case expects this value, so a result of 0x7FFF can only come from the stopped
    // slot's path.
    s.xorValue = 0x7FFF;
    s.output = c.sample;
    s.egOut = c.egOut;
    s.alfo = c.alfo;
    s.TL = c.tl;
    s.SDIR = c.sdir;
    s.playing = c.playing;
    s.SSCTL = c.ssctl;
    rig.chip->Level(s);
    rig.chip->Attenuate(s);
    EXPECT_EQ(s.output, c.out);
  }
}

TEST(ChipMixer, EachSampleLeavesInStep5) {
  ChipRig rig;
  std::vector<int> stepsOfSamples;
  for (int n = 0; n < 3; ++n) {
    for (uint32_t i = 0; i < 32; ++i) {
      const size_t before = rig.out.size();
      rig.chip->Step(i);
      if (rig.out.size() != before)
        stepsOfSamples.push_back(static_cast<int>(i));
    }
  }
  EXPECT_EQ(stepsOfSamples, (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(rig.chip->sampleCount, 3u);
  // Three samples are 96 steps; a position that moves by one a step around the 64 stack words ends
  // at 32.
  EXPECT_EQ(rig.chip->stackPosition, 32u);
}

// The CD tests share these, so each sets all three before it depends on the source.
int16_t g_cdLeft = 0, g_cdRight = 0;
bool g_cdPlaying = true;
bool TestCd(int16_t& left, int16_t& right) {
  left = g_cdLeft;
  right = g_cdRight;
  return g_cdPlaying;
}

TEST(ChipCd, TheSourcesPairIsTakenAtTheEndOfEachSample) {
  ChipRig rig;
  rig.chip->Finish();
  EXPECT_EQ(rig.chip->dsp.EXTS[0], 0) << "no source";
  rig.chip->cdSource = TestCd;
  g_cdLeft = 500;
  g_cdRight = -500;
  g_cdPlaying = true;
  rig.chip->Finish();
  EXPECT_EQ(rig.chip->dsp.EXTS[0], 500);
  EXPECT_EQ(rig.chip->dsp.EXTS[1], -500);
  g_cdPlaying = false; // the values it leaves behind do not count
  rig.chip->Finish();
  EXPECT_EQ(rig.chip->dsp.EXTS[0], 0);
  EXPECT_EQ(rig.chip->dsp.EXTS[1], 0);
}

TEST(ChipCd, Slots16And17SendTheCdPairIntoTheMix) {
  ChipRig rig;
  rig.chip->cdSource = TestCd;
  g_cdLeft = 1000;
  g_cdRight = -1000;
  g_cdPlaying = true;
  rig.Reg(0x400, 15);
  rig.SlotReg(16, 11, 7 << 5 | 0x1F); // left input, all to the left
  rig.SlotReg(17, 11, 6 << 5 | 0x0F); // right input, all to the right, half level
  // The counter is global and other tests may have moved it, so only its growth counts.
  const uint64_t mixed = vantor::sound::g_cdMixed;
  rig.Samples(3);
  // A sample leaves in step 5, before slots 16 and 17 have sent, so what they add in one run of 32
  // steps goes out in the next.
  EXPECT_EQ(rig.out[0], (std::pair<int16_t, int16_t>{0, 0}));
  EXPECT_EQ(rig.out[1], (std::pair<int16_t, int16_t>{1000, -500})) << "the pair of the sample before";
  EXPECT_EQ(rig.out[2], (std::pair<int16_t, int16_t>{1000, -500}));
  EXPECT_EQ(vantor::sound::g_cdMixed - mixed, 6u) << "two sends a sample";
}

// Must spell the suite and test name below exactly, DISABLED_ prefix included: the child runs only
// what this filter matches.
constexpr char kDirectChild[] = "ChipCd.DISABLED_ChildAddsTheCdPairDirectly";

// Run only in the child, with VANTOR_CD_DIRECT set before the chip's first sample.
TEST(ChipCd, DISABLED_ChildAddsTheCdPairDirectly) {
  ChipRig rig;
  rig.chip->cdSource = TestCd;
  g_cdLeft = 1000;
  g_cdRight = -32000;
  g_cdPlaying = true;
  rig.Reg(0x400, 15);
  // The first sample hands out this sum alone, because Finish takes the CD pair after the output
  // is made; the pair is added from the second sample on.
  rig.chip->mixRight = -1000;
  rig.Samples(2);
  EXPECT_EQ(rig.out[0], (std::pair<int16_t, int16_t>{0, -1000}));
  EXPECT_EQ(rig.out[1], (std::pair<int16_t, int16_t>{1000, -32000})) << "added with no send, and clamped";
  // -1000 and the CD's -32000 make -33000, which needs the clamp.
  rig.chip->mixRight = -1000;
  rig.chip->Finish();
  EXPECT_EQ(rig.out[2], (std::pair<int16_t, int16_t>{1000, -32768}));
}

TEST(ChipCd, TheDirectSwitchAddsTheCdPairWithNoSend) {
  // The switch has to be in the environment before a chip runs its first sample, and earlier tests
  // in this process may have run one. A new process starts fresh and leaves the parent's
  // environment alone.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("VANTOR_CD_DIRECT", "1", 1);
    const std::string filter = std::string("--gtest_filter=") + kDirectChild;
    execl("/proc/self/exe", "chip_cd_direct_child", filter.c_str(), "--gtest_also_run_disabled_tests",
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit keeps the forked copy from going on with the parent's
    // tests, and the non-zero status fails the check below.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed";
}

} // namespace
