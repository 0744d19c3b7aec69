// The built-in file browser's listing: what shows, in which order, where it
// starts, and picking a folder or a file through it.

#include "app_session.h"

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "files.h"

namespace fs = std::filesystem;

namespace {

using launcher_test::AppSession;

// WCAG's relative luminance of an 8-bit sRGB colour, and the contrast ratio
// of two colours (1 for equal ones, 21 for black on white).
double Luminance(const Uint8* rgb) {
  double sum = 0;
  const double weights[3] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double v = rgb[i] / 255.0;
    sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double Contrast(const Uint8* a, const Uint8* b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> Names(const App& app) {
  std::vector<std::string> names;
  for (const App::BrowseEntry& e : app.browse_entries)
    names.push_back(e.name + (e.is_dir ? "/" : ""));
  return names;
}

TEST(FileBrowser, ListsFoldersFirstAndOnlyDiscImages) {
  AppSession s;
  const fs::path discs = fs::path(s.folder.path) / "discs";
  fs::create_directories(discs / "beta");
  fs::create_directories(discs / "Alpha");
  fs::create_directories(discs / ".hidden");
  for (const char* name : {"game.CUE", "game.bin", "b.iso", "A.chd", ".secret.cue", "notes.txt", "x.mds", "noext"})
    launcher_test::Write(discs / name, "");
  fs::create_symlink(discs / "beta", discs / "link");

  s.app->list_folder(discs / "");
  EXPECT_EQ(s.app->browse_dir, discs);
  EXPECT_EQ(Names(*s.app),
            (std::vector<std::string>{"Alpha/", "beta/", "link/", "A.chd", "b.iso", "game.CUE", "x.mds"}));
  EXPECT_TRUE(s.app->browser_top);

  s.app->list_folder(discs / "missing");
  EXPECT_TRUE(s.app->browse_entries.empty());
}

TEST(FileBrowser, StartsBesideTheGameFileElseAtHome) {
  AppSession s;
  s.env.Set("HOME", s.folder.path.c_str());
  const fs::path discs = fs::path(s.folder.path) / "discs";
  fs::create_directories(discs);
  s.app->open_browser();
  EXPECT_EQ(s.app->browse_dir, fs::path(s.folder.path).lexically_normal());
  EXPECT_TRUE(s.app->browser_open);

  s.app->game_file = (discs / "game.cue").string();
  s.app->open_browser();
  EXPECT_EQ(s.app->browse_dir, discs);
  // The game file's folder is gone: home again.
  s.app->game_file = (fs::path(s.folder.path) / "gone" / "game.cue").string();
  s.app->open_browser();
  EXPECT_EQ(s.app->browse_dir, fs::path(s.folder.path).lexically_normal());
}

TEST(FileBrowser, PickingAFolderThenAFile) {
  AppSession s;
  const fs::path discs = fs::path(s.folder.path) / "discs";
  fs::create_directories(discs / "sub");
  launcher_test::Write(discs / "sub" / "game.mds", "");
  s.app->game_file = (discs / "none.cue").string();
  s.Frames(2);
  s.app->open_browser();
  s.Frames(3);
  ASSERT_TRUE(s.app->popup_open);
  // The list's first row, the up row, has the focus; the next is sub/.
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_Space);
  EXPECT_EQ(s.app->browse_dir, discs / "sub");
  EXPECT_TRUE(s.app->popup_open);
  s.Frames(2);
  s.Press(ImGuiKey_DownArrow);
  s.Press(ImGuiKey_Space);
  EXPECT_EQ(s.app->game_file, (discs / "sub" / "game.mds").string());
  EXPECT_EQ(s.app->verdict.state, launcher::kAccepted);
  EXPECT_FALSE(s.app->popup_open);
}

TEST(FileBrowser, EscapeClosesItUnchanged) {
  AppSession s;
  s.app->game_file = "kept.cue";
  s.Frames(2);
  s.app->open_browser();
  s.Frames(3);
  ASSERT_TRUE(s.app->popup_open);
  s.Press(ImGuiKey_Escape);
  EXPECT_FALSE(s.app->popup_open);
  EXPECT_EQ(s.app->game_file, "kept.cue");
}

TEST(FileBrowser, ChooseWithoutASystemDialogOpensTheBrowser) {
  AppSession s;
  // No portal and no zenity: SDL answers that it has no dialog driver.
  s.env.Set("SDL_FILE_DIALOG_DRIVER", "unavailable");
  const fs::path discs = fs::path(s.folder.path) / "discs";
  fs::create_directories(discs);
  s.app->game_file = (discs / "old.cue").string();
  s.Frames(2);
  // Choose… is the page's first item; Space presses it from the keyboard,
  // which asks for the system dialog.
  s.EnterPage();
  ASSERT_FALSE(ui::gamepad_in_use());
  s.Press(ImGuiKey_Space);
  s.Frames(2);
  EXPECT_TRUE(s.app->popup_open);
  EXPECT_EQ(s.app->browse_dir, discs);
  {
    std::lock_guard<std::mutex> lock(s.app->pending_mutex);
    EXPECT_FALSE(s.app->dialog_failed);
  }
  // The browser works as it does for a gamepad: Escape closes it, and the
  // next Choose… tries the system dialog again before falling back again.
  s.Press(ImGuiKey_Escape);
  EXPECT_FALSE(s.app->popup_open);
  s.app->choose_game_file();
  s.Frames(3);
  EXPECT_TRUE(s.app->popup_open);
}

TEST(FileBrowser, TheCancelButtonStandsOutInBothPalettes) {
  for (bool dark : {true, false}) {
    SDL_Surface* target = SDL_CreateSurface(980, 660, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
      AppSession s({}, renderer);
      ui::set_dark(dark);
      ui::apply_style(1.0f);
      s.Frames(2);
      s.app->open_browser();
      s.Frames(4);
      ASSERT_TRUE(s.app->popup_open);
      SDL_Surface* shot = SDL_RenderReadPixels(renderer, nullptr);
      ASSERT_NE(shot, nullptr) << SDL_GetError();
      SDL_Surface* rgba = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_RGBA32);
      SDL_DestroySurface(shot);
      ASSERT_NE(rgba, nullptr);
      auto at = [&](int x, int y) { return static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4; };

      // Cancel, 110 x 36, stands in the popup's bottom left corner inside
      // its 18 px padding.
      const ImGuiWindow* popup = ImGui::FindWindowByName("##browse");
      ASSERT_NE(popup, nullptr);
      const int left = static_cast<int>(popup->Pos.x) + 18;
      const int middle = static_cast<int>(popup->Pos.y + popup->Size.y) - 18 - 18;
      const Uint8* surface = at(left - 9, middle);
      const Uint8* fill = at(left + 10, middle);
      // As clear against the popup as a switch's track.
      EXPECT_GE(Contrast(fill, surface), 1.3) << (dark ? "dark" : "light");
      double text = 1;
      for (int y = middle - 8; y <= middle + 8; ++y)
        for (int x = left + 20; x < left + 90; ++x)
          text = std::max(text, Contrast(at(x, y), fill));
      EXPECT_GE(text, 7.0) << (dark ? "dark" : "light");
      SDL_DestroySurface(rgba);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(target);
  }
}

} // namespace
