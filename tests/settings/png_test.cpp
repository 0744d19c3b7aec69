// The PNG writer, read back chunk by chunk: signature, header, one IDAT
// whose zlib stream gives back the rows, valid CRCs, the end chunk.

#include <gtest/gtest.h>

#ifdef SKYREND_HAVE_PNG

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/png.h"
#include "support/png_chunks.h"
#include "tools/temp_folder.h"

namespace {

using Chunk = testing_support::PngChunk;
using testing_support::PngBig32;

std::vector<Chunk> Chunks(const std::vector<uint8_t>& file) { return testing_support::PngChunks(file); }
std::vector<uint8_t> ReadAll(const std::string& path) { return testing_support::ReadAllBytes(path); }

// The four sizes run from a single pixel up to a full 320x224 frame. Each chunk count or length
// that later indexing relies on is an ASSERT, so a malformed file stops the test before it reads
// out of range.
TEST(Png, RowsComeBackAsWritten) {
  struct Case {
    uint32_t width, height;
  };
  const Case cases[] = {{1, 1}, {3, 2}, {17, 5}, {320, 224}};
  test_disc::TempFolder folder;
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels(size_t{c.width} * c.height);
    // The product is cut to its low 32 bits. Pixel 0 is 0 and pixel 1 is 0x9E3779B1, which must
    // come back as the bytes B1 79 37.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint32_t>(i * 2654435761u); // alpha bits vary too
    // Each case reuses the name, so the writer also has to replace the previous image completely.
    const std::string path = folder.File("shot.png");
    ASSERT_TRUE(recomp::WritePng(path.c_str(), pixels.data(), c.width, c.height));

    const std::vector<Chunk> chunks = Chunks(ReadAll(path));
    ASSERT_EQ(chunks.size(), 3u) << c.width << "x" << c.height;
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    for (const Chunk& chunk : chunks)
      EXPECT_TRUE(chunk.crc_ok) << chunk.type;
    ASSERT_EQ(chunks[0].data.size(), 13u);
    EXPECT_EQ(PngBig32(&chunks[0].data[0]), c.width);
    EXPECT_EQ(PngBig32(&chunks[0].data[4]), c.height);
    // Bit depth 8, colour type 2 (RGB without alpha), then the compression, filter and interlace
    // methods, all 0.
    EXPECT_EQ(std::vector<uint8_t>(chunks[0].data.begin() + 8, chunks[0].data.end()),
              (std::vector<uint8_t>{8, 2, 0, 0, 0}));
    EXPECT_TRUE(chunks[2].data.empty());

    // Each row is a filter byte plus three bytes per pixel: 3x2 gives 2 x (1 + 9) = 20 bytes.
    std::vector<uint8_t> raw(size_t{c.height} * (1 + c.width * 3));
    // On entry this is the room in raw; uncompress replaces it with the size produced, so a short
    // stream shows up below.
    uLongf raw_size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_size, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
    ASSERT_EQ(raw_size, raw.size());
    std::vector<uint8_t> expected;
    for (uint32_t y = 0; y < c.height; ++y) {
      // Filter type 0: the row is stored unfiltered.
      expected.push_back(0);
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint32_t p = pixels[size_t{y} * c.width + x];
        // Red is the lowest byte of a pixel, and the top byte is dropped.
        expected.insert(expected.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
      }
    }
    EXPECT_EQ(raw, expected) << c.width << "x" << c.height;
  }
}

TEST(Png, NothingWrittenWhereItCantBe) {
  test_disc::TempFolder folder;
  const uint32_t pixel = 0xFF0000FF;
  // The parent folders don't exist, and the writer has to fail, not create them.
  EXPECT_FALSE(recomp::WritePng(folder.File("no/such/folder/shot.png").c_str(), &pixel, 1, 1));
  EXPECT_FALSE(recomp::WritePng(folder.File("empty.png").c_str(), &pixel, 0, 1));
  EXPECT_FALSE(recomp::WritePng(folder.File("empty.png").c_str(), &pixel, 1, 0));
  EXPECT_TRUE(ReadAll(folder.File("empty.png")).empty());
}

} // namespace

#endif
