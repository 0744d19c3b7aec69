// The Steam card on the Game page: shown when one of Steam's tools is on the
// search path at the first frame, and kept for the whole run. The answer is
// cached per process, so each case draws the page in a fresh child.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app_session.h"
#include "files.h"

namespace fs = std::filesystem;

namespace {

constexpr char kCardChild[] = "SteamCardOnGamePage.DISABLED_Child";

// Height of the Game page's content.
float GamePageHeight() {
  ImGuiWindow* page = ImGui::FindWindowByName("##root/00000064");
  return page ? page->ContentSize.y : -1;
}

// Draws the Game page, takes Steam's tools off the search path, draws again,
// and leaves the page's height in $STEAM_TEST_HEIGHT_FILE.
TEST(SteamCardOnGamePage, DISABLED_Child) {
  launcher_test::AppSession s;
  s.Frames(4);
  const float first = GamePageHeight();
  ASSERT_GT(first, 0);
  s.env.Set("PATH", "/no/such/folder");
  s.Frames(4);
  EXPECT_EQ(GamePageHeight(), first);
  launcher_test::Write(std::getenv("STEAM_TEST_HEIGHT_FILE"), std::to_string(first));
}

// The page's height drawn in a child with this search path; -1 when the
// child failed.
float HeightWithPath(const std::string& path, const fs::path& height_file) {
  const pid_t child = fork();
  if (child == 0) {
    setenv("PATH", path.c_str(), 1);
    setenv("STEAM_TEST_HEIGHT_FILE", height_file.c_str(), 1);
    const std::string filter = std::string("--gtest_filter=") + kCardChild;
    execl("/proc/self/exe", "launcher_steam_card_child", filter.c_str(), "--gtest_also_run_disabled_tests",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return std::stof(launcher_test::Read(height_file));
}

TEST(SteamCardOnGamePage, ShownWithEitherToolForTheWholeRun) {
  test_disc::TempFolder folder;
  const fs::path none = folder.File("none"), steam = folder.File("steam"), steamos = folder.File("steamos");
  for (const fs::path& bin : {none, steam, steamos})
    fs::create_directories(bin);
  launcher_test::Write(steam / "steam", "");
  launcher_test::Write(steamos / "steamos-add-to-steam", "");

  const float without = HeightWithPath(none.string(), folder.File("h0"));
  const float with_steam = HeightWithPath(steam.string(), folder.File("h1"));
  const float with_steamos = HeightWithPath(steamos.string(), folder.File("h2"));
  ASSERT_GT(without, 0);
  // The card adds its gap, heading and row.
  EXPECT_GT(with_steam, without + 60);
  EXPECT_EQ(with_steamos, with_steam);
}

} // namespace
