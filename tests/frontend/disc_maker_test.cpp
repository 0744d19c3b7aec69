/*
 * Builds discs with the test disc maker and checks the bytes against independent arithmetic:
 * sector headers, the EDC check code, Reed-Solomon parity, the boot area and the refusal of bad
 * contents. MakeTestDisc writes the same disc as a 2048-byte image and a raw 2352-byte image, and
 * the first test compares them sector by sector. ExpectParityValid gathers each code word from a
 * sector and hands it to CodeWordValid, which uses Times for the field arithmetic.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/guest.h"
#include "tools/cd_sector.h"
#include "tools/temp_folder.h"
#include "tools/test_disc.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Multiplication in the field of the sector's Reed-Solomon codes, done bit by
// bit so it shares nothing with the encoder's tables.
uint8_t Times(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b; b >>= 1) {
    if (b & 1)
      product ^= a;
    // Doubles a for the next bit of b. A bit shifted out at the top is folded back with 0x1D:
    // Times(0x80, 2) is 0x1D.
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
  }
  return product;
}

// A code word is valid when the sum of its symbols and the sum weighted by
// alpha^(n-1-k) both vanish.
bool CodeWordValid(const std::vector<uint8_t>& symbols) {
  uint8_t sum = 0, weighted = 0;
  for (uint8_t symbol : symbols) {
    sum ^= symbol;
    // Horner's rule: each step doubles what came before, so the first symbol ends with the highest
    // power. The symbols 1, 2, 3 have sum 0 but weighted value 3, so the plain sum alone would
    // accept them.
    weighted = static_cast<uint8_t>(Times(weighted, 2) ^ symbol);
  }
  return sum == 0 && weighted == 0;
}

// Checks every P column and Q diagonal of a raw mode 1 sector; the covered
// area starts at the header (byte 12).
void ExpectParityValid(const uint8_t* sector) {
  const uint8_t* area = sector + 12;
  // The area is read as 26 rows of 86 bytes, 2236 in total; the last two rows hold the P parity.
  for (size_t column = 0; column < 86; ++column) {
    std::vector<uint8_t> word;
    for (size_t k = 0; k < 26; ++k)
      word.push_back(area[column + 86 * k]);
    // ASSERT leaves just this helper; the calling test carries on with its next sector.
    ASSERT_TRUE(CodeWordValid(word)) << "P column " << column;
  }
  for (size_t diagonal = 0; diagonal < 52; ++diagonal) {
    std::vector<uint8_t> word;
    // The low bit picks a byte of a 16-bit word and the rest picks the row: diagonal 3 starts at
    // 86 + 1 = 87.
    size_t at = (diagonal >> 1) * 86 + (diagonal & 1);
    for (size_t k = 0; k < 43; ++k) {
      word.push_back(area[at]);
      // One row down and one word to the right, wrapping at the end of the P rows: diagonal 50
      // goes from 2150 to 2238 - 2236 = 2. The Q words therefore cover the P parity as well.
      at = (at + 88) % 2236;
    }
    // The two Q parity bytes lie 52 apart behind the P rows, making 43 + 2 symbols.
    word.push_back(area[2236 + diagonal]);
    word.push_back(area[2236 + 52 + diagonal]);
    ASSERT_TRUE(CodeWordValid(word)) << "Q diagonal " << diagonal;
  }
}

TEST(DiscMaker, RawSectorsCarryHeaderDataAndCheckCodes) {
  test_disc::TempFolder temp;
  test_disc::DiscContents contents;
  // 5000 bytes take three sectors with the last partly filled, so padding is encoded too.
  for (int i = 0; i < 5000; ++i)
    contents.program.push_back(static_cast<uint8_t>(i * 7));
  contents.files = {{"DATA/LEVEL1.DAT", std::vector<uint8_t>(3000, 0xA5)}};
  test_disc::DiscPaths paths;
  std::string error;
  ASSERT_TRUE(test_disc::MakeTestDisc(contents, temp.path, "disc", paths, error)) << error;
  std::vector<uint8_t> iso = Load(paths.iso);
  std::vector<uint8_t> raw = Load(paths.raw);
  ASSERT_EQ(iso.size() % 2048, 0u);
  ASSERT_EQ(raw.size(), iso.size() / 2048 * 2352);
  // With no audio tracks, the first track file is the whole raw image.
  EXPECT_EQ(Load(paths.trackFiles[0]), raw);

  const uint8_t sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  for (size_t i = 0; i < iso.size() / 2048; ++i) {
    SCOPED_TRACE("sector " + std::to_string(i));
    const uint8_t* sector = raw.data() + i * 2352;
    uint32_t fad = static_cast<uint32_t>(150 + i);
    ASSERT_EQ(std::memcmp(sector, sync, 12), 0);
    // Two decimal digits, one per half byte: 59 becomes 5 * 16 + 9 = 0x59.
    auto bcd = [](uint32_t v) { return static_cast<uint8_t>((v / 10) * 16 + v % 10); };
    // A minute has 60 * 75 = 4500 sectors, so FAD 150 reads 00:02:00.
    ASSERT_EQ(sector[12], bcd(fad / 4500));
    ASSERT_EQ(sector[13], bcd(fad / 75 % 60));
    ASSERT_EQ(sector[14], bcd(fad % 75));
    ASSERT_EQ(sector[15], 1);
    ASSERT_EQ(std::memcmp(sector + 16, iso.data() + i * 2048, 2048), 0);
    // The code is stored least significant byte first, so running it over
    // the data and the code itself leaves no remainder.
    ASSERT_EQ(test_disc::SectorEdc(sector, 2068), 0u);
    // The code covers sync, header and user data, 12 + 4 + 2048 = 2064 bytes, and is stored right
    // behind them.
    ASSERT_EQ(test_disc::SectorEdc(sector, 2064), uint32_t(sector[2064]) | uint32_t(sector[2065]) << 8 |
                                                      uint32_t(sector[2066]) << 16 | uint32_t(sector[2067]) << 24);
    // A code that was zero throughout would satisfy both checks above.
    ASSERT_NE(test_disc::SectorEdc(sector, 2064), 0u);
    ExpectParityValid(sector);
  }
}

TEST(DiscMaker, HeaderOfLateAddresses) {
  struct {
    uint32_t fad;
    // Expected header bytes in binary-coded decimal. 449999 is 99:59:74, the last address two
    // minute digits can hold.
    uint8_t minute, second, frame;
  } cases[] = {{150, 0x00, 0x02, 0x00}, {4500 * 61 + 75 * 59 + 74, 0x61, 0x59, 0x74}, {449999, 0x99, 0x59, 0x74}};
  std::vector<uint8_t> data(2048);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i ^ 0x3C);
  for (const auto& c : cases) {
    SCOPED_TRACE("fad " + std::to_string(c.fad));
    uint8_t sector[2352];
    // Encoding a single sector reaches late addresses without building a disc that long.
    test_disc::EncodeMode1Sector(c.fad, data.data(), sector);
    EXPECT_EQ(sector[12], c.minute);
    EXPECT_EQ(sector[13], c.second);
    EXPECT_EQ(sector[14], c.frame);
    EXPECT_EQ(test_disc::SectorEdc(sector, 2068), 0u);
    ExpectParityValid(sector);
  }
}

// The maker's boot code is what the assembler makes of the guest source.
TEST(DiscMaker, BootAreaJumpsToTheLoadAddress) {
  testing_support::GuestProgram guest = testing_support::LoadGuest("disc_boot");
  ASSERT_EQ(guest.bytes.size(), 12u);
  for (uint32_t loadAddress : {0x06004000u, 0x06010000u}) {
    SCOPED_TRACE(loadAddress);
    std::vector<uint8_t> area = test_disc::BootArea(loadAddress, "TITLE");
    // 32768 bytes are 16 sectors of 2048.
    ASSERT_EQ(area.size(), 32768u);
    EXPECT_EQ(std::string(area.begin(), area.begin() + 16), "SEGA SEGASATURN ");
    EXPECT_EQ(std::string(area.begin() + 0x60, area.begin() + 0x65), "TITLE");
    uint32_t stored = uint32_t(area[0xF0]) << 24 | uint32_t(area[0xF1]) << 16 | uint32_t(area[0xF2]) << 8 | area[0xF3];
    EXPECT_EQ(stored, loadAddress);
    // Compares just the 8 bytes before the jump target; the last four hold the load address, which
    // changes with the loop.
    EXPECT_EQ(std::memcmp(area.data() + 0xE00, guest.bytes.data(), 8), 0);
    uint32_t target =
        uint32_t(area[0xE08]) << 24 | uint32_t(area[0xE09]) << 16 | uint32_t(area[0xE0A]) << 8 | area[0xE0B];
    EXPECT_EQ(target, loadAddress);
  }
  // Given the guest's own start address, the target matches too, so the full 12 bytes can be
  // compared.
  std::vector<uint8_t> linked = test_disc::BootArea(guest.Symbol("_start"), "TITLE");
  EXPECT_EQ(std::memcmp(linked.data() + 0xE00, guest.bytes.data(), 12), 0);
}

TEST(DiscMaker, RefusesDiscsItCannotMakeRight) {
  // Each message is a fragment to look for in the error. The first audio track is number 2, as the
  // data track is number 1. A/../../X.BIN enters A, returns to the root and then climbs out of it.
  struct {
    const char* label;
    std::vector<test_disc::DiscFile> files;
    std::vector<std::vector<uint8_t>> audio;
    const char* message;
  } cases[] = {
      {"a root file sorting before the program", {{"00.BIN", {1}}}, {}, "before the start-up program"},
      {"a folder sorting before the program", {{"0A/X.BIN", {1}}}, {}, "before the start-up program"},
      {"an empty audio track", {}, {{}}, "audio track 2 is empty"},
      {"a path leaving the disc", {{"A/../../X.BIN", {1}}}, {}, "is no path inside the disc"},
      {"an absolute path", {{"/tmp/X.BIN", {1}}}, {}, "is no path inside the disc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test_disc::TempFolder temp;
    test_disc::DiscContents contents;
    contents.program = {0, 9};
    contents.files = c.files;
    contents.audioTracks = c.audio;
    test_disc::DiscPaths paths;
    // Declared inside the loop, so a message found below comes from this case and not an earlier
    // one.
    std::string error;
    EXPECT_FALSE(test_disc::MakeTestDisc(contents, temp.path, "disc", paths, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

} // namespace
