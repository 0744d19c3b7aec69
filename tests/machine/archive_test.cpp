#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/state.h"

using vantor::Archive;

namespace {

struct Record {
  uint32_t a;
  uint8_t b[3];
};

// Every kind of item a section may hold, visited the same way in both
// directions, as a component's serialize function does.
struct Sample {
  uint8_t u8 = 0;
  bool flag = false;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  int32_t s32 = 0;
  Record record{};
  unsigned char block[5] = {};
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> empty;

  void Serialize(Archive& archive) {
    archive.Tag(vantor::kTagMachine);
    archive.Value(u8);
    archive.Value(flag);
    archive.Value(u16);
    archive.Value(u32);
    archive.Value(u64);
    archive.Value(s32);
    archive.Value(record);
    archive.Bytes(block, sizeof block);
    archive.Vec(bytes);
    archive.Vec(empty);
    archive.Tag(vantor::kTagMachineEnd);
  }
};

Sample Filled() {
  Sample s;
  s.u8 = 0xA5;
  s.flag = true;
  s.u16 = 0xBEEF;
  s.u32 = 0x01234567;
  s.u64 = 0x89ABCDEF01234567ull;
  s.s32 = -42;
  s.record = {0xCAFEF00D, {1, 2, 3}};
  std::memcpy(s.block, "\x10\x20\x30\x40\x50", 5);
  s.bytes = {9, 8, 7, 6, 5, 4, 3};
  return s;
}

std::vector<unsigned char> Save(Sample& s) {
  std::vector<unsigned char> stream;
  Archive archive{&stream, 0, true, true};
  s.Serialize(archive);
  EXPECT_TRUE(archive.ok);
  return stream;
}

void PutU64(std::vector<unsigned char>& stream, uint64_t v) {
  for (int i = 0; i < 8; ++i)
    stream.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

} // namespace

TEST(Archive, SaveThenLoadRestoresEveryItem) {
  Sample original = Filled();
  std::vector<unsigned char> stream = Save(original);
  // tag, 1 + 1 + 2 + 4 + 8 + 4, record, block, 8 + 7, 8, tag
  EXPECT_EQ(stream.size(), 4u + 20u + sizeof(Record) + 5u + 15u + 8u + 4u);

  Sample loaded;
  loaded.empty = {1, 2, 3}; // an empty saved vector empties the target
  Archive archive{&stream, 0, false, true};
  loaded.Serialize(archive);
  EXPECT_TRUE(archive.ok);
  EXPECT_EQ(archive.position, stream.size());
  EXPECT_EQ(loaded.u8, original.u8);
  EXPECT_EQ(loaded.flag, original.flag);
  EXPECT_EQ(loaded.u16, original.u16);
  EXPECT_EQ(loaded.u32, original.u32);
  EXPECT_EQ(loaded.u64, original.u64);
  EXPECT_EQ(loaded.s32, original.s32);
  EXPECT_EQ(std::memcmp(&loaded.record, &original.record, sizeof(Record)), 0);
  EXPECT_EQ(std::memcmp(loaded.block, original.block, sizeof original.block), 0);
  EXPECT_EQ(loaded.bytes, original.bytes);
  EXPECT_TRUE(loaded.empty.empty());

  // The loaded state saves to the same bytes.
  EXPECT_EQ(Save(loaded), stream);
}

TEST(Archive, EncodingIsLittleEndianWithReversedTagCharacters) {
  std::vector<unsigned char> stream;
  Archive archive{&stream, 0, true, true};
  archive.Tag(vantor::kTagMachine);
  uint32_t word = 0x11223344;
  archive.Value(word);
  std::vector<unsigned char> empty;
  archive.Vec(empty);
  std::vector<unsigned char> one = {0x7E};
  archive.Vec(one);
  archive.Bytes(nullptr, 0); // nothing at all
  const std::vector<unsigned char> expected = {
      'H', 'C', 'A', 'M', 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0,
      1,   0,   0,   0,   0,    0,    0,    0,    0x7E};
  EXPECT_EQ(stream, expected);
}

// Cutting a valid stream anywhere: no crash, ok false, and the item that did
// not fit keeps its old value.
TEST(Archive, EveryTruncationFailsCleanly) {
  Sample original = Filled();
  const std::vector<unsigned char> full = Save(original);
  for (size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<unsigned char> stream(full.begin(), full.begin() + static_cast<long>(cut));
    Sample loaded;
    loaded.bytes = {0xEE};
    Archive archive{&stream, 0, false, true};
    loaded.Serialize(archive);
    EXPECT_FALSE(archive.ok) << "cut at " << cut;
    EXPECT_LE(archive.position, stream.size()) << "cut at " << cut;
    // The payload vector either arrived whole or was left alone.
    EXPECT_TRUE(loaded.bytes == original.bytes || loaded.bytes == std::vector<unsigned char>{0xEE})
        << "cut at " << cut;
  }
}

TEST(Archive, ShortReadLeavesFieldAndPositionButLaterFittingReadsSucceed) {
  std::vector<unsigned char> stream = {1, 2, 3};
  Archive archive{&stream, 0, false, true};
  uint32_t big = 0xDEADBEEF;
  archive.Value(big);
  EXPECT_FALSE(archive.ok);
  EXPECT_EQ(big, 0xDEADBEEFu);
  EXPECT_EQ(archive.position, 0u);
  uint16_t small = 0;
  archive.Value(small); // fits: read, but ok stays false
  EXPECT_EQ(small, 0x0201);
  EXPECT_EQ(archive.position, 2u);
  EXPECT_FALSE(archive.ok);
  archive.Tag(vantor::kTagSh2); // one byte left: no tag fits
  EXPECT_EQ(archive.position, 2u);
  EXPECT_FALSE(archive.ok);
}

TEST(Archive, WrongTagTurnsOkFalseForGood) {
  std::vector<unsigned char> stream;
  Archive writer{&stream, 0, true, true};
  writer.Tag(vantor::kTagBios);
  writer.Tag(vantor::kTagMusic);

  Archive reader{&stream, 0, false, true};
  reader.Tag(vantor::kTagMusic); // foreign section
  EXPECT_FALSE(reader.ok);
  EXPECT_EQ(reader.position, 4u);
  reader.Tag(vantor::kTagMusic); // a matching tag afterwards does not help
  EXPECT_FALSE(reader.ok);
  EXPECT_EQ(reader.position, 8u);
}

// Byte-vector lengths from a foreign stream: never trusted beyond the bytes
// that remain, so no huge allocation and no overflowing position check.
TEST(Archive, ForeignVectorLengthsFailWithoutAllocating) {
  struct Case {
    const char* name;
    uint64_t length;
    size_t payload; // bytes after the length
  };
  const Case cases[] = {
      {"one more than remains", 5, 4},
      {"a terabyte", 1ull << 40, 16},
      {"near 2^64", ~0ull - 3, 16},
      {"2^64 - 1", ~0ull, 0},
      {"wraps position + n to a small value", ~0ull - 6, 8},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> stream;
    PutU64(stream, c.length);
    stream.resize(stream.size() + c.payload, 0x55);
    std::vector<unsigned char> v = {1, 2};
    Archive archive{&stream, 0, false, true};
    archive.Vec(v);
    EXPECT_FALSE(archive.ok) << c.name;
    EXPECT_EQ(v, (std::vector<unsigned char>{1, 2})) << c.name;
    EXPECT_EQ(archive.position, 8u) << c.name; // just after the length
  }
}

TEST(Archive, VectorLengthCutShortLeavesVectorAndPosition) {
  std::vector<unsigned char> stream = {3, 0, 0, 0, 0, 0, 0}; // 7 of 8 length bytes
  std::vector<unsigned char> v = {4};
  Archive archive{&stream, 0, false, true};
  archive.Vec(v);
  EXPECT_FALSE(archive.ok);
  EXPECT_EQ(archive.position, 0u);
  EXPECT_EQ(v, std::vector<unsigned char>{4});
}

// Once ok is false a vector's payload is not taken, even when it fits; its
// length is still consumed.
TEST(Archive, VectorPayloadIsGuardedByOk) {
  std::vector<unsigned char> stream;
  PutU64(stream, 2);
  stream.push_back(7);
  stream.push_back(8);
  std::vector<unsigned char> v = {1};
  Archive archive{&stream, 0, false, false};
  archive.Vec(v);
  EXPECT_FALSE(archive.ok);
  EXPECT_EQ(v, std::vector<unsigned char>{1});
  EXPECT_EQ(archive.position, 8u);
}

TEST(Archive, VectorOfSameSizeIsOverwrittenInPlace) {
  constexpr size_t kSize = 1 << 20;
  std::vector<unsigned char> source(kSize);
  for (size_t i = 0; i < kSize; ++i)
    source[i] = static_cast<unsigned char>(i * 7);
  std::vector<unsigned char> stream;
  Archive writer{&stream, 0, true, true};
  writer.Vec(source);

  std::vector<unsigned char> target(kSize, 0);
  const unsigned char* storage = target.data();
  Archive reader{&stream, 0, false, true};
  reader.Vec(target);
  EXPECT_TRUE(reader.ok);
  EXPECT_EQ(target.data(), storage);
  EXPECT_EQ(target, source);

  // Shrinking drops the tail.
  std::vector<unsigned char> shortStream;
  Archive shortWriter{&shortStream, 0, true, true};
  std::vector<unsigned char> two = {5, 6};
  shortWriter.Vec(two);
  Archive shortReader{&shortStream, 0, false, true};
  shortReader.Vec(target);
  EXPECT_EQ(target, two);
}
