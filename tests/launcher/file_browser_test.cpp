// The built-in file browser's listing: what shows, in which order, where it
// starts, and picking a folder or a file through it.

#include "app_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files.h"

namespace fs = std::filesystem;

namespace {

using launcher_test::AppSession;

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

} // namespace
