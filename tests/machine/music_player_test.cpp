// The CD-audio player on its own: frame-address ranges with repeats, the
// position it reports, pause and resume, track runs, read failures, and its
// save-state section.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "machine/music.h"
#include "machine/state.h"

namespace music = vantor::music;

namespace {

// The tests drive one player with made-up sectors whose samples spell out their own sector and
// frame number, so each frame that comes back shows exactly where it was taken from. The fixture
// installs a sector reader that logs the addresses asked for and can refuse chosen ones. A test
// starts a range or a track run, pulls frames with Drain, which advances the player, and then
// checks frames, state and position. Track runs get their sectors from the disc's own callbacks
// instead of the fixture's reader.
constexpr uint32_t kFrames = 588;

// Frame f of the sector at fad: left = fad, right = f.
void FillSector(uint32_t fad, unsigned char* out) {
  // Each frame is four bytes, two little-endian 16-bit samples with left first, so 588 frames fill
  // 2352 bytes.
  for (uint32_t f = 0; f < kFrames; ++f) {
    out[4 * f] = static_cast<unsigned char>(fad);
    out[4 * f + 1] = static_cast<unsigned char>(fad >> 8);
    out[4 * f + 2] = static_cast<unsigned char>(f);
    out[4 * f + 3] = static_cast<unsigned char>(f >> 8);
  }
}

struct Frame {
  short left, right;
  bool operator==(const Frame&) const = default;
};

class Player : public ::testing::Test {
protected:
  void SetUp() override {
    player.SetSectorReader([this](unsigned int fad, unsigned char* out) {
      // Logged before the failure check, so a refused address counts as a read too.
      reads.push_back(fad);
      if (failing.count(fad))
        return false;
      FillSector(fad, out);
      return true;
    });
    player.SetDisc({});
    player.Stop();
  }
  void TearDown() override {
    player.Stop();
    // The reader captures this fixture, and reads and failing are destroyed before player, so it
    // is taken out while they still exist.
    player.SetSectorReader(nullptr);
  }

  // Up to `limit` frames, stopping at the first that is not delivered.
  std::vector<Frame> Drain(size_t limit) {
    std::vector<Frame> frames;
    while (frames.size() < limit) {
      // Starts as non-zero so that the silence checked below must have been written by Next and
      // not merely left over.
      Frame f{1, 1};
      if (!player.Next(f.left, f.right)) {
        EXPECT_EQ(f, (Frame{0, 0})) << "a frame not delivered is silence";
        break;
      }
      frames.push_back(f);
    }
    return frames;
  }

  music::Player player;
  std::vector<uint32_t> reads;
  std::set<uint32_t> failing;
};

TEST_F(Player, RangesPlayOnceOrRepeatThenEnd) {
  struct Case {
    const char* name;
    uint32_t start, end;
    // Counts the extra passes: 2 on a one-sector range gives three passes, 1764 frames. 15 means
    // no end.
    int repeats;
    size_t frames; // delivered before the end; 0 = never ends within the limit
    int stateAfter;
  } const cases[] = {
      {"two sectors, no repeat", 1000, 1002, 0, 2 * kFrames, music::kPaused},
      {"one sector, twice more", 500, 501, 2, 3 * kFrames, music::kPaused},
      {"repeat count 15 plays forever", 1000, 1002, 15, 0, music::kPlaying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reads.clear();
    player.PlaySectors(c.start, c.end, c.repeats);
    EXPECT_TRUE(player.SectorPlayback());
    // A finite play is asked for one frame too many, so that it runs into its end and an overlong
    // play shows. The endless one is followed for ten passes, 10 * 2 * 588 = 11760 frames.
    const size_t limit = c.frames != 0 ? c.frames + 1 : 10 * (c.end - c.start) * kFrames;
    const std::vector<Frame> frames = Drain(limit);
    if (c.frames != 0) {
      ASSERT_EQ(frames.size(), c.frames);
    } else {
      ASSERT_EQ(frames.size(), limit);
    }
    EXPECT_EQ(player.GetState(), c.stateAfter);
    // Every frame of every pass, in order.
    const uint32_t length = c.end - c.start;
    for (size_t i = 0; i < frames.size(); ++i) {
      // Wraps into the range: frame 1200 of a two-sector play is in the third sector heard, which
      // is sector 0 again, at frame 24.
      const uint32_t sector = static_cast<uint32_t>(i / kFrames) % length;
      ASSERT_EQ(frames[i], (Frame{static_cast<short>(c.start + sector), static_cast<short>(i % kFrames)})) << i;
    }
    // A repeated sector is read again, and none is read ahead: the endless case stops after 20
    // sectors with exactly 20 reads.
    EXPECT_EQ(reads.size(), (frames.size() + kFrames - 1) / kFrames) << "one read per sector";
  }
}

TEST_F(Player, NothingPlaysWithoutARangeOrAReader) {
  // The end address is exclusive, so equal addresses make an empty range.
  player.PlaySectors(1000, 1000, 0);
  EXPECT_EQ(player.GetState(), music::kStopped);
  EXPECT_TRUE(Drain(1).empty());
  player.SetSectorReader(nullptr);
  player.PlaySectors(1000, 1002, 0);
  EXPECT_EQ(player.GetState(), music::kStopped);
  EXPECT_FALSE(player.SectorPlayback());
  EXPECT_TRUE(Drain(1).empty());
  EXPECT_TRUE(reads.empty());
}

TEST_F(Player, ThePositionHeardFollowsTheFrames) {
  player.PlaySectors(1000, 1010, 0);
  EXPECT_EQ(player.CurrentFAD(), 1000u) << "before the first frame";
  EXPECT_EQ(Drain(1).size(), 1u);
  EXPECT_EQ(player.CurrentFAD(), 1000u) << "after the first frame";
  // Brings the total to 587 frames, one short of the sector; the next two cross into sector 1001.
  Drain(kFrames - 2);
  EXPECT_EQ(player.CurrentFAD(), 1000u) << "before the last frame of the first sector";
  Drain(2);
  EXPECT_EQ(player.CurrentFAD(), 1001u) << "after the 589th frame";
  player.PlaySectors(1000, 1001, 1);
  Drain(kFrames + 1);
  EXPECT_EQ(player.CurrentFAD(), 1000u) << "a repeat goes back to the range's start";
}

TEST_F(Player, PauseHoldsTheFrameAndResumeContinuesThere) {
  player.PlaySectors(1000, 1002, 0);
  Drain(100);
  player.Pause();
  EXPECT_EQ(player.GetState(), music::kPaused);
  EXPECT_TRUE(Drain(5).empty()) << "paused is silent";
  player.Resume();
  EXPECT_EQ(player.GetState(), music::kPlaying);
  const std::vector<Frame> frames = Drain(1);
  ASSERT_EQ(frames.size(), 1u);
  // Frames 0 to 99 were taken before the pause, so 100 comes next: the request made while paused
  // used up no frame.
  EXPECT_EQ(frames[0], (Frame{1000, 100}));

  player.Stop();
  player.Resume();
  EXPECT_EQ(player.GetState(), music::kStopped) << "a stopped player does not resume";
}

TEST_F(Player, AFailedReadStopsThePlayWithAMessage) {
  failing = {1001};
  player.PlaySectors(1000, 1003, 0);
  // Capturing starts before Drain because the failing read, and so its message, happens while
  // frames are pulled.
  testing::internal::CaptureStderr();
  const std::vector<Frame> frames = Drain(10 * kFrames);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(frames.size(), kFrames);
  // Stopped, unlike a range that reaches its end, which leaves the player paused.
  EXPECT_EQ(player.GetState(), music::kStopped);
  EXPECT_NE(errors.find("CDDA: cannot read audio sector at FAD 1001\n"), std::string::npos) << errors;
}

TEST_F(Player, TrackRunsMoveThroughTheTracksAndRepeat) {
  // Track 2 has one sector, track 3 two, track 4 none; frames tell the track
  // and sector apart: left = 100 * track + sector.
  const auto sectors = [](int track) { return track == 2 ? 1 : track == 3 ? 2 : 0; };
  // Sectors are numbered from 0 within their track, so track 3 is heard as 300 and 301.
  player.SetDisc({sectors, [](int track, unsigned int sector, unsigned char* out) {
                    FillSector(static_cast<uint32_t>(100 * track) + sector, out);
                    return true;
                  }});
  struct Case {
    const char* name;
    int first, last, repeats;
    std::vector<short> sectorsHeard; // left value of each sector
    // A run that completes its last track ends paused; one that meets a track without sectors ends
    // stopped.
    int stateAfter;
  } const cases[] = {
      {"tracks 2 and 3", 2, 3, 0, {200, 300, 301}, music::kPaused},
      {"track 3 twice", 3, 3, 1, {300, 301, 300, 301}, music::kPaused},
      {"a last track below the first plays the first alone", 3, 1, 0, {300, 301}, music::kPaused},
      {"into a track without sectors", 3, 4, 0, {300, 301}, music::kStopped},
      {"a first track without sectors", 4, 4, 0, {}, music::kStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.Play(c.first, c.last, c.repeats);
    const std::vector<Frame> frames = Drain(10 * kFrames);
    // Must hold before the loop below indexes into frames.
    ASSERT_EQ(frames.size(), c.sectorsHeard.size() * kFrames);
    for (size_t s = 0; s < c.sectorsHeard.size(); ++s)
      EXPECT_EQ(frames[s * kFrames + 7], (Frame{c.sectorsHeard[s], 7}));
    EXPECT_EQ(player.GetState(), c.stateAfter);
    EXPECT_FALSE(player.SectorPlayback());
  }
  EXPECT_TRUE(player.IsAudioTrack(2));
  EXPECT_FALSE(player.IsAudioTrack(4));
}

TEST_F(Player, AStateSavedAndLoadedPlaysOnLikeOneNeverSaved) {
  player.PlaySectors(1000, 1004, 1);
  // Stops inside the second sector, with 30 of its frames taken, so the save has to carry a partly
  // played sector and a pending repeat.
  Drain(kFrames + 30);
  std::vector<unsigned char> state;
  vantor::Archive save{&state, 0, true};
  player.Serialize(save);
  EXPECT_EQ(state.size(), 4u + 8 * 4 + 2352 + 1 + 3 * 4);

  // The uninterrupted rest is 8 * 588 - 618 = 4086 frames, below the limit, so both runs are
  // compared up to their end.
  const std::vector<Frame> never = Drain(10 * kFrames);
  const unsigned int endState = static_cast<unsigned int>(player.GetState());

  // Moves the player off its old position, so that what follows can only come from the loaded
  // section.
  player.Stop();
  vantor::Archive load{&state, 0, false};
  player.Serialize(load);
  ASSERT_TRUE(load.ok);
  EXPECT_EQ(player.CurrentFAD(), 1001u);
  EXPECT_EQ(Drain(10 * kFrames), never);
  EXPECT_EQ(static_cast<unsigned int>(player.GetState()), endState);
}

TEST_F(Player, AShortOrForeignSectionFailsToLoad) {
  std::vector<unsigned char> state;
  vantor::Archive save{&state, 0, true};
  player.Serialize(save);
  std::vector<unsigned char> cut(state.begin(), state.end() - 5);
  vantor::Archive shortLoad{&cut, 0, false};
  player.Serialize(shortLoad);
  EXPECT_FALSE(shortLoad.ok);
  std::vector<unsigned char> foreign = state;
  // One flipped bit leaves the length right, so the load has to fail on the content of the first
  // byte.
  foreign[0] ^= 1;
  vantor::Archive foreignLoad{&foreign, 0, false};
  player.Serialize(foreignLoad);
  EXPECT_FALSE(foreignLoad.ok);
}

} // namespace
