// Screenshots: the picture written as PNG and read back pixel for pixel,
// nothing before the first picture, and the game program's shots every N
// frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/movie.h"
#include "frontend_running.h"
#include "support/png_chunks.h"

namespace {

using front_test::Running;
using testing_support::PngPicture;
using testing_support::ReadPngPicture;

std::vector<uint32_t> WithoutAlpha(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels)
    p &= 0x00FFFFFF;
  return pixels;
}

TEST(FrontendShot, TheShotIsThePictureAsPng) {
  Running run;
  run.port.RunFrame();
  run.Show(320, 224); // a pattern, so that rows and channels can't be mixed up
  const std::string path = run.disc.folder.File("shot.png");
  run.port.SaveShot(path);
  PngPicture shot;
  ASSERT_TRUE(ReadPngPicture(path, shot));
  EXPECT_EQ(shot.width, run.port.pictureWidth);
  EXPECT_EQ(shot.height, run.port.pictureHeight);
  EXPECT_EQ(shot.pixels, WithoutAlpha(run.port.picture));
}

TEST(FrontendShot, RawRowsTakeRedGreenBlueFromTheLowBytes) {
  test_disc::TempFolder folder;
  // In memory order the pixels hold 33 22 11 00 and 66 55 44 00.
  const uint32_t pixels[2] = {0x00112233, 0x00445566};
  port::WritePng(folder.File("two.png").c_str(), pixels, 2, 1);
  const std::vector<testing_support::PngChunk> chunks =
      testing_support::PngChunks(testing_support::ReadAllBytes(folder.File("two.png")));
  ASSERT_EQ(chunks.size(), 3u);
  std::vector<uint8_t> raw(7);
  uLongf size = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &size, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
  EXPECT_EQ(raw, (std::vector<uint8_t>{0x00, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44}));
}

TEST(FrontendShot, NoPictureOrNoFolderWritesNothing) {
  Running run;
  const std::string early = run.disc.folder.File("early.png");
  run.port.SaveShot(early); // no frame has run: no picture yet
  EXPECT_FALSE(std::filesystem::exists(early));
  run.Show(4, 4);
  run.port.SaveShot(run.disc.folder.File("no/such/folder/shot.png"));
  EXPECT_FALSE(std::filesystem::exists(run.disc.folder.File("no")));
}

TEST(FrontendShot, TheFrameStepWritesAShotEveryNFrames) {
  Running run;
  const std::string prefix = run.disc.folder.File("frame_");
  run.port.options.shotInterval = 2;
  run.port.options.shotPrefix = prefix;
  run.Show(8, 6);
  for (int i = 0; i < 5; ++i)
    run.port.RunFrame();
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    char name[64];
    std::snprintf(name, sizeof name, "%06d.png", frame);
    PngPicture shot;
    EXPECT_EQ(ReadPngPicture(prefix + name, shot), frame % 2 == 0);
    if (frame % 2 == 0) {
      EXPECT_EQ(shot.width, run.port.pictureWidth);
      EXPECT_EQ(shot.height, run.port.pictureHeight);
    }
  }
}

} // namespace
