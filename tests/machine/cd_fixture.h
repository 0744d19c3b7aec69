#pragma once
// A machine with a test disc in its drive: a data track (boot area, start-up
// program, one data file) and one CD-audio track, opened as a CUE sheet and
// connected to the CD block and the CD-audio player through small callbacks
// like the front end's. The master processor waits in a loop, so the
// scheduler can run without a program.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/disc_files.h"
#include "machine/machine.h"
#include "machine/music.h"
#include "support/guest.h"
#include "tools/temp_folder.h"
#include "tools/test_disc.h"

namespace cd_test {

constexpr uint32_t kCr1 = 0x05890018; // CR1 to CR4 follow at steps of 4
constexpr uint32_t kHirq = 0x05890008;
constexpr uint32_t kDataPort = 0x05818000;
constexpr uint32_t kAudioFrames = 3 * 588; // three sectors of samples
constexpr uint32_t kFileBytes = 3 * 2048 + 100;

// Stereo frame i of the audio track: left i, right -i, little-endian.
inline std::vector<uint8_t> AudioPcm() {
  std::vector<uint8_t> pcm;
  for (uint32_t i = 0; i < kAudioFrames; ++i) {
    const uint16_t left = static_cast<uint16_t>(i), right = static_cast<uint16_t>(-static_cast<int>(i));
    pcm.insert(pcm.end(), {uint8_t(left), uint8_t(left >> 8), uint8_t(right), uint8_t(right >> 8)});
  }
  return pcm;
}

inline std::vector<uint8_t> FileBytes() {
  std::vector<uint8_t> bytes(kFileBytes);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
  return bytes;
}

// The disc is made once per test program: xorriso is slow next to a test.
struct SharedDisc {
  test_disc::TempFolder folder;
  test_disc::DiscPaths paths;
  port::DiscFiles disc;
  std::string error;
  bool ok = false;

  SharedDisc() {
    test_disc::DiscContents contents;
    contents.program = testing_support::IdleGuest().bytes;
    contents.files.push_back({"DATA.BIN", FileBytes()});
    contents.audioTracks.push_back(AudioPcm());
    ok = !folder.path.empty() && test_disc::MakeTestDisc(contents, folder.path, "cd", paths, error) &&
         disc.Open(paths.cue);
    if (!ok && error.empty())
      error = disc.error;
  }

  static SharedDisc& Get() {
    static SharedDisc shared;
    return shared;
  }
};

// Fills the machine's track list from the disc and installs the readers the
// front end installs.
inline void InsertDisc(vantor::machine::Machine& m, const port::DiscFiles& disc) {
  m.tracks.clear();
  for (const port::DiscImage::Track& t : disc.image.tracks)
    m.tracks.push_back({static_cast<uint8_t>(t.number), static_cast<uint8_t>(t.audio ? 0 : 4), t.firstFad, t.lastFad});
  m.leadOut = disc.image.leadOut;
  m.readSector = [&disc](uint32_t fad, uint8_t* out) { return fad >= 150 && disc.ReadSector(fad - 150, out); };
  vantor::music::SetSectorReader([&disc](unsigned int fad, unsigned char* out) {
    for (const port::DiscImage::Track& t : disc.image.tracks) {
      if (t.audio && t.firstFad <= fad && fad <= t.lastFad)
        return disc.image.ReadRaw(t, fad - t.firstFad, out);
    }
    return false;
  });
  vantor::music::SetDisc({[&disc](int track) { return static_cast<int>(disc.AudioSectors(track)); },
                          [&disc](int track, unsigned int sector, unsigned char* out) {
                            return disc.ReadAudioSector(track, sector, out);
                          }});
}

class CdTest : public ::testing::Test {
public:
  void SetUp() override {
    SharedDisc& shared = SharedDisc::Get();
    ASSERT_TRUE(shared.ok) << shared.error;
    disc = &shared.disc;
    machine = std::make_unique<vantor::machine::Machine>();
    InsertDisc(*machine, *disc);
    PowerOn();
  }

  void PowerOn() {
    m().Reset(true);
    testing_support::IdleMaster(m());
  }

  vantor::machine::Machine& m() { return *machine; }

  void Command(uint16_t cr1, uint16_t cr2, uint16_t cr3, uint16_t cr4) {
    m().BusWrite16(kCr1, cr1);
    m().BusWrite16(kCr1 + 4, cr2);
    m().BusWrite16(kCr1 + 8, cr3);
    m().BusWrite16(kCr1 + 12, cr4);
  }

  // Reads CR1 to CR4 as the host does, which lets periodic reports replace them.
  std::array<uint16_t, 4> Response() {
    std::array<uint16_t, 4> words;
    for (uint32_t i = 0; i < 4; ++i)
      words[i] = static_cast<uint16_t>(m().BusRead16(kCr1 + 4 * i));
    return words;
  }

  uint16_t Hirq() { return static_cast<uint16_t>(m().BusRead16(kHirq)); }
  void ClearHirq(uint16_t bits) { m().BusWrite16(kHirq, static_cast<uint16_t>(~bits)); }
  uint16_t DataWord() { return static_cast<uint16_t>(m().BusRead16(kDataPort)); }
  std::vector<uint16_t> DataWords(size_t count) {
    std::vector<uint16_t> words(count);
    for (uint16_t& w : words)
      w = DataWord();
    return words;
  }

  // The frame address of DATA.BIN's first sector.
  uint32_t FileFad() const { return disc->files.at("DATA.BIN").lba + 150; }

  // Plays count data sectors from fad (frame-address start, sector-count end).
  void PlayData(uint32_t fad, uint32_t count) {
    Command(static_cast<uint16_t>(0x1080 | (fad >> 16)), static_cast<uint16_t>(fad),
            static_cast<uint16_t>(0x0080 | (count >> 16)), static_cast<uint16_t>(count));
  }

  // Runs the scheduler until `periods` more CD periods have passed.
  void RunPeriods(uint32_t periods) {
    const uint64_t period = m().clockRate / 150;
    const uint64_t start = m().cd.nextPeriod;
    while ((m().cd.nextPeriod - start) / period < periods)
      m().Run();
  }

  const port::DiscFiles* disc = nullptr;
  std::unique_ptr<vantor::machine::Machine> machine;
};

} // namespace cd_test
