/*
 * Writes small disc images into temporary folders, opens them with DiscImage and compares the
 * resulting track table and sector bytes with hand-worked values. The layout tests check
 * addresses, sector sizes and file offsets; the read tests depend on the tag and index pattern
 * that WriteTrackFile puts in each sector, so a wrong seek shows up as a wrong byte. Addresses are
 * FADs, with the first sector of an image at 150 and 75 sectors to the second. Track files and
 * sheet must be complete on disk before Open is called, because sector counts come from the file
 * sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/disc_image.h"
#include "tools/temp_folder.h"

namespace {

using port::DiscImage;

// A track file of `sectors` sectors; every sector starts with its file's tag
// and its index in the file, so a read shows which sector it reached.
void WriteTrackFile(const std::string& path, uint8_t tag, uint32_t sectors, uint32_t sectorSize) {
  std::vector<uint8_t> bytes(size_t(sectors) * sectorSize, 0);
  for (uint32_t i = 0; i < sectors; ++i) {
    uint8_t* sector = bytes.data() + size_t(i) * sectorSize;
    // Both sector sizes in use, 2352 and 2048, divide by 4, so the pattern fills a sector to its
    // end. Header and user areas start on multiples of 4 too, which keeps the tag in the first
    // byte of whatever a read returns.
    for (uint32_t at = 0; at + 4 <= sectorSize; at += 4) {
      sector[at] = tag;
      sector[at + 1] = static_cast<uint8_t>(i >> 8);
      sector[at + 2] = static_cast<uint8_t>(i);
      // The word index is cut to 8 bits and so repeats every 1024 bytes: byte 16 starts word 4,
      // while byte 2348 starts word 587, stored as 587 - 512 = 75.
      sector[at + 3] = static_cast<uint8_t>(at >> 2);
    }
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a test opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Binary mode keeps the line ends as given, which the sheet with Windows line ends needs.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct TrackFile {
  std::string name;
  uint32_t sectors;
  uint32_t sectorSize;
};

struct ExpectedTrack {
  int32_t number;
  int32_t audio;
  // Both ends are inclusive, so an empty track has lastFad one below firstFad.
  uint32_t firstFad, lastFad;
  uint32_t sectorSize, userOffset;
  // Position of the track's file in image.files, counted from 0 in sheet order.
  int32_t file;
  // Byte position of the track's INDEX 01 inside its own file, not within the whole disc.
  uint64_t fileOffset;
};

struct SheetCase {
  const char* label;
  const char* sheetName;
  std::string sheet;
  std::vector<TrackFile> files;
  std::vector<ExpectedTrack> tracks;
  uint32_t leadOut;
};

TEST(DiscImageCue, TracksFromTheSheet) {
  // Addresses follow from INDEX 01. In the first case 00:02:00 is 150 sectors, so track 2 starts
  // at 150 + 150 = 300 and track 1 runs to 299, whatever INDEX 00 says. In the second, b.bin
  // begins at 250 and its track at 250 + 150 = 400, leaving 250 to 399 in neither track; the
  // PREGAP line of c.bin adds nothing, so track 3 starts at 500. 02:01:05 is 2 * 4500 + 75 + 5 =
  // 9080. 99:59:74 is cut to the 10 sectors of its file, giving 160 to 159.
  const SheetCase cases[] = {
      {"one file holding a data and an audio track", "game.cue",
       "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 00:01:74\n    INDEX 01 00:02:00\n",
       {{"game.bin", 400, 2352}},
       {{1, 0, 150, 299, 2352, 16, 0, 0}, {2, 1, 300, 549, 2352, 16, 0, 150 * 2352}},
       550},
      {"a file per track: each starts where the previous ended, the pregap stays in the file", "game.cue",
       "FILE \"a.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "FILE \"b.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
       "FILE \"c.bin\" BINARY\n  TRACK 03 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n",
       {{"a.bin", 100, 2352}, {"b.bin", 250, 2352}, {"c.bin", 30, 2352}},
       {{1, 0, 150, 249, 2352, 16, 0, 0}, {2, 1, 400, 499, 2352, 16, 1, 150 * 2352},
        {3, 1, 500, 529, 2352, 16, 2, 0}},
       530},
      {"quoted name with blanks, Windows line ends, upper-case extension", "GAME.CUE",
       "REM made elsewhere\r\nFILE \"my game (Track 1).bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n"
       "    INDEX 01 00:00:00\r\n",
       {{"my game (Track 1).bin", 20, 2352}},
       {{1, 0, 150, 169, 2352, 16, 0, 0}},
       170},
      {"unquoted name: only its first word", "game.cue",
       "FILE my game.bin BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
       {{"my", 5, 2352}},
       {{1, 0, 150, 154, 2352, 16, 0, 0}},
       155},
      {"mode 2 raw and 2048-byte sectors; sector count by the file's track", "game.cue",
       "FILE \"m2.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
       "FILE \"m1.iso\" BINARY\n  TRACK 02 MODE1/2048\n    INDEX 01 00:00:00\n",
       {{"m2.bin", 10, 2352}, {"m1.iso", 12, 2048}},
       {{1, 0, 150, 159, 2352, 24, 0, 0}, {2, 0, 160, 171, 2048, 0, 1, 0}},
       172},
      {"index positions in minutes, seconds and frames", "game.cue",
       "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 02:01:05\n",
       {{"game.bin", 9200, 2352}},
       {{1, 0, 150, 150 + 9080 - 1, 2352, 16, 0, 0}, {2, 1, 150 + 9080, 150 + 9200 - 1, 2352, 16, 0, 9080ull * 2352}},
       150 + 9200},
      {"an index past the end of its file leaves the track empty", "game.cue",
       "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 99:59:74\n",
       {{"game.bin", 10, 2352}},
       {{1, 0, 150, 159, 2352, 16, 0, 0}, {2, 1, 160, 159, 2352, 16, 0, 10 * 2352}},
       160},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Constructed anew for each case, since the cases reuse names such as game.bin and game.cue.
    test_disc::TempFolder temp;
    uint8_t tag = 1;
    for (const TrackFile& file : c.files)
      WriteTrackFile(temp.File(file.name), tag++, file.sectors, file.sectorSize);
    WriteText(temp.File(c.sheetName), c.sheet);
    DiscImage image;
    ASSERT_TRUE(image.Open(temp.File(c.sheetName))) << image.error;
    // Must stop the test on a mismatch, because the loop below indexes image.tracks by the
    // expected count.
    ASSERT_EQ(image.tracks.size(), c.tracks.size());
    for (size_t i = 0; i < c.tracks.size(); ++i) {
      const DiscImage::Track& got = image.tracks[i];
      const ExpectedTrack& want = c.tracks[i];
      SCOPED_TRACE("track " + std::to_string(i));
      EXPECT_EQ(got.number, want.number);
      EXPECT_EQ(got.audio, want.audio);
      EXPECT_EQ(got.firstFad, want.firstFad);
      EXPECT_EQ(got.lastFad, want.lastFad);
      EXPECT_EQ(got.sectorSize, want.sectorSize);
      EXPECT_EQ(got.userOffset, want.userOffset);
      EXPECT_EQ(got.file, want.file);
      EXPECT_EQ(got.fileOffset, want.fileOffset);
    }
    // The lead-out is the first address after the last track; for the empty last track that is its
    // own firstFad, 160.
    EXPECT_EQ(image.leadOut, c.leadOut);
    EXPECT_EQ(image.files.size(), c.files.size());
  }
}

TEST(DiscImageCue, AbsoluteFileNameStaysAbsolute) {
  // Sheet and data lie in separate folders, so joining the absolute name to the sheet's folder
  // would not find the file.
  test_disc::TempFolder data, sheets;
  WriteTrackFile(data.File("game.bin"), 7, 3, 2352);
  WriteText(sheets.File("game.cue"),
            "FILE \"" + data.File("game.bin") + "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  DiscImage image;
  ASSERT_TRUE(image.Open(sheets.File("game.cue"))) << image.error;
  uint8_t user[2048];
  // FAD 152 is sector 152 - 150 = 2, the last of the three; its low index byte arrives in user[2].
  ASSERT_TRUE(image.ReadUserData(152, user));
  EXPECT_EQ(user[0], 7);
  EXPECT_EQ(user[2], 2);
}

struct SingleCase {
  const char* label;
  const char* name;
  uint32_t bytes;
  bool opens;
  // Left at 0 for images that must not open, where the loop goes on before comparing them.
  uint32_t sectorSize, userOffset, lastFad;
};

TEST(DiscImageSingle, IsoAndRawImages) {
  // Without a sheet the extension decides the layout. An incomplete sector at the end is dropped:
  // 4 * 2352 + 100 bytes still give 4 sectors, 150 to 153. The refused sizes are one byte short of
  // a sector.
  const SingleCase cases[] = {
      {"ISO of 10 sectors", "game.iso", 10 * 2048, true, 2048, 0, 159},
      {"upper-case ISO extension", "GAME.ISO", 10 * 2048, true, 2048, 0, 159},
      {"bin is raw", "game.bin", 4 * 2352, true, 2352, 16, 153},
      {"img is raw", "game.img", 4 * 2352 + 100, true, 2352, 16, 153},
      {"ISO shorter than a sector", "game.iso", 2047, false, 0, 0, 0},
      {"raw shorter than a sector", "game.img", 2351, false, 0, 0, 0},
  };
  for (const SingleCase& c : cases) {
    SCOPED_TRACE(c.label);
    test_disc::TempFolder temp;
    std::ofstream(temp.File(c.name), std::ios::binary) << std::string(c.bytes, '\x5A');
    DiscImage image;
    ASSERT_EQ(image.Open(temp.File(c.name)), c.opens) << image.error;
    if (!c.opens) {
      EXPECT_NE(image.error.find("smaller than one sector"), std::string::npos) << image.error;
      // A failed Open must leave no half-built track behind.
      EXPECT_TRUE(image.tracks.empty());
      continue;
    }
    ASSERT_EQ(image.tracks.size(), 1u);
    const DiscImage::Track& track = image.tracks[0];
    EXPECT_EQ(track.number, 1);
    EXPECT_EQ(track.audio, 0);
    EXPECT_EQ(track.firstFad, 150u);
    EXPECT_EQ(track.lastFad, c.lastFad);
    EXPECT_EQ(track.sectorSize, c.sectorSize);
    EXPECT_EQ(track.userOffset, c.userOffset);
    EXPECT_EQ(image.leadOut, c.lastFad + 1);
  }
}

// Each kind of track gives its user bytes from the right place of the right
// sector, and refuses addresses outside its tracks.
TEST(DiscImageRead, UserDataAndRawSectors) {
  test_disc::TempFolder temp;
  // Four sectors per file put the tracks at 150 to 153, 154 to 157, 158 to 161 and 162 to 165, so
  // the lead-out is 166. The reads below take the first and last sector of each data track and the
  // addresses just outside.
  WriteTrackFile(temp.File("m1.bin"), 1, 4, 2352);
  WriteTrackFile(temp.File("m2.bin"), 2, 4, 2352);
  WriteTrackFile(temp.File("iso.bin"), 3, 4, 2048);
  WriteTrackFile(temp.File("cdda.bin"), 4, 4, 2352);
  WriteText(temp.File("game.cue"),
            "FILE \"m1.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"
            "FILE \"m2.bin\" BINARY\n TRACK 02 MODE2/2352\n  INDEX 01 00:00:00\n"
            "FILE \"iso.bin\" BINARY\n TRACK 03 MODE1/2048\n  INDEX 01 00:00:00\n"
            "FILE \"cdda.bin\" BINARY\n TRACK 04 AUDIO\n  INDEX 01 00:00:00\n");
  DiscImage image;
  ASSERT_TRUE(image.Open(temp.File("game.cue"))) << image.error;
  // The raw reads below index tracks 2 and 3 directly.
  ASSERT_EQ(image.tracks.size(), 4u);

  struct {
    uint32_t fad;
    bool ok;
    uint8_t tag, sector;
    uint32_t offset; // where the user bytes start in the sector
  } reads[] = {
      {150, true, 1, 0, 16}, {153, true, 1, 3, 16}, {154, true, 2, 0, 24}, {157, true, 2, 3, 24},
      {158, true, 3, 0, 0},  {161, true, 3, 3, 0},  {162, false, 0, 0, 0}, // audio track
      {149, false, 0, 0, 0}, {166, false, 0, 0, 0},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE("fad " + std::to_string(r.fad));
    std::vector<uint8_t> user(2048);
    ASSERT_EQ(image.ReadUserData(r.fad, user.data()), r.ok);
    if (!r.ok)
      continue;
    // The pattern repeats every 4 bytes: tag, index high, index low, word.
    EXPECT_EQ(user[0], r.tag);
    EXPECT_EQ(user[2], r.sector);
    // The word number tells where in the sector the read began: offset 16 gives 4, offset 24 gives
    // 6, offset 0 gives 0.
    EXPECT_EQ(user[3], static_cast<uint8_t>(r.offset / 4));
  }

  // Filled with a value other than zero so that bytes the read leaves untouched stand out.
  std::vector<uint8_t> raw(2352, 0xEE);
  // ReadRaw counts sectors from the start of the given track, unlike ReadUserData, which takes a
  // FAD.
  ASSERT_TRUE(image.ReadRaw(image.tracks[3], 2, raw.data()));
  EXPECT_EQ(raw[0], 4);
  EXPECT_EQ(raw[2], 2);
  EXPECT_EQ(raw[2351], static_cast<uint8_t>(2348 / 4));
  EXPECT_FALSE(image.ReadRaw(image.tracks[3], 4, raw.data()));
  // Added to firstFad 162 in 32 bits this would wrap to 161, an address that exists, so the range
  // check has to come before any such sum.
  EXPECT_FALSE(image.ReadRaw(image.tracks[3], 0xFFFFFFFFu, raw.data()));

  // A 2048-byte track's raw sector: the user bytes at 16, zeros around them.
  std::fill(raw.begin(), raw.end(), 0xEE);
  ASSERT_TRUE(image.ReadRaw(image.tracks[2], 1, raw.data()));
  EXPECT_EQ(std::count(raw.begin(), raw.begin() + 16, 0), 16);
  EXPECT_EQ(raw[16], 3);
  EXPECT_EQ(raw[18], 1);
  // 2352 - 16 - 2048 = 288 bytes follow the user data; any left at 0xEE would lower the count.
  EXPECT_EQ(std::count(raw.begin() + 16 + 2048, raw.end(), 0), 2352 - 2048 - 16);

  // The caller passes the track in, so its file index cannot be taken as valid: 9 is past the four
  // open files and must be refused, not used as an index.
  DiscImage::Track detached = image.tracks[0];
  detached.file = 9;
  EXPECT_FALSE(image.ReadRaw(detached, 0, raw.data()));
}

} // namespace
