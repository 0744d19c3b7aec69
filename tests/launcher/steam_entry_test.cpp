// Desktop entry files: the Exec line for program paths with awkward
// characters, read back the way a desktop reads it, and whole-file writes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "launcher/desktop_entry.h"
#include "launcher/steam.h"
#include "tools/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A desktop's reading of an Exec value as it stands in the file: the string
// escapes first, then "%%" as one '%', then the quoted arguments with their
// backslash escapes. Returns the argument list; a stray quote or escape
// gives an empty list.
std::vector<std::string> ExecArguments(const std::string& in_file) {
  std::string value;
  for (size_t i = 0; i < in_file.size(); ++i) {
    if (in_file[i] != '\\' || i + 1 == in_file.size()) {
      value += in_file[i];
      continue;
    }
    const char c = in_file[++i];
    value += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 's' ? ' ' : c;
  }
  std::string unpercented;
  for (size_t i = 0; i < value.size(); ++i) {
    unpercented += value[i];
    if (value[i] == '%') {
      if (i + 1 == value.size() || value[i + 1] != '%')
        return {}; // a field code
      ++i;
    }
  }
  std::vector<std::string> args;
  std::string arg;
  bool quoted = false, any = false;
  for (size_t i = 0; i < unpercented.size(); ++i) {
    const char c = unpercented[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\') {
        if (i + 1 == unpercented.size() || std::string("\"`$\\").find(unpercented[i + 1]) == std::string::npos)
          return {};
        arg += unpercented[++i];
      } else {
        if (c == '`' || c == '$')
          return {}; // reserved inside quotes unless escaped
        arg += c;
      }
    } else if (c == ' ') {
      if (any)
        args.push_back(arg);
      arg.clear();
      any = false;
    } else if (c == '"') {
      quoted = any = true;
    } else if (std::string("\\`$'\"<>~|&;*?#()").find(c) != std::string::npos) {
      return {}; // would need quoting
    } else {
      arg += c;
      any = true;
    }
  }
  if (quoted)
    return {};
  if (any)
    args.push_back(arg);
  return args;
}

// What those arguments start: the program and its arguments, with the
// shell that starts a path holding '%' taken away.
std::vector<std::string> Started(std::vector<std::string> args) {
  const std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$0\" \"$@\""};
  if (args.size() > shell.size() && std::equal(shell.begin(), shell.end(), args.begin()))
    args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(shell.size()));
  return args;
}

// The line after "Exec=" in an entry's text.
std::string ExecLine(const std::string& text) {
  const size_t at = text.find("\nExec=");
  if (at == std::string::npos)
    return {};
  const size_t begin = at + 6;
  return text.substr(begin, text.find('\n', begin) - begin);
}

const char* const kAwkwardPaths[] = {
    "/opt/skyrend/skyrend-launcher",
    "/home/player/My Games/Skyrend Launcher",
    "/home/player/\"quoted\"/skyrend-launcher",
    "/home/player/$HOME/`id`/skyrend-launcher",
    "/home/player/100%/skyrend %f %u",
    "/home/player/back\\slash\\n/skyrend-launcher",
    "/home/player/line\nbreak/tab\there/cr\r",
    "/home/player/it's; rm -rf ~ & echo | cat > x",
    "/home/player/trailing space /",
};

TEST(DesktopEntryExec, AwkwardPathsStartExactlyThatFile) {
  test_disc::TempFolder folder;
  const fs::path file = folder.File("x.desktop");
  for (const char* path : kAwkwardPaths) {
    ASSERT_TRUE(launcher::write_entry(file, "N", "C", launcher::exec_command(path) + " --play", ""));
    const std::string text = launcher_test::Read(file);
    EXPECT_EQ(Started(ExecArguments(ExecLine(text))), (std::vector<std::string>{path, "--play"})) << path;
    // The entry keeps its seven lines whatever the path holds.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << path;
  }
}

TEST(DesktopEntryExec, EscapesAsWritten) {
  struct Case {
    const char* path;
    const char* exec; // the Exec line's text in the file
  };
  const Case cases[] = {
      {"/opt/skyrend", R"("/opt/skyrend")"},
      {"/a b/c", R"("/a b/c")"},
      {"/a\"b", R"("/a\\"b")"},
      {"/$x/`y`", R"("/\\$x/\\`y\\`")"},
      {"/100%", R"("/100%%")"},
      {"/a\\b", R"("/a\\\\b")"},
      {"/a\nb", R"("/a\nb")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(launcher::escaped_value(launcher::exec_quoted(c.path)), c.exec) << c.path;
  // A path without '%' starts the command as it is; one with it goes
  // through the shell.
  EXPECT_EQ(launcher::exec_command("/a b/c"), launcher::exec_quoted("/a b/c"));
  EXPECT_EQ(launcher::escaped_value(launcher::exec_command("/100%")),
            R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" "/100%%")");
}

// The desktops' own readers: desktop-file-validate and GLib's gio launch
// (which refuses an entry whose program it can't find as a file) take the
// entry for every awkward path, and gio starts exactly that program with
// --play. Runs where both tools are installed.
TEST(DesktopEntryExec, DesktopsStartAwkwardPaths) {
  if (!launcher::on_path("gio") || !launcher::on_path("desktop-file-validate"))
    GTEST_SKIP() << "gio or desktop-file-validate not installed";
  test_disc::TempFolder folder;
  const fs::path mark = folder.File("mark");
  const fs::path entry = folder.File("x.desktop");
  for (const char* path : kAwkwardPaths) {
    // The same path inside the test's folder, with a program there that
    // notes how it was started.
    const fs::path program = fs::path(folder.path) / fs::path(path).relative_path();
    if (!program.has_filename())
      continue; // a folder
    fs::create_directories(program.parent_path());
    launcher_test::Write(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + mark.string() +
                                      ".part' && mv '" + mark.string() + ".part' '" + mark.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(launcher::write_entry(entry, "N", "C", launcher::exec_command(program.string()) + " --play", ""));

    EXPECT_EQ(launcher::run({"desktop-file-validate", entry.string()}), 0) << path;
    fs::remove(mark);
    ASSERT_EQ(launcher::run({"gio", "launch", entry.string()}), 0) << path;
    // gio returns once the program is started; it notes itself soon after.
    for (int i = 0; i < 2000 && !fs::exists(mark); ++i)
      usleep(5000);
    EXPECT_EQ(launcher_test::Read(mark), program.string() + "\n--play\n") << path;
  }
}

TEST(DesktopEntryFile, LinesInOrderWithAndWithoutIcon) {
  test_disc::TempFolder folder;
  const fs::path file = folder.File("skyrend.desktop");
  struct Case {
    const char* icon;
    const char* icon_line;
  };
  const Case cases[] = {{"/home/p/icons/skyrend.png", "Icon=/home/p/icons/skyrend.png\n"}, {"", ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(launcher::write_entry(file, "Skyrend", "Play Skyrend", "\"/opt/s\" --play", c.icon));
    EXPECT_EQ(launcher_test::Read(file), std::string("[Desktop Entry]\n"
                                                     "Type=Application\n"
                                                     "Name=Skyrend\n"
                                                     "Comment=Play Skyrend\n"
                                                     "Exec=\"/opt/s\" --play\n") +
                                             c.icon_line + "Terminal=false\nCategories=Game;\n");
  }
}

TEST(DesktopEntryFile, ReplacesWholeAndLeavesNothingBeside) {
  test_disc::TempFolder folder;
  const fs::path file = folder.File("skyrend.desktop");
  launcher_test::Write(file, std::string(4096, 'x') + "\nExec=/old/program\n");
  ASSERT_TRUE(launcher::write_entry(file, "N", "C", "\"/p\"", ""));
  EXPECT_EQ(launcher_test::Read(file),
            "[Desktop Entry]\nType=Application\nName=N\nComment=C\nExec=\"/p\"\nTerminal=false\nCategories=Game;\n");
  EXPECT_EQ(launcher_test::NamesIn(folder.path), 1);
}

TEST(DesktopEntryFile, UnwritablePlaceIsFalse) {
  test_disc::TempFolder folder;
  // A missing folder, and a folder standing where the file would go.
  EXPECT_FALSE(launcher::write_entry(folder.File("missing/x.desktop"), "N", "C", "\"/p\"", ""));
  fs::create_directory(folder.File("taken.desktop"));
  EXPECT_FALSE(launcher::write_entry(folder.File("taken.desktop"), "N", "C", "\"/p\"", ""));
  EXPECT_TRUE(fs::is_directory(folder.File("taken.desktop")));
  EXPECT_TRUE(fs::is_empty(folder.File("taken.desktop")));
}

} // namespace
