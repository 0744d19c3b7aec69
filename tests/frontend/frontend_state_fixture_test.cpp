// Save states written by an earlier build of the game program, kept under
// tests/frontend/states: each still loads into a fresh program, saves back
// to the very same bytes, and runs on exactly as the run that was never
// saved. So the state format, and every value a state holds, stays as
// players' state files have it.
//
// The states come from the guest program state_fixture on the disc below,
// saved by skyrend_app --state-save. DISABLED_WriteTheFixtures writes them
// anew (run by hand, with --gtest_also_run_disabled_tests); that is only
// for a program whose emulation changed on purpose, never for a change of
// the format.

#ifdef SKYREND_STATE_FIXTURES

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frontend_fixture.h"

namespace {

using Blob = std::vector<uint8_t>;
using front_test::PatternDisc;

struct Fixture {
  const char* file;
  uint64_t frame; // the state was saved before this frame ran
  bool clockChangePending;
};

// busy: sound, video and the CD audio all running. clock: in the frame
// where the BIOS waits for the SMPC to finish a clock change (its NMI still
// to come), CD audio still playing.
constexpr Fixture kFixtures[] = {
    {"busy.state.gz", 20, false},
    {"clock.state.gz", 31, true},
};
constexpr uint64_t kFramesAfter = 12; // frames run on from each state
constexpr uint64_t kLastFrame = 31 + kFramesAfter;

// The end of a state blob: the BIOS section (17 bytes), the CD-audio
// player's (2,401), the audio hash and the end tag; no game module section.
constexpr size_t kTailBytes = 17 + 2401 + 8 + 4;

// Track 2: 20 sectors of a pattern that no two frames share.
std::vector<uint8_t> AudioTrack() {
  std::vector<uint8_t> pcm(20 * 2352);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  return pcm;
}

std::string FixturePath(const char* file) { return std::string(SKYREND_STATE_FIXTURES) + "/" + file; }

bool ReadGzip(const std::string& path, Blob& out) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr)
    return false;
  out.clear();
  unsigned char chunk[65536];
  int got = 0;
  while ((got = gzread(in, chunk, sizeof chunk)) > 0)
    out.insert(out.end(), chunk, chunk + got);
  return gzclose(in) == Z_OK && got == 0;
}

bool WriteGzip(const std::string& path, const Blob& bytes) {
  gzFile out = gzopen(path.c_str(), "wb9");
  if (out == nullptr)
    return false;
  const bool written = gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                       static_cast<int>(bytes.size());
  return gzclose(out) == Z_OK && written;
}

Blob ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Blob(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Blob& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t Little32(const Blob& blob, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, blob.data() + at, sizeof value);
  return value;
}

// The program as the fixtures' run had it, and that run's hash log.
struct NeverSaved {
  PatternDisc disc{{AudioTrack()}, "state_fixture"};
  std::string log = disc.folder.File("never.txt");
  std::map<uint64_t, std::string> hashes;

  front_test::AppResult Run(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--disc",   disc.paths.cue, "--headless", "--frames",
                                     std::to_string(kLastFrame), "--hash-log", log};
    args.insert(args.end(), extra.begin(), extra.end());
    front_test::AppResult result = front_test::RunApp(disc.folder.path, args);
    hashes = front_test::LoggedHashes(log);
    return result;
  }
};

TEST(FrontendStateFixtures, StatesOfAnEarlierBuildLoadAndRunOnAsTheRunThatWasNeverSaved) {
  NeverSaved never;
  const front_test::AppResult run = never.Run();
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(never.hashes.size(), kLastFrame);

  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    Blob fixture;
    ASSERT_TRUE(ReadGzip(FixturePath(f.file), fixture)) << FixturePath(f.file);
    ASSERT_GT(fixture.size(), 40 + kTailBytes);

    // What the fixture is there for: the BIOS and CD-audio sections hold a
    // clock change under way and a play going on.
    const size_t bios = fixture.size() - kTailBytes;
    const size_t music = bios + 17;
    ASSERT_EQ(Little32(fixture, bios), 0x42494F53u) << "BIOS";
    EXPECT_EQ(fixture[bios + 4], f.clockChangePending ? 1 : 0) << "the clock change waits for its NMI";
    ASSERT_EQ(Little32(fixture, music), 0x4D555349u) << "MUSI";
    EXPECT_EQ(Little32(fixture, music + 4), 2u) << "the CD-audio player plays";

    const std::string state = never.disc.folder.File("fixture.bin");
    const std::string again = never.disc.folder.File("again.bin");
    const std::string log = never.disc.folder.File("loaded.txt");
    WriteFile(state, fixture);
    const front_test::AppResult loaded = front_test::RunApp(
        never.disc.folder.path, {"--disc", never.disc.paths.cue, "--headless", "--frames",
                                 std::to_string(kFramesAfter), "--hash-log", log, "--state-load", "0:" + state,
                                 "--state-save", "0:" + again});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.err.find("state:"), std::string::npos) << loaded.err;
    EXPECT_TRUE(ReadFile(again) == fixture) << "saved right after the load, the state differs";

    const std::map<uint64_t, std::string> hashes = front_test::LoggedHashes(log);
    ASSERT_EQ(hashes.size(), kFramesAfter);
    for (uint64_t i = 1; i <= kFramesAfter; ++i)
      EXPECT_EQ(hashes.at(i), never.hashes.at(f.frame + i))
          << "frame " << i << " after the load; if the emulation changed on purpose, write the fixtures anew";
  }
}

// Writes the fixtures into the source tree from a run of this build.
TEST(FrontendStateFixtures, DISABLED_WriteTheFixtures) {
  NeverSaved never;
  std::string list;
  for (const Fixture& f : kFixtures)
    list += (list.empty() ? "" : ",") + std::to_string(f.frame) + ":" + never.disc.folder.File(f.file);
  const front_test::AppResult run = never.Run({"--state-save", list});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const Fixture& f : kFixtures) {
    const Blob state = ReadFile(never.disc.folder.File(f.file));
    ASSERT_FALSE(state.empty()) << f.file;
    ASSERT_TRUE(WriteGzip(FixturePath(f.file), state)) << FixturePath(f.file);
  }
}

} // namespace

#endif // SKYREND_STATE_FIXTURES
