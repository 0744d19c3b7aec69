// CD audio through the front end's sector reader, as the CD block plays it:
// a play across tracks of a sheet with a file per track runs through each
// track's two-second pregap (INDEX 00, outside every track) as silence and
// goes on into the next track.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend_sdl.h"
#include "frontend_fixture.h"
#include "machine/music.h"

namespace {

using front_test::PatternDisc;

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kSectorFrames = 588;

// Raw PCM of whole sectors whose every stereo frame differs from silence.
std::vector<uint8_t> Tone(uint32_t sectors, uint8_t seed) {
  std::vector<uint8_t> pcm(size_t{sectors} * kSectorBytes);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<uint8_t>(1 + (seed + i) % 251);
  return pcm;
}

// The stereo frames of raw PCM, left and right as the player hands them out.
std::vector<std::pair<int16_t, int16_t>> Frames(const std::vector<uint8_t>& pcm) {
  std::vector<std::pair<int16_t, int16_t>> frames;
  for (size_t at = 0; at + 4 <= pcm.size(); at += 4)
    frames.emplace_back(static_cast<int16_t>(pcm[at] | pcm[at + 1] << 8),
                        static_cast<int16_t>(pcm[at + 2] | pcm[at + 3] << 8));
  return frames;
}

TEST(FrontendCdAudio, APlayAcrossTracksGoesThroughThePregapAsSilence) {
  const std::vector<uint8_t> second = Tone(3, 7), third = Tone(2, 90);
  PatternDisc disc({second, third});
  port::Port port;
  port.options.disc = disc.paths.cue;
  port.options.backup = disc.folder.File("backup.bin");
  port.options.headless = true;
  testing::internal::CaptureStderr();
  const bool started = port.Init();
  const std::string startErr = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << startErr;
  const auto& tracks = port.files.image.tracks;
  ASSERT_EQ(tracks.size(), 3u);
  ASSERT_EQ(tracks[2].firstFad - tracks[1].lastFad - 1, 150u) << "the third track's pregap lies between";

  // Before the data track, inside it and past the lead-out there is nothing
  // to play; only the gap between tracks is silence.
  std::vector<uint8_t> sector(kSectorBytes, 0xEE);
  EXPECT_FALSE(port.ReadAudioAt(149, sector.data()));
  EXPECT_FALSE(port.ReadAudioAt(tracks[0].lastFad, sector.data()));
  EXPECT_FALSE(port.ReadAudioAt(port.files.image.leadOut, sector.data()));
  ASSERT_TRUE(port.ReadAudioAt(tracks[1].lastFad + 1, sector.data()));
  EXPECT_EQ(sector, std::vector<uint8_t>(kSectorBytes, 0));

  // From the second track's first sector to the third's last.
  testing::internal::CaptureStderr();
  vantor::music::PlaySectors(tracks[1].firstFad, tracks[2].lastFad + 1, 0);
  std::vector<std::pair<int16_t, int16_t>> heard;
  int16_t left = 0, right = 0;
  const size_t most = size_t{3 + 150 + 2 + 1} * kSectorFrames;
  while (heard.size() < most && vantor::music::Next(left, right))
    heard.emplace_back(left, right);
  const std::string playErr = testing::internal::GetCapturedStderr();
  EXPECT_EQ(playErr, "") << "no sector failed to read";
  EXPECT_EQ(vantor::music::GetState(), vantor::music::kPaused) << "the play ran to its end";

  std::vector<std::pair<int16_t, int16_t>> want = Frames(second);
  want.resize(want.size() + 150 * kSectorFrames, {0, 0});
  const std::vector<std::pair<int16_t, int16_t>> thirdFrames = Frames(third);
  want.insert(want.end(), thirdFrames.begin(), thirdFrames.end());
  ASSERT_EQ(heard.size(), want.size());
  EXPECT_TRUE(heard == want);
  vantor::music::Stop();

  testing::internal::CaptureStderr();
  port.Shutdown();
  testing::internal::GetCapturedStderr();
}

} // namespace
