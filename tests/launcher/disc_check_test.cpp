// The disc check over small hand-made files for every verdict path, and over
// test discs in all three forms the test-disc maker writes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launcher/disc_check.h"
#include "tools/temp_folder.h"
#include "tools/test_disc.h"

using launcher::check_disc;
using launcher::kAccepted;
using launcher::kRefused;
using launcher::kVerified;

namespace {

// Runs check_disc over files written into temporary folders and compares both the verdict's state
// and its exact text. Header builds a disc header, RawSector places it 16 bytes into a sector, and
// Write or WriteText store the result; the rows of kCases combine these so that one property
// decides each verdict. A matching product number and version is verified, a matching product
// number with another version is accepted, and another product number is refused. The later tests
// cover how much of a CUE sheet is read and discs made by MakeTestDisc, whose headers Stamp
// rewrites in place.
constexpr char kCantOpen[] = "The file can't be opened.";
constexpr char kNoImage[] = "This isn't a disc image. Choose the .cue file (or a .chd or .iso).";
constexpr char kUnchecked[] = "A disc image (this format isn't checked here; the game will say if it can't use it).";
constexpr char kNoTracks[] = "The .cue file's tracks (.bin files) aren't next to it.";
constexpr char kNoSaturn[] = "This isn't a Sega Saturn disc.";
constexpr char kVerifiedText[] = "Skyrend (Japan), verified.";

// Overwrites in place and never grows the buffer, so at + text.size() must stay within bytes. The
// length comes from the string, so NUL bytes inside it are copied too.
void Put(std::vector<uint8_t>& bytes, size_t at, const std::string& text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

// A Saturn header: mark, then product number, version and title fields
// as given (callers pad them as the case needs), spaces elsewhere.
std::vector<uint8_t> Header(const std::string& product, const std::string& version, const std::string& title) {
  // Starting from spaces pads each field by itself: "K-6630R" fills 7 of the 10 bytes between 0x20
  // and 0x2A, and the other 3 stay spaces.
  std::vector<uint8_t> header(256, ' ');
  Put(header, 0x00, "SEGA SEGASATURN ");
  Put(header, 0x20, product);
  Put(header, 0x2A, version);
  Put(header, 0x60, title);
  return header;
}

// The same header as the first raw 2352-byte sector carries it.
std::vector<uint8_t> RawSector(const std::vector<uint8_t>& header, size_t size = 2352) {
  std::vector<uint8_t> sector(size, 0);
  static const uint8_t kSync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  std::memcpy(sector.data(), kSync, sizeof kSync);
  sector[15] = 1; // mode 1
  // Cuts the header to what fits: size 260 leaves room for 244 of its 256 bytes, 272 for all. A
  // size under 16 would wrap the unsigned subtraction, so callers must pass more.
  std::memcpy(sector.data() + 16, header.data(), std::min(header.size(), size - 16));
  return sector;
}

// Replaces an existing file but doesn't create folders. The stream closes on return, so the bytes
// are on file before check_disc opens it.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

const std::vector<uint8_t> kRelease = Header("K-6630R", "V1.001", "SKYREND");

// make is a plain function pointer, so the rows' lambdas can't capture anything; they can use
// kRelease because it has namespace scope.
struct Case {
  const char* name;
  // Writes the files into the folder and returns the file to check.
  std::string (*make)(const test_disc::TempFolder& folder);
  int state;
  std::string text;
};

const Case kCases[] = {
    {"missing file", [](const test_disc::TempFolder& f) { return f.File("none.iso"); }, kRefused, kCantOpen},
    {"a folder",
     [](const test_disc::TempFolder& f) {
       // The name ends in .iso, so the extension can't be the reason for the refusal.
       std::filesystem::create_directory(f.File("disc.iso"));
       return f.File("disc.iso");
     },
     kRefused, kCantOpen},
    {"unknown extension",
     [](const test_disc::TempFolder& f) {
       // The content is a good header, so the extension alone causes the refusal.
       Write(f.File("disc.bin"), kRelease);
       return f.File("disc.bin");
     },
     kRefused, kNoImage},
    {"no extension",
     [](const test_disc::TempFolder& f) {
       Write(f.File("disc"), kRelease);
       return f.File("disc");
     },
     kRefused, kNoImage},
    {"mds holding no disc",
     [](const test_disc::TempFolder& f) {
       // Accepted although the content is no disc: for this format the extension decides.
       WriteText(f.File("disc.mds"), "not a disc");
       return f.File("disc.mds");
     },
     kAccepted, kUnchecked},
    {"upper-case chd",
     [](const test_disc::TempFolder& f) {
       // Empty and in upper case: the extension is matched without regard to case, and the content
       // again plays no part.
       WriteText(f.File("disc.CHD"), "");
       return f.File("disc.CHD");
     },
     kAccepted, kUnchecked},
    {"ISO of the release",
     [](const test_disc::TempFolder& f) {
       // The 256 header bytes alone, at offset 0, are enough for a verified verdict.
       Write(f.File("disc.iso"), kRelease);
       return f.File("disc.iso");
     },
     kVerified, kVerifiedText},
    {"upper-case CUE with a raw track",
     [](const test_disc::TempFolder& f) {
       // The track's name has spaces and brackets, so it must be taken from between the quotes,
       // and the sheet's lines end in CR LF.
       Write(f.File("disc (Track 01).bin"), RawSector(kRelease));
       WriteText(f.File("disc.CUE"), "FILE \"disc (Track 01).bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n");
       return f.File("disc.CUE");
     },
     kVerified, kVerifiedText},
    {"CUE naming its track by an absolute path",
     [](const test_disc::TempFolder& f) {
       std::filesystem::create_directory(f.File("tracks"));
       Write(f.File("tracks/t1.bin"), RawSector(kRelease));
       // An absolute track path is used as it stands, not looked up beside the sheet, and the REM
       // line before it is passed over.
       WriteText(f.File("disc.cue"), "REM made by hand\nFILE \"" + f.File("tracks/t1.bin") + "\" BINARY\n");
       return f.File("disc.cue");
     },
     kVerified, kVerifiedText},
    {"CUE naming its track without quotes",
     [](const test_disc::TempFolder& f) {
       // The track exists and is good, so only the absent quotes make it count as not found.
       Write(f.File("t1.bin"), RawSector(kRelease));
       WriteText(f.File("disc.cue"), "FILE t1.bin BINARY\n");
       return f.File("disc.cue");
     },
     kRefused, kNoTracks},
    {"CUE with a lower-case file line",
     [](const test_disc::TempFolder& f) {
       // Unlike the file's extension, the FILE keyword must be in upper case.
       Write(f.File("t1.bin"), RawSector(kRelease));
       WriteText(f.File("disc.cue"), "file \"t1.bin\" BINARY\n");
       return f.File("disc.cue");
     },
     kRefused, kNoTracks},
    {"CUE whose track is missing",
     [](const test_disc::TempFolder& f) {
       WriteText(f.File("disc.cue"), "FILE \"gone.bin\" BINARY\n");
       return f.File("disc.cue");
     },
     kRefused, kNoTracks},
    {"CUE naming an empty track name",
     [](const test_disc::TempFolder& f) {
       // An empty name joined to the sheet's folder would name that folder, so it has to end as a
       // missing track.
       WriteText(f.File("disc.cue"), "FILE \"\" BINARY\n");
       return f.File("disc.cue");
     },
     kRefused, kNoTracks},
    {"image shorter than 256 bytes",
     [](const test_disc::TempFolder& f) {
       // One byte short of a whole header, though the mark, product number and version are all
       // there.
       Write(f.File("disc.iso"), std::vector<uint8_t>(kRelease.begin(), kRelease.begin() + 255));
       return f.File("disc.iso");
     },
     kRefused, kNoSaturn},
    {"260 bytes with the header 16 bytes in",
     [](const test_disc::TempFolder& f) {
       // The file is longer than 256 bytes, but 16 + 256 = 272 are needed for a header at this
       // offset; here its last 12 bytes are cut off.
       Write(f.File("disc.iso"), RawSector(kRelease, 260));
       return f.File("disc.iso");
     },
     kRefused, kNoSaturn},
    {"272 bytes with the header 16 bytes in",
     [](const test_disc::TempFolder& f) {
       // The smallest size that holds the whole header 16 bytes in. It also shows that an .iso may
       // begin with a raw sector.
       Write(f.File("disc.iso"), RawSector(kRelease, 272));
       return f.File("disc.iso");
     },
     kVerified, kVerifiedText},
    {"another console's disc",
     [](const test_disc::TempFolder& f) {
       std::vector<uint8_t> header = kRelease;
       // The new mark has the same 16 characters' length, so product number and version stay right
       // and the mark alone refuses the disc.
       Put(header, 0, "SEGA SEGAKATANA ");
       Write(f.File("disc.iso"), header);
       return f.File("disc.iso");
     },
     kRefused, kNoSaturn},
    {"a different game, title quoted without trailing spaces",
     [](const test_disc::TempFolder& f) {
       // The message keeps the title's leading spaces but drops the padding after it.
       Write(f.File("disc.iso"), Header("T-1234G", "V1.000", "  OTHER GAME"));
       return f.File("disc.iso");
     },
     kRefused, "This disc is a different game (  OTHER GAME), not Skyrend."},
    {"product number with a leading space",
     [](const test_disc::TempFolder& f) {
       // Leading spaces aren't trimmed, so the product number doesn't match. The title is the
       // right one, which shows that it has no say in the verdict.
       Write(f.File("disc.iso"), Header(" K-6630R", "V1.001", "SKYREND"));
       return f.File("disc.iso");
     },
     kRefused, "This disc is a different game (SKYREND), not Skyrend."},
    {"fields padded with NUL bytes",
     [](const test_disc::TempFolder& f) {
       // The explicit length is needed: built from the bare literal, the string would end at the
       // first NUL. 7 characters and 3 NULs fill the 10-byte field.
       Write(f.File("disc.iso"), Header(std::string("K-6630R\0\0\0", 10), "V1.001", "SKYREND"));
       return f.File("disc.iso");
     },
     kVerified, kVerifiedText},
    {"another release",
     [](const test_disc::TempFolder& f) {
       // The product number matches, so a different version lowers the verdict to accepted instead
       // of refusing the disc.
       Write(f.File("disc.iso"), Header("K-6630R   ", "V1.002", "SKYREND"));
       return f.File("disc.iso");
     },
     kAccepted, "Skyrend, but another release (V1.002) than the known one: parts of it will run slower."},
};

TEST(DiscCheck, VerdictForEveryKindOfFile) {
  for (const Case& c : kCases) {
    // A new folder for each case lets the rows reuse names such as disc.iso without seeing each
    // other's files.
    test_disc::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const launcher::Verdict verdict = check_disc(c.make(folder));
    EXPECT_EQ(verdict.state, c.state) << c.name;
    EXPECT_EQ(verdict.text, c.text) << c.name;
  }
}

TEST(DiscCheck, LeavesTheImageUnchanged) {
  test_disc::TempFolder folder;
  const std::vector<uint8_t> bytes = RawSector(kRelease);
  Write(folder.File("disc.iso"), bytes);
  check_disc(folder.File("disc.iso"));
  std::ifstream in(folder.File("disc.iso"), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration; the {} is the
  // end-of-stream iterator.
  const std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(after, bytes);
}

// Only the first 64 KiB of a CUE sheet are read, so a large file named .cue
// can't stall the window or fill the memory; a track named in a line that
// ends past them doesn't count.
TEST(DiscCheck, ReadsOnlyTheStartOfACueSheet) {
  constexpr size_t kLimit = 64 * 1024;
  const std::string file_line = "FILE \"disc.bin\" BINARY\n";
  // Lines of exactly `bytes` bytes in all that name no file, then the FILE
  // line.
  auto sheet = [&](size_t bytes) {
    // With bytes = 250 the line breaks fall at 99, 199 and 249. The one forced onto the last byte
    // makes FILE start a line of its own.
    std::string text(bytes, 'x');
    for (size_t at = 99; at < bytes; at += 100)
      text[at] = '\n';
    // With no filler there is no last character, and back() on an empty string is undefined.
    if (bytes > 0)
      text.back() = '\n';
    return text + file_line;
  };
  struct Case {
    size_t before;
    int state;
  };
  // file_line is 23 bytes long, so after 65513 bytes of filler it ends at exactly 65536. One byte
  // more pushes only its line break past the limit, and the line already no longer counts.
  const Case cases[] = {
      {0, kVerified},
      {kLimit - file_line.size(), kVerified}, // ends on the last byte read
      {kLimit - file_line.size() + 1, kRefused},
      {kLimit, kRefused},
  };
  for (const Case& c : cases) {
    test_disc::TempFolder folder;
    // The track is present and good in every case, so only the FILE line's position in the sheet
    // can change the verdict.
    Write(folder.File("disc.bin"), RawSector(kRelease));
    WriteText(folder.File("game.cue"), sheet(c.before));
    const launcher::Verdict verdict = check_disc(folder.File("game.cue"));
    EXPECT_EQ(verdict.state, c.state) << c.before;
    EXPECT_EQ(verdict.text, c.state == kVerified ? kVerifiedText : kNoTracks) << c.before;
  }

  // 1 GiB without a line break (a sparse file: no disk is used), and 1 GiB
  // after a good first line.
  test_disc::TempFolder folder;
  Write(folder.File("disc.bin"), RawSector(kRelease));
  WriteText(folder.File("huge.cue"), "");
  // Growing a file fills it with zero bytes, so the sheet has no line break anywhere.
  std::filesystem::resize_file(folder.File("huge.cue"), std::uintmax_t{1} << 30);
  EXPECT_EQ(check_disc(folder.File("huge.cue")).text, kNoTracks);
  WriteText(folder.File("game.cue"), file_line);
  // The first 23 bytes stay as written and zeros follow, so the verdict must come from the first
  // line.
  std::filesystem::resize_file(folder.File("game.cue"), std::uintmax_t{1} << 30);
  EXPECT_EQ(check_disc(folder.File("game.cue")).text, kVerifiedText);
}

// Writes the product number and version into the header of every form of a
// test disc: the ISO at 0, the raw data track and the raw image 16 bytes in.
void Stamp(const test_disc::DiscPaths& paths, const std::string& product, const std::string& version) {
  auto stamp = [&](const std::string& path, long at) {
    // Opening for both input and output keeps the file's content; output alone would empty it.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // The same field offsets as in Header, moved by at: the product number is at 0x20 in the ISO
    // and at 0x30 in the raw forms.
    file.seekp(at + 0x20);
    file.write(product.data(), static_cast<std::streamsize>(product.size()));
    file.seekp(at + 0x2A);
    file.write(version.data(), static_cast<std::streamsize>(version.size()));
  };
  stamp(paths.iso, 0);
  stamp(paths.trackFiles.at(0), 16);
  stamp(paths.raw, 16);
}

TEST(DiscCheck, TestDiscsInEveryForm) {
  test_disc::TempFolder folder;
  test_disc::DiscContents contents;
  contents.program = std::vector<uint8_t>(64, 0x09);
  contents.title = "SKYREND";
  // Four 2352-byte sectors of zeros as one audio track, so the disc holds more than its data
  // track.
  contents.audioTracks = {std::vector<uint8_t>(2352 * 4, 0)};
  test_disc::DiscPaths paths;
  std::string error;
  ASSERT_TRUE(test_disc::MakeTestDisc(contents, folder.path, "Skyrend", paths, error)) << error;

  struct Release {
    const char* product;
    const char* version;
    int state;
    std::string text;
  };
  // Each product number is padded to 10 characters and each version to 6, because Stamp writes
  // over the previous release in the same files and a shorter text would leave old characters
  // behind.
  const Release releases[] = {
      // The maker leaves the product number blank: some other game.
      {"          ", "      ", kRefused, "This disc is a different game (SKYREND), not Skyrend."},
      {"K-6630R   ", "V1.001", kVerified, kVerifiedText},
      {"K-6630R   ", "V1.000", kAccepted,
       "Skyrend, but another release (V1.000) than the known one: parts of it will run slower."},
  };
  for (const Release& r : releases) {
    Stamp(paths, r.product, r.version);
    for (const std::string& file : {paths.iso, paths.cue}) {
      const launcher::Verdict verdict = check_disc(file);
      EXPECT_EQ(verdict.state, r.state) << file << " " << r.version;
      EXPECT_EQ(verdict.text, r.text) << file << " " << r.version;
    }
    // A raw image is only read through its CUE sheet.
    EXPECT_EQ(check_disc(paths.raw).text, kNoImage);
  }
}

TEST(DiscCheck, BrokenTestDiscs) {
  test_disc::TempFolder folder;
  test_disc::DiscContents contents;
  contents.program = std::vector<uint8_t>(64, 0x09);
  test_disc::DiscPaths paths;
  std::string error;
  ASSERT_TRUE(test_disc::MakeTestDisc(contents, folder.path, "disc", paths, error)) << error;

  // The data track cut to a few bytes, then gone altogether.
  std::filesystem::resize_file(paths.trackFiles.at(0), 100);
  // The track can still be opened, but 100 bytes can't hold a header, so the answer is about the
  // disc and not about missing tracks.
  EXPECT_EQ(check_disc(paths.cue).text, kNoSaturn);
  // Only the track goes; the sheet still names it.
  std::filesystem::remove(paths.trackFiles.at(0));
  EXPECT_EQ(check_disc(paths.cue).text, kNoTracks);
  // The ISO with its system area wiped.
  Write(paths.iso, std::vector<uint8_t>(4096, 0));
  // 4096 bytes are long enough for a header, so it is the absent mark that refuses the image.
  EXPECT_EQ(check_disc(paths.iso).text, kNoSaturn);
}

} // namespace
