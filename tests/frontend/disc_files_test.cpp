/*
 * Checks how DiscFiles opens ISO images, CUE sheets and raw images and finds files by bare name,
 * using discs that each test writes into its own temporary folder. The damage tests load a good
 * ISO into memory, find records in it with RootLba and FindRecord, overwrite a few bytes, save the
 * result and open that copy. Damage to the system area, volume descriptor or root must make Open
 * fail with a message in error. Damage in a subdirectory must leave the disc open and be told on
 * standard error, which OpenQuietly captures. Directories too large to get from the disc maker are
 * laid out by hand with CraftedIso.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/disc_files.h"
#include "support/guest.h"
#include "tools/temp_folder.h"
#include "tools/test_disc.h"

namespace {

using port::DiscFiles;
namespace fs = std::filesystem;

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector, not an error,
// so a wrong path shows up only in the checks that follow.
std::vector<uint8_t> Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with the given bytes. The stream is a temporary, so it is flushed and closed
// at the end of the statement and the caller can open the file at once. Write errors are not
// reported.
void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Makes test data that differs from sector to sector. The step of 13 repeats every 256 bytes, so
// on its own it would make each 2048-byte sector the same; i >> 11 adds one per sector. With seed
// 1, byte 0 is 1 and byte 2048 is 1 + 26624 + 1, which is 2 in eight bits. Sectors read in the
// wrong order therefore show up.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 11));
  return bytes;
}

// Reads the little-endian half of a both-endian field. Each byte is widened before its shift,
// because a plain int would overflow when a byte of 0x80 or more moves up by 24.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Both-endian fields of an ISO 9660 directory record.
void PutBoth32(uint8_t* p, uint32_t value) {
  // Bytes 0-3 take the value low byte first and bytes 4-7 take it high byte first, so 0x12345678
  // becomes 78 56 34 12 12 34 56 78. Both halves are patched together, so the field stays
  // consistent whichever half a reader uses.
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>(value >> (8 * i));
    p[7 - i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// Where a record sits in an ISO image, found by its name (version cut off).
struct Record {
  size_t at = 0; // byte offset in the image
  // First 2048-byte sector of the file or folder, counted from the start of the image.
  uint32_t extent = 0;
  uint32_t size = 0;
};

// The volume descriptor is sector 16 and its root directory record starts at byte 156; the extent
// field lies 2 bytes into a record, hence 158.
uint32_t RootLba(const std::vector<uint8_t>& iso) { return Le32(iso.data() + 16 * 2048 + 158); }

// Searches only the first sector of the directory, so a record in a later sector is not found. A
// length byte of 0 ends the records of a sector.
Record FindRecord(const std::vector<uint8_t>& iso, uint32_t directoryLba, const std::string& name) {
  size_t at = size_t(directoryLba) * 2048;
  const size_t end = at + 2048;
  while (at < end && iso[at] != 0) {
    // Byte 32 of a record is the length of the name and the name starts at byte 33.
    std::string recordName(reinterpret_cast<const char*>(&iso[at + 33]), iso[at + 32]);
    // "A.DAT;1" is compared as "A.DAT". A folder name has no ';', so find gives npos and substr
    // keeps the whole name.
    if (recordName.substr(0, recordName.find(';')) == name)
      return {at, Le32(&iso[at + 2]), Le32(&iso[at + 10])};
    at += iso[at];
  }
  // The failure is recorded but the test runs on, since a function that returns a value cannot use
  // the fatal ASSERT macros. The caller then gets offset 0 and would patch the start of the image.
  ADD_FAILURE() << "no record " << name;
  return {};
}

// GoogleTest builds a new fixture for each test, so each one has its own folder and images of one
// test cannot meet those of another.
class DiscFilesTest : public ::testing::Test {
protected:
  // Writes the disc in its different forms into the temporary folder. A failure is only noted
  // here, again because a value is returned. A test that makes a second disc passes another stem,
  // so that the first disc's files are not overwritten.
  test_disc::DiscPaths Make(const test_disc::DiscContents& contents, const std::string& stem = "disc") {
    test_disc::DiscPaths paths;
    std::string error;
    EXPECT_TRUE(test_disc::MakeTestDisc(contents, temp.path, stem, paths, error)) << error;
    return paths;
  }
  test_disc::TempFolder temp;
};

// The sizes cover the edges of sector reading: 5000 bytes end inside a third sector, 2048 fill
// exactly one, and one file is empty. The two DATA files lie one and two folders deep.
test_disc::DiscContents GameLikeContents() {
  test_disc::DiscContents contents;
  const testing_support::GuestProgram skeleton = testing_support::LoadGuest("skeleton");
  contents.program = skeleton.bytes;
  contents.loadAddress = skeleton.loadAddress;
  contents.files = {
      {"A.DAT", Pattern(5000, 1)},
      {"EMPTY.DAT", {}},
      {"SECTOR.BIN", Pattern(2048, 2)},
      {"DATA/LEVEL1.DAT", Pattern(9000, 3)},
      {"DATA/MAPS/MAP01.DAT", Pattern(100, 4)},
  };
  return contents;
}

// The same disc written three ways reads back the same through each.
TEST_F(DiscFilesTest, IsoCueAndRawAgree) {
  const test_disc::DiscContents contents = GameLikeContents();
  const test_disc::DiscPaths paths = Make(contents);
  const std::string kinds[] = {paths.iso, paths.cue, paths.raw};
  DiscFiles discs[3];
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(discs[i].Open(kinds[i])) << discs[i].error;

  const DiscFiles& iso = discs[0];
  ASSERT_EQ(iso.image.tracks.size(), 1u);
  // lastFad is the last sector of the track itself, not the one after it, so the count needs the +
  // 1.
  const uint32_t sectors = iso.image.tracks[0].lastFad - iso.image.tracks[0].firstFad + 1;
  EXPECT_EQ(sectors, Load(paths.iso).size() / 2048);
  EXPECT_EQ(iso.systemArea, test_disc::BootArea(contents.loadAddress, contents.title));

  std::vector<uint8_t> program;
  ASSERT_TRUE(iso.ReadFirstFile(program));
  EXPECT_EQ(program, contents.program);
  // The names in files carry no version, so the program is found as 0START.BIN.
  EXPECT_EQ(iso.firstFile, iso.files.at("0START.BIN"));
  for (const test_disc::DiscFile& file : contents.files) {
    // Files are looked up without their folder: DATA/MAPS/MAP01.DAT is read as MAP01.DAT.
    std::string name = fs::path(file.path).filename().string();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(iso.Read(name, bytes)) << name;
    EXPECT_EQ(bytes, file.bytes) << name;
  }
  // The extra entry is the program; the folders DATA and MAPS must not be counted.
  EXPECT_EQ(iso.files.size(), contents.files.size() + 1);

  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(kinds[i]);
    const DiscFiles& other = discs[i];
    ASSERT_EQ(other.image.tracks.size(), 1u);
    // Frame addresses count from the start of the two-second lead-in gap, at 75 frames a second,
    // so logical sector 0 is frame 150.
    EXPECT_EQ(other.image.tracks[0].firstFad, 150u);
    EXPECT_EQ(other.image.tracks[0].lastFad, iso.image.tracks[0].lastFad);
    EXPECT_EQ(other.image.leadOut, iso.image.leadOut);
    EXPECT_EQ(other.systemArea, iso.systemArea);
    EXPECT_EQ(other.files, iso.files);
    EXPECT_EQ(other.firstFile, iso.firstFile);
    std::vector<uint8_t> otherProgram;
    ASSERT_TRUE(other.ReadFirstFile(otherProgram));
    EXPECT_EQ(otherProgram, contents.program);
    uint8_t a[2048], b[2048];
    for (uint32_t lba = 0; lba < sectors; ++lba) {
      ASSERT_TRUE(iso.ReadSector(lba, a));
      ASSERT_TRUE(other.ReadSector(lba, b));
      ASSERT_EQ(std::memcmp(a, b, 2048), 0) << "sector " << lba;
    }
    // The sector count is also the first number past the end, which must be refused.
    EXPECT_FALSE(other.ReadSector(sectors, b));
  }
}

TEST_F(DiscFilesTest, AudioTracksFollowTheDataTrack) {
  test_disc::DiscContents contents;
  contents.program = Pattern(3000, 9);
  // 10000 / 2352 is 4.25, so the fifth sector holds 592 bytes of data and the rest is padding.
  std::vector<uint8_t> first = Pattern(10000, 5);      // 5 sectors, the last one padded
  std::vector<uint8_t> second = Pattern(3 * 2352, 6);  // exactly 3 sectors
  contents.audioTracks = {first, second};
  const test_disc::DiscPaths paths = Make(contents);
  ASSERT_EQ(paths.trackFiles.size(), 3u);

  DiscFiles disc;
  ASSERT_TRUE(disc.Open(paths.cue)) << disc.error;
  const auto& tracks = disc.image.tracks;
  ASSERT_EQ(tracks.size(), 3u);
  const uint32_t dataSectors = static_cast<uint32_t>(Load(paths.iso).size() / 2048);
  // Each audio file opens with its two-second pregap before INDEX 01, which
  // belongs to no track.
  const uint32_t track2 = 150 + dataSectors + 150;
  // If the data track had 200 sectors, track 2 would start at 150 + 200 + 150 = 500, track 3 at
  // 500 + 5 + 150 = 655, and the lead-out would be at 658.
  const uint32_t track3 = track2 + 5 + 150;
  struct {
    int32_t number, audio;
    uint32_t first, last;
    // Where the track's first sector lies in its own file. For the audio tracks that is behind the
    // 150 pregap sectors, 352800 bytes in.
    uint64_t fileOffset;
  } want[] = {{1, 0, 150, 150 + dataSectors - 1, 0},
              {2, 1, track2, track2 + 4, 150 * 2352},
              {3, 1, track3, track3 + 2, 150 * 2352}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("track " + std::to_string(i + 1));
    EXPECT_EQ(tracks[i].number, want[i].number);
    EXPECT_EQ(tracks[i].audio, want[i].audio);
    EXPECT_EQ(tracks[i].firstFad, want[i].first);
    EXPECT_EQ(tracks[i].lastFad, want[i].last);
    EXPECT_EQ(tracks[i].fileOffset, want[i].fileOffset);
    // Each track has a file of its own, so the file index runs along with the track.
    EXPECT_EQ(tracks[i].file, static_cast<int32_t>(i));
  }
  EXPECT_EQ(disc.image.leadOut, track3 + 3);

  // A data track and a track number the disc does not have both count as zero audio sectors.
  EXPECT_EQ(disc.AudioSectors(1), 0u);
  EXPECT_EQ(disc.AudioSectors(2), 5u);
  EXPECT_EQ(disc.AudioSectors(3), 3u);
  EXPECT_EQ(disc.AudioSectors(4), 0u);

  for (const auto& [number, pcm] : {std::pair{2, first}, std::pair{3, second}}) {
    SCOPED_TRACE("audio track " + std::to_string(number));
    std::vector<uint8_t> read;
    std::vector<uint8_t> sector(2352);
    for (uint32_t i = 0; i < disc.AudioSectors(number); ++i) {
      ASSERT_TRUE(disc.ReadAudioSector(number, i, sector.data()));
      read.insert(read.end(), sector.begin(), sector.end());
    }
    std::vector<uint8_t> padded = pcm;
    // Reading gives whole sectors, so the 10000 bytes of the first track are compared as 11760
    // with zeros at the end. If too few sectors were read, this would shorten the expected data as
    // well; the sector counts checked above rule that out.
    padded.resize(read.size(), 0);
    EXPECT_EQ(read, padded);
    EXPECT_FALSE(disc.ReadAudioSector(number, disc.AudioSectors(number), sector.data()));
  }
  uint8_t sector[2352];
  EXPECT_FALSE(disc.ReadAudioSector(1, 0, sector));
  EXPECT_FALSE(disc.image.ReadUserData(track2 - 1, sector)); // pregap
  EXPECT_FALSE(disc.image.ReadUserData(track2, sector));     // audio
  std::vector<uint8_t> program;
  ASSERT_TRUE(disc.ReadFirstFile(program));
  EXPECT_EQ(program, contents.program);
}

// A broken image is refused with a message saying what is wrong.
TEST_F(DiscFilesTest, BrokenImagesAreClearErrors) {
  test_disc::DiscContents contents;
  contents.program = Pattern(3000, 7);
  contents.files = {{"SUB/INNER/X.DAT", Pattern(100, 8)}};
  // Fills the root beyond one sector: a record needs 33 bytes plus its 12-character name, so 60 of
  // them take at least 2700 bytes. The case of a record running past its sector needs one that
  // lies close to the sector's end.
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "T%07d.DAT", i);
    contents.files.push_back({name, Pattern(10, static_cast<uint8_t>(i))});
  }
  const test_disc::DiscPaths paths = Make(contents);
  const std::vector<uint8_t> iso = Load(paths.iso);
  const uint32_t root = RootLba(iso);
  const std::string folder = temp.path;

  // Each setup returns the path to open.
  auto patchedIso = [&](const std::string& name, const std::function<void(std::vector<uint8_t>&)>& patch) {
    // Patches a copy, so the damage of one case does not carry over into the next.
    std::vector<uint8_t> bytes = iso;
    patch(bytes);
    Save(temp.File(name), bytes);
    return temp.File(name);
  };
  // Track files named in a sheet are looked for in the sheet's own folder, as the expected
  // messages for gone.bin and folder.bin show.
  auto sheet = [&](const std::string& name, const std::string& text) {
    std::ofstream(temp.File(name)) << text;
    return temp.File(name);
  };
  // Given the full size, this just copies the file under a new name. The case iso.bin uses that:
  // the same bytes are read as raw sectors once the name no longer ends in .iso.
  auto truncated = [&](const std::string& from, const std::string& name, size_t size) {
    std::vector<uint8_t> bytes = Load(from);
    bytes.resize(size);
    Save(temp.File(name), bytes);
    return temp.File(name);
  };
  fs::create_directory(temp.File("folder.bin"));

  struct Case {
    const char* label;
    // Runs only when the loop reaches the case, just before the image is opened. Two cases write
    // short.iso, which works because each writes it anew right before its own use.
    std::function<std::string()> setup;
    // A part of the expected error text, not the whole of it.
    std::string message;
  };
  const Case cases[] = {
      {"no such image", [&] { return temp.File("missing.iso"); }, "'" + temp.File("missing.iso") + "' does not exist"},
      {"a folder as the image", [&] { return temp.File("folder.bin"); }, "is not a regular file"},
      {"truncated below one sector", [&] { return truncated(paths.iso, "short.iso", 1000); },
       "smaller than one sector"},
      {"truncated inside the system area", [&] { return truncated(paths.iso, "t10.iso", 10 * 2048); },
       "system area (sectors 0-15)"},
      {"truncated before the volume descriptor", [&] { return truncated(paths.raw, "t16.img", 16 * 2352); },
       "volume descriptor (sector 16)"},
      {"truncated before the root directory", [&] { return truncated(paths.raw, "troot.img", root * 2352); },
       "root directory of"},
      {"ISO sectors read as raw", [&] { return truncated(paths.iso, "iso.bin", iso.size()); },
       "no \"SEGA SEGASATURN \" mark"},
      {"raw sectors declared as 2048 bytes",
       [&] {
         // Raw sectors open with sync and header bytes, so taking them as plain 2048-byte sectors
         // finds those where the Saturn mark should be.
         return sheet("m2048.cue", "FILE \"disc (Track 01).bin\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n");
       },
       "no \"SEGA SEGASATURN \" mark"},
      {"CUE naming a missing file",
       [&] { return sheet("gone.cue", "FILE \"gone.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"); },
       "track file '" + folder + "/gone.bin' does not exist"},
      {"CUE naming a folder",
       [&] { return sheet("dir.cue", "FILE \"folder.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"); },
       "track file '" + folder + "/folder.bin' is not a regular file"},
      {"CUE naming a file without its quotes' text",
       [&] { return sheet("empty.cue", "FILE \"\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"); },
       "is not a regular file"},
      {"CUE with a track before any file",
       [&] { return sheet("early.cue", "TRACK 01 MODE1/2352\nFILE \"disc (Track 01).bin\" BINARY\n"); },
       "TRACK 1 comes before any FILE line"},
      {"CUE without tracks", [&] { return sheet("none.cue", "FILE \"disc (Track 01).bin\" BINARY\n"); },
       "names no track"},
      {"no Saturn mark", [&] { return patchedIso("nomark.iso", [](auto& b) { b[0] = 'X'; }); },
       "no \"SEGA SEGASATURN \" mark"},
      {"no ISO 9660 descriptor", [&] { return patchedIso("nocd001.iso", [](auto& b) { b[16 * 2048 + 3] = 'X'; }); },
       "sector 16 of '" + folder + "/nocd001.iso' is no ISO 9660 volume descriptor"},
      {"a directory record running past its sector",
       [&] {
         return patchedIso("past.iso", [&](auto& b) {
           // The last record of the root's first sector, made longer than
           // what is left of the sector.
           size_t at = size_t(root) * 2048, last = at;
           // Steps from record to record by the length byte and keeps the start of the last one
           // before the zero fill or the sector's end.
           while (at < size_t(root) * 2048 + 2048 && b[at] != 0) {
             last = at;
             at += b[at];
           }
           // Makes sure that a length of 255 really crosses the sector's end. If not, the fatal
           // check leaves only this lambda; the unpatched image is then saved, and the case fails
           // a second time because it opens.
           ASSERT_GT(last + 255, size_t(root) * 2048 + 2048) << "root sector not full enough";
           b[last] = 255;
         });
       },
       "runs past its sector"},
      {"a directory record too short for its name",
       [&] {
         // Byte 32 is the name length. A name of 200 bytes would need a record of at least 233,
         // far more than this one has.
         return patchedIso("short.iso", [&](auto& b) { b[FindRecord(b, root, "0START.BIN").at + 32] = 200; });
       },
       "too short for its name"},
      {"a root holding only a folder",
       [&] {
         // The disc holds nothing but its program. Turning that record into a folder of size 0, by
         // the flag at byte 25 and the size at byte 10, leaves a root without a file to start.
         test_disc::DiscContents alone;
         alone.program = {1, 2, 3};
         test_disc::DiscPaths only = Make(alone, "alone");
         std::vector<uint8_t> bytes = Load(only.iso);
         Record program = FindRecord(bytes, RootLba(bytes), "0START.BIN");
         bytes[program.at + 25] = 0x02;
         PutBoth32(&bytes[program.at + 10], 0);
         Save(temp.File("onlydir.iso"), bytes);
         return temp.File("onlydir.iso");
       },
       "root directory of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = c.setup();
    DiscFiles disc;
    EXPECT_FALSE(disc.Open(path));
    EXPECT_NE(disc.error.find(c.message), std::string::npos) << disc.error;
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the prefix.
    EXPECT_EQ(disc.error.rfind("disc: ", 0), 0u) << disc.error;
    EXPECT_EQ(disc.error.find('\n'), std::string::npos) << disc.error;
    // A failed Open must not leave a partly filled file list behind.
    EXPECT_TRUE(disc.files.empty());
  }
}

// A size larger than the image is cut to what the image holds.
TEST_F(DiscFilesTest, SizesAreCutToTheImage) {
  test_disc::DiscContents contents;
  contents.program = Pattern(3000, 7);
  contents.files = {{"SUB/X.DAT", Pattern(100, 8)}, {"ZLAST.DAT", Pattern(6000, 9)}};
  const test_disc::DiscPaths paths = Make(contents);
  const std::vector<uint8_t> iso = Load(paths.iso);
  const uint32_t root = RootLba(iso);
  const uint32_t sectors = static_cast<uint32_t>(iso.size() / 2048);
  DiscFiles original;
  ASSERT_TRUE(original.Open(paths.iso)) << original.error;
  const Record last = FindRecord(iso, root, "ZLAST.DAT");
  // ZLAST.DAT has 6000 bytes and so takes three sectors. The cut further down removes the last
  // sector of the image and relies on that sector being the file's.
  ASSERT_EQ(last.extent + 3, sectors) << "the last file is expected at the end of the image";

  {
    SCOPED_TRACE("program size beyond the image");
    std::vector<uint8_t> bytes = iso;
    Record program = FindRecord(bytes, root, "0START.BIN");
    // Bytes 10-17 of a record are its size. The program must then reach from its extent to the end
    // of the image, with the files behind it included.
    PutBoth32(&bytes[program.at + 10], 0xFFFFF000u);
    Save(temp.File("big.iso"), bytes);
    DiscFiles disc;
    ASSERT_TRUE(disc.Open(temp.File("big.iso"))) << disc.error;
    std::vector<uint8_t> read;
    ASSERT_TRUE(disc.ReadFirstFile(read));
    ASSERT_EQ(read.size(), size_t(sectors - program.extent) * 2048);
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 3000), contents.program);
    // The stored size is cut too, not just the data that was read.
    EXPECT_EQ(disc.firstFile.size, read.size());
  }
  {
    SCOPED_TRACE("directory size beyond the image");
    std::vector<uint8_t> bytes = iso;
    PutBoth32(&bytes[FindRecord(bytes, root, "SUB").at + 10], 0xFFFFFFFFu);
    // The sectors after the directory hold only zeros or file data here;
    // zero the file data so the longer directory just reads as empty.
    Record sub = FindRecord(bytes, root, "SUB");
    // A zero length byte ends a sector's records, so zeroed sectors add no names. This wipes file
    // contents as well, which is why only the listing is compared below and no file is read.
    for (size_t at = (size_t(sub.extent) + 1) * 2048; at < bytes.size(); ++at)
      bytes[at] = 0;
    Save(temp.File("bigdir.iso"), bytes);
    DiscFiles disc;
    ASSERT_TRUE(disc.Open(temp.File("bigdir.iso"))) << disc.error;
    EXPECT_EQ(disc.files, original.files);
  }
  {
    SCOPED_TRACE("image cut inside the last file");
    std::vector<uint8_t> bytes = iso;
    bytes.resize(bytes.size() - 2048);
    Save(temp.File("cut.iso"), bytes);
    DiscFiles disc;
    ASSERT_TRUE(disc.Open(temp.File("cut.iso"))) << disc.error;
    std::vector<uint8_t> read;
    ASSERT_TRUE(disc.Read("zlast.dat", read));
    // Of the 6000 bytes two full sectors are left, 4096 bytes; the 1904 in the removed sector are
    // gone.
    EXPECT_EQ(read, std::vector<uint8_t>(contents.files[1].bytes.begin(), contents.files[1].bytes.begin() + 4096));
  }
  {
    SCOPED_TRACE("extent past the image");
    // Starts with five bytes, so the checks also show that the read empties the vector instead of
    // leaving old data in it.
    std::vector<uint8_t> read(5, 1);
    EXPECT_TRUE(original.ReadExtent({sectors + 10, 4096}, read));
    EXPECT_TRUE(read.empty());
    // An extent near the 32-bit limit: adding the 150 frames of the lead-in gap would wrap round
    // to 134, so a bounds check made on such a sum would accept it.
    EXPECT_TRUE(original.ReadExtent({0xFFFFFFF0u, 4096}, read));
    EXPECT_TRUE(read.empty());
  }
}

// Where a name occurs twice, the root comes first and then the walk order. 0T/X/A.DAT is met
// before the root's A.DAT and still loses to it, while B.DAT, found only in folders, comes from 0T
// and not from ZZ.
TEST_F(DiscFilesTest, NamesAndTheirClashes) {
  test_disc::DiscContents contents;
  contents.program = Pattern(100, 1);
  // Walk order of the root: 0START.BIN, 0T/, A.DAT, EMPTY.DAT, ZZ/.
  contents.files = {
      {"0T/X/A.DAT", Pattern(10, 2)}, {"0T/X/B.DAT", Pattern(10, 3)}, {"A.DAT", Pattern(10, 4)},
      {"EMPTY.DAT", {}},              {"ZZ/Y/A.DAT", Pattern(10, 5)}, {"ZZ/Y/B.DAT", Pattern(10, 6)},
      {"ZZ/D1/D2/D3/D4/D5/D6/D7/EIGHT.DAT", Pattern(10, 7)},
      {"ZZ/D1/D2/D3/D4/D5/D6/D7/D8/NINE.DAT", Pattern(10, 8)},
  };
  DiscFiles disc;
  ASSERT_TRUE(disc.Open(Make(contents).iso)) << disc.error;
  struct {
    const char* name;
    bool found;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a.dat", true, contents.files[2].bytes},    // the root's file wins over both folders
      {"A.DAT", true, contents.files[2].bytes},
      {"b.Dat", true, contents.files[1].bytes},    // the folder met first wins
      {"empty.dat", true, {}},
      {"eight.dat", true, contents.files[6].bytes}, // eight levels below the root
      {"nine.dat", false, {}},                 // nine levels: not read
      {"A.DAT;1", false, {}},
      {"X", false, {}},
      {"0start.bin", true, contents.program},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand so that reading EMPTY.DAT has to clear the vector.
    std::vector<uint8_t> bytes(3, 0xEE);
    ASSERT_EQ(disc.Read(c.name, bytes), c.found);
    if (c.found) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
  EXPECT_EQ(disc.files.count("X"), 0u); // folders are not files
}

} // namespace

namespace {

// Opens a disc with standard error captured; err gets what it printed.
bool OpenQuietly(DiscFiles& disc, const std::string& path, std::string& err) {
  testing::internal::CaptureStderr();
  // The result is kept until the capture has ended. GoogleTest allows one capture of standard
  // error at a time, so each start needs its matching Get before the next call.
  const bool ok = disc.Open(path);
  err = testing::internal::GetCapturedStderr();
  return ok;
}

// Splits at line feeds. A final line feed adds no empty line, so "a\nb\n" gives two lines and the
// count equals the number of messages printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    // Without a further line feed, end is npos and the length is huge; substr cuts it to what is
    // left.
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// Gives the names in the order of the map, so the lists they are compared with must be written in
// that order too.
std::vector<std::string> Names(const DiscFiles& disc) {
  std::vector<std::string> names;
  for (const auto& [name, file] : disc.files)
    names.push_back(name);
  return names;
}

// A subdirectory that is damaged (a malformed record, or one that points
// back into itself or a parent) is skipped with everything below it and one
// line; what it had added is taken back, so a later folder's file of the
// same name is found; the rest of the disc starts. Past eight, the skipped
// subdirectories are counted in one line.
TEST_F(DiscFilesTest, DamagedSubdirectoriesAreSkippedWithOneLine) {
  test_disc::DiscContents contents;
  contents.program = Pattern(3000, 7);
  // Walk order: 0START.BIN, A.DAT, SUB (B.DAT, INNER (Y.DAT), X.DAT), ZZ (B.DAT, Z.DAT).
  contents.files = {{"A.DAT", Pattern(10, 1)},     {"SUB/B.DAT", Pattern(10, 2)}, {"SUB/INNER/Y.DAT", Pattern(10, 3)},
                    {"SUB/X.DAT", Pattern(10, 4)}, {"ZZ/B.DAT", Pattern(10, 5)},  {"ZZ/Z.DAT", Pattern(10, 6)}};
  const test_disc::DiscPaths paths = Make(contents);
  const std::vector<uint8_t> iso = Load(paths.iso);
  const uint32_t root = RootLba(iso);
  const Record sub = FindRecord(iso, root, "SUB");
  // These offsets come from the undamaged image. They hold for every case because each one patches
  // a fresh copy with the same layout.
  const Record inner = FindRecord(iso, sub.extent, "INNER");

  struct Case {
    const char* label;
    std::function<void(std::vector<uint8_t>&)> patch;
    std::string message; // the one line, up to "in '<image>'"
    std::vector<std::string> names;
    std::vector<uint8_t> b; // what B.DAT holds
  };
  const std::vector<std::string> all = {"0START.BIN", "A.DAT", "B.DAT", "X.DAT", "Y.DAT", "Z.DAT"};
  // B.DAT stays in the list although SUB is dropped, because ZZ has a file of that name. Which of
  // the two is served is checked through its bytes: files[4] is the copy in ZZ and files[1] the
  // one in SUB.
  const std::vector<std::string> withoutSub = {"0START.BIN", "A.DAT", "B.DAT", "Z.DAT"};
  const std::vector<std::string> withoutInner = {"0START.BIN", "A.DAT", "B.DAT", "X.DAT", "Z.DAT"};
  // The SUB cases place the damage both behind B.DAT, so that names already added must be taken
  // back, and in SUB's own record. The size in the second case ends 10 bytes into INNER's record,
  // which therefore no longer fits.
  const Case cases[] = {
      {"a record after a file in a subdirectory too short for its name",
       [&](auto& b) { b[FindRecord(b, sub.extent, "X.DAT").at + 32] = 200; },
       "disc: the directory record at byte " + std::to_string(FindRecord(iso, sub.extent, "X.DAT").at % 2048) +
           " of sector " + std::to_string(sub.extent) + " is too short for its name",
       withoutSub, contents.files[4].bytes},
      {"a subdirectory whose records run past its size",
       [&](auto& b) { PutBoth32(&b[sub.at + 10], uint32_t(FindRecord(b, sub.extent, "INNER").at % 2048 + 10)); },
       "disc: the directory record at byte " + std::to_string(inner.at % 2048) + " of sector " +
           std::to_string(sub.extent) + " runs past its sector",
       withoutSub, contents.files[4].bytes},
      {"a subdirectory pointing at the root",
       [&](auto& b) { PutBoth32(&b[sub.at + 2], root); },
       "disc: the directory at sector " + std::to_string(root) + " points back into itself or a parent directory",
       withoutSub, contents.files[4].bytes},
      {"a subdirectory two down pointing at the root",
       [&](auto& b) { PutBoth32(&b[inner.at + 2], root); },
       "disc: the directory at sector " + std::to_string(root) + " points back into itself or a parent directory",
       withoutInner, contents.files[1].bytes},
      {"a damaged record two down takes only its own folder",
       [&](auto& b) { b[FindRecord(b, inner.extent, "Y.DAT").at + 32] = 200; },
       "disc: the directory record at byte " + std::to_string(FindRecord(iso, inner.extent, "Y.DAT").at % 2048) +
           " of sector " + std::to_string(inner.extent) + " is too short for its name",
       withoutInner, contents.files[1].bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<uint8_t> bytes = iso;
    c.patch(bytes);
    Save(temp.File("damaged.iso"), bytes);
    DiscFiles disc;
    std::string err;
    // Unlike damage in the root, a bad subdirectory must not make Open fail.
    ASSERT_TRUE(OpenQuietly(disc, temp.File("damaged.iso"), err)) << disc.error;
    // Compares the whole output, so a second line or a repeated message would fail as well.
    EXPECT_EQ(err, c.message + " in '" + temp.File("damaged.iso") + "'; that subdirectory is skipped\n");
    EXPECT_EQ(Names(disc), c.names);
    std::vector<uint8_t> read;
    ASSERT_TRUE(disc.Read("B.DAT", read));
    EXPECT_EQ(read, c.b);
    ASSERT_TRUE(disc.ReadFirstFile(read));
    EXPECT_EQ(read, contents.program);
  }
  {
    // The control: without damage nothing is printed and no name is missing.
    SCOPED_TRACE("the undamaged image");
    DiscFiles disc;
    std::string err;
    ASSERT_TRUE(OpenQuietly(disc, paths.iso, err));
    EXPECT_EQ(err, "");
    EXPECT_EQ(Names(disc), all);
  }

  // Ten folders, each pointing back at the root.
  test_disc::DiscContents many;
  many.program = Pattern(100, 1);
  for (int i = 0; i < 10; ++i)
    many.files.push_back({"F" + std::to_string(i) + "/IN.DAT", Pattern(10, 2)});
  std::vector<uint8_t> loops = Load(Make(many, "many").iso);
  const uint32_t manyRoot = RootLba(loops);
  for (int i = 0; i < 10; ++i)
    PutBoth32(&loops[FindRecord(loops, manyRoot, "F" + std::to_string(i)).at + 2], manyRoot);
  Save(temp.File("loops.iso"), loops);
  DiscFiles disc;
  std::string err;
  ASSERT_TRUE(OpenQuietly(disc, temp.File("loops.iso"), err)) << disc.error;
  const std::vector<std::string> lines = Lines(err);
  // Ten damaged folders give eight lines of their own and one summary for the other two.
  ASSERT_EQ(lines.size(), 9u) << err;
  EXPECT_NE(lines[7].find("that subdirectory is skipped"), std::string::npos);
  EXPECT_EQ(lines[8], "disc: 2 more damaged subdirectories of '" + temp.File("loops.iso") + "' are skipped");
  EXPECT_EQ(Names(disc), std::vector<std::string>{"0START.BIN"});
}

// An ISO 9660 image written record by record, for trees xorriso will not
// make: the system area, the volume descriptor with its root record, the
// terminator, then directories and files at the sectors given.
struct CraftedIso {
  std::vector<uint8_t> bytes;

  // Starts from zeros, which read as sectors without records. At least 18 sectors are needed for
  // the two descriptors written here. The image has no root until Root is called.
  explicit CraftedIso(uint32_t sectors) : bytes(size_t(sectors) * 2048, 0) {
    const std::vector<uint8_t> area = test_disc::BootArea(0x06004000, "CRAFTED");
    std::copy(area.begin(), area.end(), bytes.begin());
    uint8_t* descriptor = &bytes[16 * 2048];
    // Type 1 marks the primary volume descriptor, and the 1 at byte 6 is its version. Type 255
    // below ends the list of descriptors.
    descriptor[0] = 1;
    std::memcpy(descriptor + 1, "CD001", 5);
    descriptor[6] = 1;
    uint8_t* terminator = &bytes[17 * 2048];
    terminator[0] = 255;
    std::memcpy(terminator + 1, "CD001", 5);
  }

  static std::vector<uint8_t> Entry(const std::string& name, uint32_t extent, uint32_t size, bool folder) {
    // A record is 33 bytes plus the name, rounded up to an even length: "BIG" gives 36, and
    // "0START.BIN;1" gives 45, rounded to 46. The length must fit in one byte, so a name can have
    // at most 221 characters.
    std::vector<uint8_t> record((33 + name.size() + 1) & ~size_t{1}, 0);
    record[0] = static_cast<uint8_t>(record.size());
    PutBoth32(&record[2], extent);
    PutBoth32(&record[10], size);
    record[25] = folder ? 0x02 : 0x00;
    record[32] = static_cast<uint8_t>(name.size());
    std::memcpy(&record[33], name.data(), name.size());
    return record;
  }

  // Lays the records into sectors from lba on, none crossing a sector;
  // returns the bytes the directory takes.
  uint32_t Directory(uint32_t lba, const std::vector<std::vector<uint8_t>>& records) {
    size_t at = size_t(lba) * 2048;
    for (const std::vector<uint8_t>& record : records) {
      // Moves on to the next sector when the record does not fit. The gap stays zero, which tells
      // a reader that this sector has no more records.
      if (at % 2048 + record.size() > 2048)
        at += 2048 - at % 2048;
      std::copy(record.begin(), record.end(), bytes.begin() + at);
      at += record.size();
    }
    // Rounds up to whole sectors: one record of 44 bytes gives 2048, and no records give 0.
    return static_cast<uint32_t>((at - size_t(lba) * 2048 + 2047) / 2048 * 2048);
  }

  // The root's name is a single zero byte, which makes the record 34 bytes long, exactly the room
  // the descriptor has for it from byte 156. Call this after Directory, whose result is the size
  // to pass.
  void Root(uint32_t lba, uint32_t size) {
    const std::vector<uint8_t> record = Entry(std::string(1, '\0'), lba, size, true);
    std::copy(record.begin(), record.end(), bytes.begin() + 16 * 2048 + 156);
  }
};

// A directory's size is read to its first 1 MiB at most and a disc's
// directories to 8 MiB in all, each bound said once, so that sizes of
// 0xFFFFFFFF can neither take long nor fill memory: a folder that claims
// everything is read to its first 512 sectors, and the folders past the
// total are not read.
TEST_F(DiscFilesTest, CraftedDirectorySizesAreBounded) {
  constexpr uint32_t kRoot = 18, kProgram = 20, kBig = 24, kFolders = 10;
  constexpr uint32_t kFolderSectors = 512; // 1 MiB, the most of one directory
  // 24 + 512 + 2 = 538. The two sectors between BIG's first 1 MiB and the first folder leave room
  // for the record of PAST.DAT at sector 536.
  const uint32_t firstFolder = kBig + kFolderSectors + 2;
  CraftedIso iso(firstFolder + kFolders * kFolderSectors + 4);
  const std::vector<uint8_t> program = Pattern(3000, 3);
  std::copy(program.begin(), program.end(), iso.bytes.begin() + size_t(kProgram) * 2048);

  std::vector<std::vector<uint8_t>> root = {CraftedIso::Entry("0START.BIN;1", kProgram, 3000, false),
                                            CraftedIso::Entry("BIG", kBig, 0xFFFFFFFFu, true)};
  // BIG: a file in its first sector and one just past 1 MiB.
  iso.Directory(kBig, {CraftedIso::Entry("SEEN.DAT;1", kProgram, 10, false)});
  // A reader that went beyond the limit would list PAST.DAT, so its absence from the names below
  // proves the bound.
  iso.Directory(kBig + kFolderSectors, {CraftedIso::Entry("PAST.DAT;1", kProgram, 10, false)});
  // Each folder claims exactly 1 MiB, which the limit for one directory still allows, so these can
  // only run into the total. The claimed size is what counts, though each holds a single short
  // record.
  for (uint32_t i = 0; i < kFolders; ++i) {
    const uint32_t lba = firstFolder + i * kFolderSectors;
    const std::string n = std::to_string(i);
    root.push_back(CraftedIso::Entry("D" + n, lba, kFolderSectors * 2048, true));
    iso.Directory(lba, {CraftedIso::Entry("F" + n + ".DAT;1", kProgram, 10, false)});
  }
  // The inner call lays out the root's records first and hands their rounded size to the
  // descriptor. The twelve records take 442 bytes, so the root is one sector.
  iso.Root(kRoot, iso.Directory(kRoot, root));
  Save(temp.File("crafted.iso"), iso.bytes);

  DiscFiles disc;
  std::string err;
  ASSERT_TRUE(OpenQuietly(disc, temp.File("crafted.iso"), err)) << disc.error;
  const std::string path = temp.File("crafted.iso");
  // Exactly two lines are expected. BIG alone passes the limit for one directory, and the total is
  // reported once although four folders, D6 to D9, are left out. With D6 the sum would be 8390656
  // bytes, 2048 over the limit.
  EXPECT_EQ(Lines(err), (std::vector<std::string>{
                            "disc: the directory at sector " + std::to_string(kBig) + " of '" + path +
                                "' claims 4294967295 bytes; it and any other that large are read to their "
                                "first 1048576 only",
                            "disc: the directories of '" + path +
                                "' hold more than 8388608 bytes in all; those past it are not read"}));
  // The root (one sector), BIG and six folders make 7 MiB and 2 KiB; the
  // seventh folder would pass 8 MiB.
  EXPECT_EQ(Names(disc), (std::vector<std::string>{"0START.BIN", "F0.DAT", "F1.DAT", "F2.DAT", "F3.DAT", "F4.DAT",
                                                    "F5.DAT", "SEEN.DAT"}));
  std::vector<uint8_t> read;
  // The limits affect directories only; the program must still be read in full.
  ASSERT_TRUE(disc.ReadFirstFile(read));
  EXPECT_EQ(read, program);
}

} // namespace
