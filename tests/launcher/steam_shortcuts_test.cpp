// Steam shortcuts: the search-path test behind the Steam card, running
// Steam's tools, and the whole job against stand-in tools that log what they
// were given and end with a chosen status.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "environment.h"
#include "files.h"
#include "launcher/steam.h"
#include "tools/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs in a folder and comes back to the old one.
class ScopedWorkingFolder {
public:
  // The old folder is read in the initialiser, before the body changes it. An object declared
  // after a TempFolder is destroyed first, so the process has left that folder before the
  // TempFolder object goes.
  explicit ScopedWorkingFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~ScopedWorkingFolder() { fs::current_path(old_); }

private:
  fs::path old_;
};

// The refusing and killed kinds all log their call before they end, so the tests can count
// attempts as well as see the result.
enum class Tool { kTakes, kRefuses, kRefusesSecond, kIsKilled };

// A shell script standing in for one of Steam's tools: it logs its name and
// first argument to $STEAM_TEST_LOG, then ends as asked.
void MakeTool(const fs::path& bin, const char* name, Tool tool) {
  std::string script = "#!/bin/sh\n"
                       "called_before=no\n"
                       "[ -s \"$STEAM_TEST_LOG\" ] && called_before=yes\n"
                       "printf '%s %s\\n' \"${0##*/}\" \"$1\" >> \"$STEAM_TEST_LOG\"\n";
  // The first call finds an empty or missing log, skips this exit and reaches the "exit 0" below;
  // the second finds a line in the log and ends with 1.
  if (tool == Tool::kRefusesSecond)
    script += "[ $called_before = yes ] && exit 1\n";
  // "$$" is the script's own process, so the killed kind dies by a signal and has no exit status
  // at all, unlike a refusal with status 1.
  script += tool == Tool::kRefuses ? "exit 1\n" : tool == Tool::kIsKilled ? "kill -9 $$\n" : "exit 0\n";
  launcher_test::Write(bin / name, script);
  // A newly written file isn't executable; the owner needs both read and execute permission for a
  // script to start.
  fs::permissions(bin / name, fs::perms::owner_all);
}

TEST(SteamPath, FoundOnlyInTheSearchPathsFolders) {
  test_disc::TempFolder folder;
  const fs::path bin = folder.File("bin"), here = folder.File("here");
  fs::create_directories(bin / "a-folder");
  fs::create_directories(here);
  launcher_test::Write(bin / "plain-file", "not a program");
  launcher_test::Write(here / "only-here", "");
  // The working folder holds "only-here", so a search that took an empty PATH element for the
  // current folder would find it and fail the cases below.
  ScopedWorkingFolder cwd(here);
  launcher_test::ScopedEnvironment env;
  struct Case {
    const char* path; // null: PATH unset
    const char* name;
    bool found;
  };
  // Four elements: a folder that doesn't exist, an empty one, bin, and an empty one at the end.
  // The search has to get past the first two to reach bin. The string outlives the table, which
  // keeps pointers into it.
  const std::string in_bin = "/no/such/folder::" + bin.string() + ":";
  const Case cases[] = {
      {in_bin.c_str(), "a-folder", true},   // any kind of file counts
      {in_bin.c_str(), "plain-file", true}, // executable or not
      {in_bin.c_str(), "missing", false},
      {":", "only-here", false}, // empty elements don't mean the working folder
      {"::", "only-here", false},
      {"", "only-here", false},
      {nullptr, "sh", true}, // the default folders
      {nullptr, "only-here", false},
      {"/usr/bin:/bin", "only-here", false},
  };
  for (const Case& c : cases) {
    env.Set("PATH", c.path);
    EXPECT_EQ(launcher::on_path(c.name), c.found) << (c.path ? c.path : "(unset)") << " " << c.name;
  }
}

TEST(SteamCard, OfferedWithEitherTool) {
  struct Case {
    bool steam, steamos, offered;
  };
  const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const Case& c : cases) {
    // A new folder for each case keeps a tool made for one case from being found in the next.
    test_disc::TempFolder folder;
    launcher_test::ScopedEnvironment env;
    // PATH names only the temporary folder, so a Steam installed on the machine can't change the
    // outcome. The colons add empty elements at both ends, which must not matter.
    env.Set("PATH", (":" + folder.path + ":").c_str());
    if (c.steam)
      MakeTool(folder.path, "steam", Tool::kTakes);
    if (c.steamos)
      MakeTool(folder.path, "steamos-add-to-steam", Tool::kTakes);
    EXPECT_EQ(can_add_to_steam(), c.offered) << c.steam << c.steamos;
  }
}

TEST(SteamRun, ExitStatusOrFailure) {
  launcher_test::ScopedEnvironment env;
  env.Set("PATH", "/usr/bin:/bin");
  struct Case {
    std::vector<std::string> command;
    int result;
  };
  // A normal end gives the exit status, a program that can't be found gives 127 as in a shell, and
  // death by a signal or an empty command gives -1. Status 255 is included because it has the same
  // low eight bits as -1 and must stay distinct. After "sh -c script" the next words become $0 and
  // $1, so the fourth command succeeds only if the space and the dollar sign arrive untouched.
  const Case cases[] = {
      {{"sh", "-c", "exit 0"}, 0},
      {{"sh", "-c", "exit 3"}, 3},
      {{"sh", "-c", "exit 255"}, 255},
      {{"sh", "-c", "[ \"$0\" = 'a b' ] && [ \"$1\" = '$c' ]", "a b", "$c"}, 0}, // arguments as they stand
      {{"skyrend-no-such-program"}, 127},
      {{"sh", "-c", "kill -9 $$"}, -1},
      {{}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(launcher::run(c.command), c.result) << (c.command.empty() ? "(none)" : c.command.back());
}

TEST(SteamLink, PercentEncoding) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  // Letters, digits and "-._~" stay; every other byte becomes '%' and two upper-case hex digits.
  // The slash is encoded too, so a whole path fits in one piece of a link. Encoding goes by bytes,
  // not characters: the two bytes C3 A9 give "%C3%A9", also where char is signed and they are
  // negative.
  const Case cases[] = {
      {"/home/a b/x.desktop", "%2Fhome%2Fa%20b%2Fx.desktop"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"%?#&+=:;'\"\\", "%25%3F%23%26%2B%3D%3A%3B%27%22%5C"},
      {"\xC3\xA9\x7F\x01", "%C3%A9%7F%01"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(launcher::percent_encoded(c.text), c.encoded) << c.text;
}

TEST(SteamMarker, EmptiedOrMadeButNeverThroughALink) {
  test_disc::TempFolder folder;
  const fs::path marker = folder.File("marker"), other = folder.File("someone's file");

  launcher::touch_marker(marker.c_str());
  EXPECT_TRUE(fs::is_regular_file(marker));
  EXPECT_EQ(fs::file_size(marker), 0u);
  // Nine bytes of old content must shrink to none, so opening the existing file without truncating
  // it would not be enough.
  launcher_test::Write(marker, "left over");
  launcher::touch_marker(marker.c_str());
  EXPECT_EQ(fs::file_size(marker), 0u);

  // A symbolic link, and a second name of another file, stay as they are.
  fs::remove(marker);
  launcher_test::Write(other, "precious");
  fs::create_symlink(other, marker);
  launcher::touch_marker(marker.c_str());
  EXPECT_TRUE(fs::is_symlink(marker));
  EXPECT_EQ(launcher_test::Read(other), "precious");
  fs::remove(marker);
  // Unlike the symbolic link, this name is itself a regular file, so refusing links by file type
  // wouldn't protect the other file; the link count of two is what gives it away.
  fs::create_hard_link(other, marker);
  launcher::touch_marker(marker.c_str());
  EXPECT_EQ(launcher_test::Read(other), "precious");
}

// The whole job in a home of its own, with the stand-in tools in bin and the
// launcher at an awkward path.
class AddToSteam : public ::testing::Test {
protected:
  // PATH holds only Bin(), so each test decides with MakeTool which tools exist. APPDIR is unset,
  // which leaves the entries without an icon unless a test sets it. The log isn't made here: its
  // absence means that no tool has run.
  void SetUp() override {
    fs::create_directories(Bin());
    fs::create_directories(Home());
    env.Set("HOME", Home().c_str());
    env.Set("PATH", Bin().c_str());
    env.Set("APPIMAGE", kSelf);
    env.Set("APPDIR", nullptr);
    env.Set("STEAM_TEST_LOG", Log().c_str());
  }
  fs::path Bin() const { return folder.File("bin"); }
  fs::path Home() const { return folder.File("home dir"); }
  fs::path Log() const { return folder.File("tools.log"); }
  fs::path Entries() const { return Home() / ".local/share/applications"; }
  std::string Logged() const { return launcher_test::Read(Log()); }

  // The space, quotes, dollar sign and percent sign each need care in an Exec line. A quote or
  // dollar sign gets a backslash for the quoted argument, and that backslash is doubled for the
  // desktop file's string value; '%' becomes "%%".
  static constexpr char kSelf[] = "/opt/My Games/\"Sky\" $rend 100%/skyrend-launcher";
  // The '%' has the shell start it (see desktop_entry.h).
  static constexpr char kSelfExec[] =
      R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" "/opt/My Games/\\"Sky\\" \\$rend 100%%/skyrend-launcher")";
  // The program is named by the last part of kSelf alone, without its folders.
  static constexpr char kFailure[] =
      "Steam didn't take the shortcuts. Is Steam running? You can add skyrend-launcher with Steam's "
      "\"Add a Non-Steam Game\" instead (launch option --play to skip the launcher).";
  static constexpr char kSuccess[] =
      "Added \"Skyrend\" and \"Skyrend Launcher\" to Steam (Library, Non-Steam). If you move this file, add them again.";

  test_disc::TempFolder folder;
  launcher_test::ScopedEnvironment env;
};

TEST_F(AddToSteam, BothEntriesWrittenAndRegistered) {
  MakeTool(Bin(), "steamos-add-to-steam", Tool::kTakes);
  MakeTool(Bin(), "steam", Tool::kTakes); // not used while the other tool is there
  std::string message;
  EXPECT_TRUE(add_to_steam(message));
  EXPECT_EQ(message, kSuccess);
  // Comparing the whole log fixes the order, game entry first, and rules out any call of the
  // "steam" tool, which would have added a line of its own.
  EXPECT_EQ(Logged(), "steamos-add-to-steam " + (Entries() / "skyrend.desktop").string() + "\n" +
                          "steamos-add-to-steam " + (Entries() / "skyrend-launcher.desktop").string() + "\n");
  // The shell in kSelfExec receives the launcher's path as $0 and "--play" through "$@", so the
  // option still reaches the launcher. Comparing the full text also shows that there is no Icon
  // line.
  EXPECT_EQ(launcher_test::Read(Entries() / "skyrend.desktop"),
            std::string("[Desktop Entry]\nType=Application\nName=Skyrend\nComment=Play Skyrend\nExec=") + kSelfExec +
                " --play\nTerminal=false\nCategories=Game;\n");
  EXPECT_EQ(launcher_test::Read(Entries() / "skyrend-launcher.desktop"),
            std::string("[Desktop Entry]\nType=Application\nName=Skyrend Launcher\n"
                        "Comment=Game file, features and controllers for Skyrend\nExec=") +
                kSelfExec + "\nTerminal=false\nCategories=Game;\n");
  EXPECT_TRUE(fs::is_directory(Home() / ".local/share/icons"));
}

TEST_F(AddToSteam, SecondRunReplacesTheSameFilesWithTheSameResult) {
  MakeTool(Bin(), "steamos-add-to-steam", Tool::kTakes);
  std::string first, second;
  ASSERT_TRUE(add_to_steam(first));
  const std::string game = launcher_test::Read(Entries() / "skyrend.desktop");
  const std::string launcher = launcher_test::Read(Entries() / "skyrend-launcher.desktop");
  // The filler is far longer than a real entry, so writing over it without dropping the old
  // content would leave a tail of '#' and fail the comparison.
  launcher_test::Write(Entries() / "skyrend.desktop", std::string(8192, '#'));
  EXPECT_TRUE(add_to_steam(second));
  EXPECT_EQ(second, first);
  EXPECT_EQ(launcher_test::Read(Entries() / "skyrend.desktop"), game);
  EXPECT_EQ(launcher_test::Read(Entries() / "skyrend-launcher.desktop"), launcher);
  // Exactly two names also means that no temporary or backup file stays behind.
  EXPECT_EQ(launcher_test::NamesIn(Entries()), 2);
}

TEST_F(AddToSteam, ARefusedOrKilledToolIsAFailure) {
  struct Case {
    Tool tool;
    int calls; // the launcher entry is tried only after the game entry was taken
  };
  const Case cases[] = {{Tool::kRefuses, 1}, {Tool::kRefusesSecond, 2}, {Tool::kIsKilled, 1}};
  for (const Case& c : cases) {
    // Without this the kRefusesSecond script would find the previous case's line and refuse its
    // first call, and the counts would add up across cases. Removing a log that doesn't exist yet
    // is no error.
    fs::remove(Log());
    MakeTool(Bin(), "steamos-add-to-steam", c.tool);
    std::string message;
    EXPECT_FALSE(add_to_steam(message));
    EXPECT_EQ(message, kFailure);
    const std::string log = Logged();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.calls) << log;
    // In the first case only the game entry was offered to the tool, yet the launcher entry is on
    // disk: both files are written before any tool is called.
    EXPECT_TRUE(fs::exists(Entries() / "skyrend-launcher.desktop"));
  }
}

TEST_F(AddToSteam, SteamClientLinkWhenOnlySteamIsThere) {
  MakeTool(Bin(), "steam", Tool::kTakes);
  std::string message;
  EXPECT_TRUE(add_to_steam(message));
  EXPECT_EQ(message, kSuccess);
  const std::string encoded_entries = launcher::percent_encoded(Entries().string());
  // Encoding works byte by byte, so the encoded folder followed by "%2F" and a plain file name
  // equals the encoding of the whole path.
  EXPECT_EQ(Logged(), std::string("steam steam://addnonsteamgame/") + encoded_entries + "%2Fskyrend.desktop\n" +
                          "steam steam://addnonsteamgame/" + encoded_entries + "%2Fskyrend-launcher.desktop\n");
  // The expected log was built with the same percent_encoded as the job uses, so this literal text
  // checks the encoding independently.
  EXPECT_NE(encoded_entries.find("home%20dir%2F.local%2Fshare%2Fapplications"), std::string::npos);
  // symlink_status looks at the name itself, so a marker that is a link counts as present even
  // when its target doesn't exist.
  EXPECT_TRUE(fs::exists(fs::symlink_status(launcher::kAddNonSteamGameMarker)));
}

TEST_F(AddToSteam, NoSteamToolAtAll) {
  std::string message;
  EXPECT_FALSE(add_to_steam(message));
  EXPECT_EQ(message, kFailure);
}

TEST_F(AddToSteam, StopsBeforeSteamWhenAnythingIsMissing) {
  MakeTool(Bin(), "steamos-add-to-steam", Tool::kTakes);
  std::string message;

  // An unset HOME is an error, while an empty one is accepted; EmptyHomeMeansTheWorkingFolder
  // covers the latter.
  env.Set("HOME", nullptr);
  EXPECT_FALSE(add_to_steam(message));
  EXPECT_EQ(message, "No home folder.");
  env.Set("HOME", Home().c_str());

  // A file where the entries folder should be.
  fs::create_directories(Entries().parent_path());
  // Only the parent was created, so the name is free for this file. A file in the way stops the
  // folder from being made even for root, which removed permissions wouldn't.
  launcher_test::Write(Entries(), "");
  EXPECT_FALSE(add_to_steam(message));
  EXPECT_EQ(message, "Can't write the shortcuts in " + Entries().string() + ".");
  // One check serves both failures, since any call of the tool would have created the log.
  EXPECT_FALSE(fs::exists(Log()));
}

TEST_F(AddToSteam, EmptyHomeMeansTheWorkingFolder) {
  MakeTool(Bin(), "steamos-add-to-steam", Tool::kTakes);
  const fs::path here = folder.File("here");
  fs::create_directories(here);
  ScopedWorkingFolder cwd(here);
  // Entry paths become relative with an empty HOME, so the change of working folder above also
  // keeps the files inside the temporary folder.
  env.Set("HOME", "");
  std::string message;
  EXPECT_TRUE(add_to_steam(message));
  EXPECT_TRUE(fs::exists(here / ".local/share/applications/skyrend.desktop"));
}

TEST_F(AddToSteam, IconCopiedFromTheAppFolder) {
  MakeTool(Bin(), "steamos-add-to-steam", Tool::kTakes);
  const fs::path appdir = folder.File("app dir"), icon = Home() / ".local/share/icons/skyrend.png";
  fs::create_directories(appdir);
  env.Set("APPDIR", appdir.c_str());
  std::string message;

  // No icon in the app folder: no Icon line.
  ASSERT_TRUE(add_to_steam(message));
  EXPECT_EQ(launcher_test::Read(Entries() / "skyrend.desktop").find("Icon="), std::string::npos);
  EXPECT_FALSE(fs::exists(icon));

  // An icon replaces an older copy, and both entries name it.
  launcher_test::Write(appdir / "skyrend.png", "picture");
  fs::create_directories(icon.parent_path());
  // The different text shows that an existing copy is overwritten rather than kept.
  launcher_test::Write(icon, "older picture");
  ASSERT_TRUE(add_to_steam(message));
  EXPECT_EQ(launcher_test::Read(icon), "picture");
  for (const char* name : {"skyrend.desktop", "skyrend-launcher.desktop"}) {
    const std::string text = launcher_test::Read(Entries() / name);
    // Matching from the line break before "Icon=" to the Terminal line fixes the line's place as
    // well as its path, whose space stays unescaped here.
    EXPECT_NE(text.find("\nIcon=" + icon.string() + "\nTerminal=false\n"), std::string::npos) << name;
  }
}

TEST_F(AddToSteam, WithoutAppImageTheRunningProgramIsNamed) {
  // A refusing tool is needed because the program's name appears in the failure message and not in
  // the success one.
  MakeTool(Bin(), "steamos-add-to-steam", Tool::kRefuses);
  // An empty APPIMAGE counts as none, so the path comes from the running executable, here the test
  // program itself.
  env.Set("APPIMAGE", "");
  std::string message;
  EXPECT_FALSE(add_to_steam(message));
  const fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_NE(message.find("You can add " + self.filename().string() + " with"), std::string::npos) << message;
  // The path is simply quoted, with no shell in front, because it is expected to hold no '%'. The
  // comparison relies on the test program's path having no character that needs escaping.
  EXPECT_NE(launcher_test::Read(Entries() / "skyrend-launcher.desktop").find("\nExec=\"" + self.string() + "\"\n"),
            std::string::npos);
}

} // namespace
