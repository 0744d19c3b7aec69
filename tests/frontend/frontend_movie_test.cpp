// Input movies: the file written and read back, lines that are no entries,
// and a run recorded and replayed by the game program, frame for frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frontend/movie.h"
#include "frontend_fixture.h"
#include "tools/temp_folder.h"

namespace {

using Entries = std::map<uint64_t, std::pair<uint16_t, uint16_t>>;
using front_test::AppResult;
using front_test::PatternDisc;
using front_test::ReadText;
using front_test::RunApp;

// Binary mode and the string's own length keep CR LF ends and zero bytes as the cases give them.
// An existing file is replaced, and the stream is closed on return, so the text is complete before
// it is loaded.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

TEST(FrontendMovie, SavedAndLoadedGivesTheSameMap) {
  // The edges of the format: no entries at all, a frame number beyond 32 bits, and pad words with
  // every bit set.
  const Entries cases[] = {
      {},
      {{0, {0, 0}}},
      {{0, {0x0800, 0}}, {6, {0xFFF8, 0x1000}}, {1ull << 40, {0xFFFF, 0xFFFF}}},
  };
  test_disc::TempFolder folder;
  for (const Entries& entries : cases) {
    SCOPED_TRACE(entries.size());
    port::Movie saved;
    saved.entries = entries;
    const std::string path = folder.File("movie.txt");
    ASSERT_TRUE(saved.Save(path));
    port::Movie loaded;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(loaded.Load(path));
    // The header that Save writes must pass as a comment, not as a skipped line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loaded.entries, entries);
  }
}

TEST(FrontendMovie, TheFileIsTheHeaderAndOneLinePerFrame) {
  test_disc::TempFolder folder;
  port::Movie movie;
  // Given out of order on purpose: the map sorts by frame, so 3 is written before 120. Frames are
  // decimal, pad words four lower-case hex digits.
  movie.entries = {{120, {0x0800, 0}}, {3, {0xabcd, 0x0001}}};
  ASSERT_TRUE(movie.Save(folder.File("m.txt")));
  EXPECT_EQ(ReadText(folder.File("m.txt")),
            "# vantor input movie: frame pad1 pad2 (pressed bits, hex)\n3 abcd 0001\n120 0800 0000\n");
  EXPECT_FALSE(movie.Save(folder.File("no/such/folder/m.txt")));
}

TEST(FrontendMovie, LinesThatAreNoEntriesAreSkippedAndNamed) {
  struct Case {
    const char* name;
    std::string text;
    Entries entries;
    std::string warning; // start of the line on standard error; empty: none
  };
  // Were the long line read in pieces, its tail " 100 0800" could pass for an entry of frame 100.
  const std::string longComment = "#" + std::string(300, 'x') + " 100 0800\n";
  const std::string longEntry = "7 0400 0000" + std::string(400, ' ') + "\n";
  // A missing second pad word counts as 0, but a frame without any pad word is skipped. The binary
  // case needs its explicit length of 16, as a plain literal would end at the first zero byte; its
  // two newlines make three lines.
  const Case cases[] = {
      {"one pad word", "100 0800\n", {{100, {0x0800, 0}}}, ""},
      {"comments and blank lines", "# made by hand\n\n  \n5 1 2\n", {{5, {1, 2}}}, ""},
      {"a later line replaces", "5 1 2\n5 3 4\n", {{5, {3, 4}}}, ""},
      {"CR LF line ends", "3 0800 0001\r\n4 0 0\r\n", {{3, {0x0800, 1}}, {4, {0, 0}}}, ""},
      {"hex prefixes and blanks", "  9\t0x10   0X20\n", {{9, {0x10, 0x20}}}, ""},
      {"no final newline", "8 ff 1", {{8, {0xff, 1}}}, ""},
      {"a long comment stays one line", longComment, {}, ""},
      {"a long entry stays one line", longEntry, {{7, {0x0400, 0}}}, ""},
      {"empty file", "", {}, ""},
      {"words", "abc\n7 10 20\nframe pad\n", {{7, {0x10, 0x20}}}, "movie: skipped 2 line(s) of '"},
      {"a frame alone", "7\n8 1 1\n", {{8, {1, 1}}}, "movie: skipped 1 line(s) of '"},
      {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}, "movie: skipped 3 line(s) of '"},
  };
  test_disc::TempFolder folder;
  const std::string path = folder.File("movie.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(path, c.text);
    port::Movie movie;
    testing::internal::CaptureStderr();
    // Lines that are skipped don't make the load fail.
    EXPECT_TRUE(movie.Load(path));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(movie.entries, c.entries);
    if (c.warning.empty()) {
      EXPECT_EQ(err, "");
    } else {
      // The expected start ends with an opening quote, so the path and the closing quote complete
      // it.
      EXPECT_EQ(err.rfind(c.warning + path + "'", 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line for the whole file: " << err;
    }
  }
}

TEST(FrontendMovie, LoadingAddsToTheEntriesAlreadyThere) {
  test_disc::TempFolder folder;
  WriteText(folder.File("m.txt"), "2 0800 0000\n");
  port::Movie movie;
  movie.entries = {{1, {1, 1}}, {2, {2, 2}}};
  ASSERT_TRUE(movie.Load(folder.File("m.txt")));
  // Load doesn't clear the map: frame 1 survives, and frame 2 takes the file's value.
  EXPECT_EQ(movie.entries, (Entries{{1, {1, 1}}, {2, {0x0800, 0}}}));
}

TEST(FrontendMovie, WhatCantBeReadIsNoMovie) {
  test_disc::TempFolder folder;
  // The second path is a folder. On Linux a folder can be opened for reading and fails only at the
  // read, so a successful open alone doesn't prove there is a movie.
  for (const std::string& path : {folder.File("missing.txt"), folder.path}) {
    SCOPED_TRACE(path);
    port::Movie movie;
    EXPECT_FALSE(movie.Load(path));
    EXPECT_TRUE(movie.entries.empty());
  }
}

// The game program's hash log of a run of the pad-reading disc.
std::string HashLog(const PatternDisc& disc, const std::string& name, std::vector<std::string> extra) {
  const std::string log = disc.folder.File(name);
  std::vector<std::string> args = {"--disc", disc.paths.iso, "--headless", "--frames", "40", "--hash-log", log};
  args.insert(args.end(), extra.begin(), extra.end());
  // Each run is a process of its own, so no state carries over from one log to the next.
  const AppResult run = RunApp(disc.folder.path, args);
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadText(log);
}

TEST(FrontendMovie, ARecordedRunReplaysFrameForFrame) {
  PatternDisc disc({}, "movie_pads");
  const std::string movie = disc.folder.File("recorded.txt");
  // This run has to come first, because the replay below reads the movie it writes.
  const std::string recorded = HashLog(disc, "recorded.log", {"--auto", "5", "--record", movie});
  const std::string replayed = HashLog(disc, "replayed.log", {"--movie", movie});
  const std::string still = HashLog(disc, "still.log", {});
  // Guards the comparison below, which two empty logs would pass as well. The log has one line per
  // frame.
  ASSERT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 40) << recorded;
  EXPECT_EQ(replayed, recorded);
  EXPECT_NE(still, recorded) << "the input reached the game";

  port::Movie loaded;
  ASSERT_TRUE(loaded.Load(movie));
  ASSERT_FALSE(loaded.entries.empty());
  // Recording keeps frame 0 even if no button is pressed, so a replay has pad words from the
  // start.
  EXPECT_EQ(loaded.entries.begin()->first, 0u);
  // In 40 frames random input acts at 0, 6, 12 and so on up to 36, seven times in all; a step that
  // repeats the same pads adds no entry, hence the loose bound.
  EXPECT_GT(loaded.entries.size(), 2u) << "random input changes the pads every sixth frame";
}

} // namespace
