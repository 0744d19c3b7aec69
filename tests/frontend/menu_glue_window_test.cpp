// The menu in the game's window: opened by its key with the state rows,
// driven by the player's keys, its speed and sound reaching the frame loop
// and the audio output, quit ending the loop; and the game program in a hidden window with test
// steps opening the menu and taking a screenshot with the HUD's note.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend_fixture.h"
#include "hud_fixture.h"
#include "menu_glue_fixture.h"
#include "support/png_chunks.h"
#include "window_fixture.h"

namespace {

using MenuGlueWindow = window_test::WindowSuite;
using window_test::Keys;
using window_test::Windowed;

// One press and release of a key between two passes: the menu takes it
// from the key's event.
void Tap(Windowed& w, SDL_Scancode key) {
  w.Key(key);
  const Keys none;
  port::ReadLiveInput(w.loop, none.View());
}

void TapTo(Windowed& w, uint32_t rowType) {
  const int row = menu_test::RowOf(w.port.menu.menu, rowType);
  ASSERT_GE(row, 0);
  while (w.port.menu.menu.cursor != row)
    Tap(w, SDL_SCANCODE_DOWN);
}

// A stream whose device is paused, so the queue only grows by what the loop pushes.
int QueuedAfterPass(Windowed& w) {
  SDL_PauseAudioStreamDevice(w.loop.audio.stream);
  SDL_ClearAudioStream(w.loop.audio.stream);
  EXPECT_TRUE(port::BeginPass(w.loop));
  port::RunPass(w.loop);
  return SDL_GetAudioStreamQueued(w.loop.audio.stream);
}

TEST_F(MenuGlueWindow, TheMenusSpeedReachesThePacingAndTheSound) {
  Windowed w([](port::Port& p) { p.options.unthrottled = true; });
  ASSERT_NE(w.loop.audio.stream, nullptr);
  EXPECT_GT(QueuedAfterPass(w), 0) << "a frame at 100 % is heard";

  w.Key(SDL_SCANCODE_F1);
  ASSERT_TRUE(w.port.menu.menu.open);
  EXPECT_EQ(w.port.menu.menu.rows.front().type, recomp::kRowSaveState) << "the window's menu has the state rows";
  TapTo(w, recomp::kRowSpeed);
  Tap(w, SDL_SCANCODE_RIGHT);
  EXPECT_EQ(w.port.menu.Speed(), 50);
  w.Key(SDL_SCANCODE_ESCAPE);
  ASSERT_FALSE(w.port.menu.menu.open);

  EXPECT_EQ(QueuedAfterPass(w), 0) << "frames at 50 % are not heard";
  EXPECT_EQ(port::WindowStateText(w.loop), "running speed 50 slot 1 note \"SPEED 50%\"");
}

TEST_F(MenuGlueWindow, TheSoundRowMutesTheOutput) {
  Windowed w;
  ASSERT_NE(w.loop.audio.stream, nullptr);
  w.Picture(320, 224, 0xFF203040);
  w.Key(SDL_SCANCODE_F1);
  ASSERT_TRUE(w.port.menu.menu.open);
  TapTo(w, recomp::kRowSound);
  Tap(w, SDL_SCANCODE_RETURN);
  EXPECT_TRUE(w.port.menu.mute);
  ASSERT_TRUE(port::BeginPass(w.loop));
  port::RunPass(w.loop); // a menu pass applies it too
  EXPECT_EQ(SDL_GetAudioStreamGain(w.loop.audio.stream), 0.0f);
  Tap(w, SDL_SCANCODE_RETURN);
  ASSERT_TRUE(port::BeginPass(w.loop));
  port::RunPass(w.loop);
  EXPECT_EQ(SDL_GetAudioStreamGain(w.loop.audio.stream), 1.0f);
}

TEST_F(MenuGlueWindow, QuitChosenInTheMenuEndsTheLoop) {
  Windowed w;
  w.Picture(320, 224, 0xFF203040);
  w.Key(SDL_SCANCODE_F1);
  TapTo(w, recomp::kRowQuit);
  Tap(w, SDL_SCANCODE_RETURN);
  EXPECT_FALSE(w.port.menu.menu.open);
  EXPECT_FALSE(port::BeginPass(w.loop));
}

TEST_F(MenuGlueWindow, TheGameProgramOpensItsMenuAndShotsCarryTheNote) {
  front_test::PatternDisc disc;
  const std::string shot = disc.folder.File("shot.png");
  const front_test::AppResult run = front_test::RunApp(
      disc.folder.path,
      {"--disc", disc.paths.iso, "--backup", disc.folder.File("saves/backup.bin"), "--video", "software", "--scale",
       "1", "--unthrottled"},
      {"VANTOR_WINDOW_HIDDEN=1", "VANTOR_WINDOW_LOG=1", "VANTOR_WINDOW_KEYS=2:MINUS,4:F1,6:SHOT=" + shot + ",9:QUIT",
       "SDL_AUDIO_DRIVER=dummy"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("menu speed 50 slot 1 note \"SPEED 50%\""), std::string::npos) << run.err;

  testing_support::PngPicture picture;
  ASSERT_TRUE(testing_support::ReadPngPicture(shot, picture));
  ASSERT_LE(picture.height, 240u) << "one font pixel per picture pixel";
  // "SPEED 50%": a box 9 x 6 + 6 wide centred on the picture, its glyphs
  // 3 pixels in; nothing of the dimmed game picture under it is white.
  const int left = static_cast<int>(picture.width) / 2 - 30;
  const float top = 0.02f * static_cast<float>(picture.height);
  const std::set<std::pair<int, int>> white =
      hud_test::GlyphPixels("SPEED 50%", left + 3, static_cast<int>(top + 3.0f));
  for (int y = static_cast<int>(top); y < static_cast<int>(top + 14.0f); ++y)
    for (int x = left; x < left + 60; ++x)
      ASSERT_EQ(picture.pixels[size_t(y) * picture.width + size_t(x)] == 0x00FFFFFFu, white.count({x, y}) == 1)
          << x << "," << y;
}

TEST_F(MenuGlueWindow, DuringAReplayTheMenuMovesAndTheReplayGoesOnUnchanged) {
  front_test::PatternDisc disc;
  const std::string movie = disc.folder.File("replayed.txt");
  std::ofstream(movie) << "0 0000 0000\n2 0800 0000\n4 0000 0000\n";
  auto replay = [&](const std::string& name, const std::string& keys) {
    const std::string log = disc.folder.File(name);
    const front_test::AppResult run = front_test::RunApp(
        disc.folder.path,
        {"--disc", disc.paths.iso, "--backup", disc.folder.File("saves/backup.bin"), "--video", "software", "--scale",
         "1", "--unthrottled", "--movie", movie, "--frames", "10", "--hash-log", log},
        {"VANTOR_WINDOW_HIDDEN=1", "VANTOR_WINDOW_LOG=1", "VANTOR_WINDOW_KEYS=" + keys, "SDL_AUDIO_DRIVER=dummy"});
    EXPECT_EQ(run.status, 0) << run.err;
    return std::make_pair(run.err, front_test::ReadText(log));
  };
  const auto [plainErr, plain] = replay("plain.txt", "");
  // The menu opens in pass 3, goes down to the slot row, takes slot 2 and closes.
  const auto [menuErr, withMenu] = replay("menu.txt", "3:ESC,4:DOWN,5:DOWN,6:RIGHT,7:ESC");
  EXPECT_NE(menuErr.find(": menu speed 100 slot 2 note"), std::string::npos) << menuErr;
  EXPECT_NE(menuErr.find(": running speed 100 slot 2 note"), std::string::npos) << menuErr;
  EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 10);
  EXPECT_EQ(withMenu, plain) << "the frames the movie drives are the same";
}

} // namespace
