// The CD block's drive: the forms of the play and seek commands, the CD
// period's timing and reports, and CD audio reaching the sound chip from the
// test disc's audio track.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cd_fixture.h"

using namespace vantor::machine;
namespace music = vantor::music;
using cd_test::CdTest;
using Words = std::array<uint16_t, 4>;

namespace {

// Tracks whose numbers and ranges the command forms below name: a gap at
// number 4, and a last track whose end the disc does not know.
const std::vector<Disc::Track> kTracks = {
    {1, 4, 150, 999}, {2, 0, 1000, 1499}, {3, 0, 1500, 1999}, {5, 0, 2500, 2400}};
// The frame address just past the disc's last track. Track 5 ends at 2400, before its own start at
// 2500, so a play to its end has to use this value instead.
constexpr uint32_t kLeadOut = 3000;

class CdDrive : public CdTest {
public:
  // Sets the tracks and the lead-out before the power-on, so that the drive starts on this disc at
  // frame 150, inside track 1.
  void UseTracks() {
    m().tracks = kTracks;
    m().leadOut = kLeadOut;
    PowerOn();
  }
  // Sends a command with the last two parameters zero. The caller supplies the whole first word,
  // including the 0x11 command code.
  void Seek(uint16_t cr1, uint16_t cr2) { Command(cr1, cr2, 0, 0); }
};

// With bit 7 set in the low byte of the first word, the start is a frame address; otherwise the
// second word holds a track number in its high byte. The third and fourth words give the end in
// the same way, with a count instead of an address. All ones leave a value as it was. The high
// byte of the third word is the mode.
TEST_F(CdDrive, PlayCommandsNameTheirRangeInSeveralForms) {
  struct Case {
    const char* name;
    uint32_t seekFirst; // a frame address to seek to first; 0 = none
    Words command;
    // The end is the first frame after the range: 10 frames from 200 end at 210, and tracks 2 to
    // 3, whose last frame is 1999, end at 2000. A count running past the disc is cut, so 2990 +
    // 100 becomes 3000.
    uint32_t start, end, fad;
    // Control and address mode, then the track number at the new position: 0x4101 is data track 1
    // and 0x0102 audio track 2.
    uint16_t trackInfo;
    bool player; // the CD-audio player took the play
  } const cases[] = {
      {"frame address and count", 0, {0x1080, 200, 0x0080, 10}, 200, 210, 200, 0x4101, false},
      {"frame address to the lead-out", 0, {0x1080, 200, 0x0000, 0}, 200, 3000, 200, 0x4101, false},
      {"a count past the lead-out", 0, {0x1080, 2990, 0x0080, 100}, 2990, 3000, 2990, 0x0105, true},
      {"tracks 2 to 3", 0, {0x1000, 0x0201, 0x0000, 0x0301}, 1000, 2000, 1000, 0x0102, true},
      {"track 0 names the first track", 0, {0x1000, 0x0001, 0x0000, 0x0001}, 150, 1000, 150, 0x4101, false},
      {"a track past the last names the last, whose end is the lead-out", 0, {0x1000, 0x0901, 0x0000, 0x0901}, 2500,
       3000, 2500, 0x0105, true},
      {"a missing track starts at the lead-out", 0, {0x1000, 0x0401, 0x0000, 0x0401}, 3000, 3000, 3000, 0x0105, false},
      {"unchanged start and end", 0, {0x10FF, 0xFFFF, 0x00FF, 0xFFFF}, 150, 0, 150, 0x4101, false},
      {"mode bit 7 keeps a position inside the range", 300, {0x1080, 150, 0x8080, 1000}, 150, 1150, 300, 0x4101,
       false},
      {"mode bit 7 moves a position outside the range", 1200, {0x1080, 150, 0x8080, 1000}, 150, 1150, 150, 0x4101,
       false},
      {"no new mode keeps a position inside the range", 1200, {0x1080, 1000, 0xFF80, 1000}, 1000, 2000, 1200, 0x0102,
       true},
      {"a new mode without bit 7 starts at the start", 300, {0x1080, 150, 0x0080, 1000}, 150, 1150, 150, 0x4101,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseTracks();
    // Bits 16 and up of the frame address go into the first word beside bit 7, the rest into the
    // second: 300 becomes 0x1180 and 0x012C. The flags are cleared only after this, so the seek's
    // own flag is not mistaken for the play's.
    if (c.seekFirst != 0)
      Seek(static_cast<uint16_t>(0x1180 | (c.seekFirst >> 16)), static_cast<uint16_t>(c.seekFirst));
    ClearHirq(0xFFFF);
    Command(c.command[0], c.command[1], c.command[2], c.command[3]);
    EXPECT_EQ(Hirq(), kHirqCmok);
    EXPECT_EQ(m().cd.playStart, c.start);
    EXPECT_EQ(m().cd.playEnd, c.end);
    EXPECT_EQ(m().cd.fad, c.fad);
    // The answer to a play has 0x04 in its top byte, where the resume test below gets 0x03. In
    // both, cd.status is already kCdPlay.
    EXPECT_EQ(Response(), (Words{0x0480, c.trackInfo, static_cast<uint16_t>(0x0100 | (c.fad >> 16)),
                                 static_cast<uint16_t>(c.fad)}));
    EXPECT_EQ(m().cd.status, kCdPlay);
    EXPECT_TRUE(m().cd.reading);
    EXPECT_EQ(m().music.SectorPlayback(), c.player);
    // A play of a data track leaves the CD-audio player stopped, as does an empty range such as
    // 3000 to 3000.
    EXPECT_EQ(m().music.GetState(), c.player ? music::kPlaying : music::kStopped);
  }
}

// The pause form keeps both the position and the player's place. A seek to a missing track also
// keeps the position but stops the player. The stop form reports all ones as position, while
// cd.fad still holds 1000.
TEST_F(CdDrive, SeeksMoveThePickupPauseOrStopTheDrive) {
  struct Case {
    const char* name;
    uint16_t cr1, cr2;
    uint8_t status;
    uint32_t fad;
    Words response;
    int playerState;
  } const cases[] = {
      {"pause", 0x11FF, 0xFFFF, kCdPause, 1000, {0x0180, 0x0102, 0x0100, 1000}, music::kPaused},
      {"to a frame address", 0x1180, 1600, kCdPause, 1600, {0x0180, 0x0103, 0x0100, 1600}, music::kStopped},
      {"to track 3", 0x1100, 0x0301, kCdPause, 1500, {0x0180, 0x0103, 0x0100, 1500}, music::kStopped},
      {"to a missing track", 0x1100, 0x0401, kCdPause, 1000, {0x0180, 0x0102, 0x0100, 1000}, music::kStopped},
      {"stop", 0x1100, 0x0000, kCdStandby, 1000, {0x02FF, 0xFFFF, 0xFFFF, 0xFFFF}, music::kStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseTracks();
    Command(0x1000, 0x0201, 0x0000, 0x0201); // track 2: CD audio
    // Without audio running first, the rows that expect a stopped player would pass even if the
    // seek did nothing to it.
    ASSERT_EQ(m().music.GetState(), music::kPlaying);
    ClearHirq(0xFFFF);
    Seek(c.cr1, c.cr2);
    EXPECT_EQ(Hirq(), kHirqCmok);
    EXPECT_EQ(m().cd.status, c.status);
    EXPECT_EQ(m().cd.fad, c.fad);
    EXPECT_FALSE(m().cd.reading);
    EXPECT_EQ(Response(), c.response);
    EXPECT_EQ(m().music.GetState(), c.playerState);
  }
}

TEST_F(CdDrive, AResumeAfterAPauseGoesOnWithTheAudio) {
  UseTracks();
  Command(0x1000, 0x0201, 0x0000, 0x0201);
  Seek(0x11FF, 0xFFFF);
  ASSERT_EQ(m().music.GetState(), music::kPaused);
  // All ones leave the start, the end and the mode as they were, so the play goes on from the
  // paused position, still 1000 because no time has run.
  Command(0x10FF, 0xFFFF, 0xFFFF, 0xFFFF);
  EXPECT_EQ(Response(), (Words{0x0380, 0x0102, 0x0100, 1000}));
  EXPECT_EQ(m().music.GetState(), music::kPlaying);
  EXPECT_EQ(m().cd.status, kCdPlay);
  EXPECT_TRUE(m().cd.reading);
}

TEST_F(CdDrive, PeriodsComeAfterOneSeventyFifthThenAt150PerSecond) {
  // A long data play from reset: every period stores one sector.
  m().tracks = {{1, 4, 150, 99999}};
  m().leadOut = 100000;
  PowerOn();
  // The first period comes after 1/75 s, about twice as long as the gap between later ones.
  const uint64_t period = m().clockRate / 150;
  const uint64_t first = m().now + m().clockRate / 75;
  EXPECT_EQ(m().cd.nextPeriod, first);
  PlayData(150, 1000);
  ClearHirq(0xFFFF);
  // Steps until the due time moves on, which happens once the first period has been handled.
  // Before that the subcode flag must stay clear.
  while (m().cd.nextPeriod == first) {
    EXPECT_EQ(Hirq() & kHirqScdq, 0) << "at " << m().now;
    m().Run();
  }
  // Run advances in steps, so the clock may already be somewhat past the due time.
  EXPECT_GE(m().now, first);
  EXPECT_NE(Hirq() & kHirqScdq, 0);
  EXPECT_EQ(m().cd.sectorCount, 1u);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    m().RunFrame();
    // The first period falls at distance 0, hence the + 1: two and a half periods after it, three
    // have come and the next is due at first + 3 periods. Due times build on one another and not
    // on the moment of handling, so they do not drift.
    const uint64_t periods = (m().now - first) / period + 1;
    EXPECT_EQ(m().cd.sectorCount, periods);
    EXPECT_EQ(m().cd.nextPeriod, first + periods * period);
  }
}

// The host reads four registers one after another, so a periodic report arriving between two reads
// would mix two answers. Reading the fourth register, CR4, is what lets the next report in. A
// periodic report is the usual one with 0x2000 added: 0x0180 becomes 0x2180.
TEST_F(CdDrive, PeriodicReportsWaitUntilTheHostHasReadTheResponse) {
  struct Case {
    const char* name;
    uint16_t seekCr1, seekCr2;
    Words response;  // right after the seek
    Words periodic;  // once CR4 is read
    bool subcode;    // SCDQ each period
  } const cases[] = {
      {"paused", 0x1180, 200, {0x0180, 0x4101, 0x0100, 200}, {0x2180, 0x4101, 0x0100, 200}, true},
      {"standby", 0x1100, 0, {0x02FF, 0xFFFF, 0xFFFF, 0xFFFF}, {0x22FF, 0xFFFF, 0xFFFF, 0xFFFF}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PowerOn();
    Seek(c.seekCr1, c.seekCr2);
    ClearHirq(0xFFFF);
    RunPeriods(2);
    // Stops at three registers on purpose: reading the fourth would release the periodic reports.
    // The registers are 4 bytes apart.
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(m().BusRead16(cd_test::kCr1 + 4 * i), c.response[i]) << "unchanged while CR4 is unread";
    // This reads all four registers, so the next period may replace them.
    EXPECT_EQ(Response(), c.response);
    RunPeriods(1);
    EXPECT_EQ(Response(), c.periodic);
    EXPECT_EQ((Hirq() & kHirqScdq) != 0, c.subcode);
  }
}

// The sound chip's CD-audio input, recording what the player delivers.
std::vector<std::array<int16_t, 2>> g_heard;
uint64_t g_silent = 0;
// Passes the player's frames on unchanged while keeping a copy of those it delivered. The returned
// function refers to the player, so the player has to outlive its use; the tests take it off the
// chip when they finish.
vantor::sound::CdAudioSource Listen(music::Player& player) {
  return [&player](int16_t& left, int16_t& right) {
    const bool delivered = player.Next(left, right);
    if (delivered)
      g_heard.push_back({left, right});
    else
      ++g_silent;
    return delivered;
  };
}

TEST_F(CdDrive, AnAudioTrackReachesTheSoundChipFrameByFrame) {
  const Disc::Track audio = m().tracks.at(1);
  ASSERT_EQ(audio.control, 0);
  // The recording is global and would otherwise still hold frames from another test.
  g_heard.clear();
  m().chip->cdSource = Listen(m().music);
  m().RunFrame();
  EXPECT_TRUE(g_heard.empty()) << "nothing plays before the play command";
  ClearHirq(0xFFFF);
  Command(0x1000, 0x0201, 0x0000, 0x0201);
  EXPECT_EQ(m().cd.playEnd, audio.endFad + 1);
  // The limit of 120 frames makes a play that never ends fail the check below and not hang the
  // test.
  for (int frame = 0; frame < 120 && !(Hirq() & kHirqPend); ++frame)
    m().RunFrame();
  ASSERT_NE(Hirq() & kHirqPend, 0) << "the play ends";
  EXPECT_EQ(m().cd.status, kCdPause);
  // The pickup rests on the first frame after the track, the same value as playEnd.
  EXPECT_EQ(m().cd.fad, audio.endFad + 1);
  EXPECT_EQ(Hirq() & kHirqCsct, 0) << "audio is not buffered";
  EXPECT_EQ(m().cd.sectorCount, 0u);

  const std::vector<uint8_t> pcm = cd_test::AudioPcm();
  // A stereo frame takes 4 bytes, so equal counts mean that no frame was lost, repeated or padded.
  ASSERT_EQ(g_heard.size(), pcm.size() / 4);
  for (size_t i = 0; i < g_heard.size(); ++i) {
    // The samples are little-endian, left before right: bytes 34 12 give 0x1234. The cast restores
    // the sign, so FF FF gives -1.
    const int16_t left = static_cast<int16_t>(pcm[4 * i] | pcm[4 * i + 1] << 8);
    const int16_t right = static_cast<int16_t>(pcm[4 * i + 2] | pcm[4 * i + 3] << 8);
    ASSERT_EQ(g_heard[i], (std::array<int16_t, 2>{left, right})) << "frame " << i;
  }
  m().chip->cdSource = nullptr;
}

TEST_F(CdDrive, TheChipTakesOneFramePerSampleFromThePlayer) {
  const Disc::Track audio = m().tracks.at(1);
  // as the front end installs it
  m().chip->cdSource = [&player = m().music](int16_t& left, int16_t& right) { return player.Next(left, right); };
  Command(0x1000, 0x0201, 0x0000, 0x0201);
  const uint64_t before = m().chip->sampleCount;
  // A step can pass 600, so the real count is taken afterwards and used in the check.
  while (m().chip->sampleCount - before < 600)
    m().Run();
  const uint64_t frames = m().chip->sampleCount - before;
  // A sector holds 588 stereo frames. The player's position is that of the last frame taken, hence
  // the - 1: after 588 frames it is still in the first sector, and after 600 it is 599 / 588 = 1
  // sector further.
  EXPECT_EQ(m().music.CurrentFAD(), audio.startFad + (frames - 1) / 588);
  m().chip->cdSource = nullptr;
}

TEST_F(CdDrive, AnAudioSectorThatCannotBeReadEndsThePlay) {
  // A reader that fails for each sector stands in for an unreadable disc.
  m().music.SetSectorReader([](unsigned int, unsigned char*) { return false; });
  m().chip->cdSource = Listen(m().music);
  ClearHirq(0xFFFF);
  Command(0x1000, 0x0201, 0x0000, 0x0201);
  testing::internal::CaptureStderr();
  m().RunFrame();
  m().RunFrame();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("CDDA: cannot read audio sector at FAD"), std::string::npos);
  // A failed read ends the play with the same flag and pause status as reaching the end, so a host
  // waiting for the end does not wait for ever.
  EXPECT_NE(Hirq() & kHirqPend, 0);
  EXPECT_EQ(m().cd.status, kCdPause);
  EXPECT_FALSE(m().cd.reading);
  m().chip->cdSource = nullptr;
}

TEST_F(CdDrive, AResetStopsThePlayer) {
  Command(0x1000, 0x0201, 0x0000, 0x0201);
  // Makes sure there is something to stop, so the checks after the reset mean something.
  ASSERT_EQ(m().music.GetState(), music::kPlaying);
  m().Reset(false);
  EXPECT_EQ(m().music.GetState(), music::kStopped);
  EXPECT_FALSE(m().music.SectorPlayback());
}

} // namespace
