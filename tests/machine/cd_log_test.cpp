// The debugging switches of the CD block and the CD-audio player, each read
// from the environment of a fresh process: the command log, the player's
// log and the dump of the frames handed to the sound chip.

#include <gtest/gtest.h>

#include <memory>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "expect_output.h"
#include "machine/machine.h"
#include "machine/music.h"

using namespace vantor::machine;
namespace music = vantor::music;

namespace {

void Command(Machine& m, uint16_t cr1, uint16_t cr2, uint16_t cr3, uint16_t cr4) {
  m.BusWrite16(0x05890018, cr1);
  m.BusWrite16(0x0589001C, cr2);
  m.BusWrite16(0x05890020, cr3);
  m.BusWrite16(0x05890024, cr4);
}

// Sector fad of a disc whose every sample is 0x0102 left, 0x0304 right.
bool FlatSector(unsigned int, unsigned char* out) {
  // A raw sector is 2,352 bytes, or 588 stereo frames of four bytes, each sample with its low byte
  // first.
  for (int i = 0; i < 2352; i += 4) {
    out[i] = 0x02;
    out[i + 1] = 0x01;
    out[i + 2] = 0x04;
    out[i + 3] = 0x03;
  }
  return true;
}

TEST(CdLog, CommandsResponsesPlaysAndTracksAreLogged) {
  ExpectOutput(
      "VANTOR_CD_LOG", "1",
      [] {
        auto m = std::make_unique<Machine>();
        // The fields are number, control (4 for data, 0 for audio), first and last frame address.
        // The lead-out, 2000, is one past the last track's end.
        m->tracks = {{1, 4, 150, 999}, {2, 0, 1000, 1999}};
        m->leadOut = 2000;
        m->Reset(true);
        // No guest code runs here; PC and PR only give the play line's caller fields known values.
        m->master.pc = 0x06004000;
        m->master.pr = 0x06004100;
        Command(*m, 0x0000, 0, 0, 0);
        // 0x80 in CR1 marks the start as a frame address, and 0x80 in CR3 marks the end as a
        // sector count: 200 plus 10 gives the logged range 200..210.
        Command(*m, 0x1080, 200, 0x0080, 10);
        Command(*m, 0x1180, 300, 0, 0);
      },
      "^cd track  1 data  start 150 end 999\n"
      "cd track  2 audio start 1000 end 1999\n"
      "cd cmd 00 0000 0000 0000 0000 \\(HIRQ 0BE1, buffered 0\\)\n"
      "cd  -> 0180 4101 0100 0096\n"
      "cd cmd 10 1080 00C8 0080 000A \\(HIRQ 0BE1, buffered 0\\)\n"
      "cd 10 play start=8000C8 end=80000A mode=00 -> FAD 200..210 \\(data\\), caller PC 06004000 PR 06004100\n"
      "cd  -> 0480 4101 0100 00C8\n"
      "cd cmd 11 1180 012C 0000 0000 \\(HIRQ 0BE1, buffered 0\\)\n"
      "cd 11 seek target=80012C \\(seek\\) at 200\n"
      "cd  -> 0180 4101 0100 012C\n$");
}

TEST(CdLog, ThePlayerLogsItsControlsAndAStatusLineEachSecond) {
  ExpectOutput(
      "VANTOR_MUSIC_LOG", "1",
      [] {
        music::Player player;
        player.SetSectorReader(FlatSector);
        // Starting a play stops the player first, which is why the expected log opens with a Stop
        // line in state 0.
        player.PlaySectors(1000, 1100, 0);
        player.Pause();
        short left = 0, right = 0;
        // 44,100 calls make one second of sound, enough for exactly one status line. The player is
        // paused, so all of them count as silent.
        for (int i = 0; i < 44100; ++i)
          player.Next(left, right);
      },
      "^music: Stop \\(state 0 track 0, sample 0\\)\n"
      "music: PlaySectors FAD 1000..1100 \\(exclusive\\), repeats=0, sample 0\n"
      "music: Pause \\(state 2 track 0, sample 0\\)\n"
      "music: 44100 calls, 0 delivered, 44100 silent, state 1 track 0 sector 0\n$");
}

TEST(CdLog, TheSourceDumpHoldsEveryDeliveredFrame) {
  // A fixed name: the child process runs this test from its start too.
  const std::string path = ::testing::TempDir() + "skyrend_cd_source_dump.raw";
  // A dump left by an earlier run must not be mistaken for this one's output.
  std::remove(path.c_str());
  ExpectOutput(
      "VANTOR_CD_SOURCE_DUMP", path.c_str(),
      [] {
        music::Player player;
        player.SetSectorReader(FlatSector);
        // The end is exclusive, so this plays sector 1000 alone: 588 frames, after which Next
        // returns false and the loop ends.
        player.PlaySectors(1000, 1001, 0);
        short left = 0, right = 0;
        while (player.Next(left, right)) {
        }
      },
      "^$");
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::remove(path.c_str());
  // This has to be fatal, because the next check reads eight bytes that a shorter dump would not
  // have.
  ASSERT_EQ(bytes.size(), 588u * 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<uint8_t>{0x02, 0x01, 0x04, 0x03, 0x02, 0x01, 0x04, 0x03}));
}

} // namespace
