/*
 * Checks the Ini class at two levels: its grammar on lines held in memory, and its load and save
 * on real files. The in-memory tests build an Ini through Of, then compare what get returns or
 * what set leaves in lines. The file tests use the Scratch fixture, whose helpers put input into a
 * scratch folder and read the result back. There the usual path is load, edit, save and compare
 * bytes, since a save must keep whatever no edit touched. The failure tests also count the
 * folder's entries, to show that no temporary file stays behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "scratch.h"
#include "settings/ini.h"

using recomp::Ini;
using settings_test::Scratch;
using Lines = std::vector<std::string>;

namespace {

// Puts the lines straight into the object, so the grammar tests need neither load nor save. The
// file name is there only because the constructor takes one.
Ini Of(Lines lines) {
  Ini ini("unused.ini");
  ini.lines = std::move(lines);
  return ini;
}

} // namespace

TEST(IniGrammar, GetFindsTheFirstMatchingKeyLine) {
  struct Case {
    const char* what;
    Lines lines;
    const char* section;
    const char* key;
    const char* expected;
  };
  // An empty expected value means "not found" here, but get gives the same empty string for a key
  // whose value is empty, so callers can't tell the two apart. A line is split at its first =,
  // which is why a=b=c yields b=c. The heading test comes before that split, or [a=b] would be
  // read as a key.
  const Case cases[] = {
      {"key before any section is in the empty section", {"preset=enhanced"}, "features", "preset", ""},
      {"empty section name", {"preset=enhanced"}, "", "preset", "enhanced"},
      {"spaces around section and key", {" [ features ] ", "  preset = custom  "}, "features", "preset", "custom"},
      {"tabs and CRs trimmed", {"\t[features]\r", "\tpreset\t=\tpure\r"}, "features", "preset", "pure"},
      {"hash comment", {"[s]", "# a=1"}, "s", "# a", ""},
      {"semicolon comment", {"[s]", ";a=1"}, "s", ";a", ""},
      {"no comment after a value", {"[s]", "a=1 # x"}, "s", "a", "1 # x"},
      {"quotes are part of the value", {"[s]", "a = 'b' ; c"}, "s", "a", "'b' ; c"},
      {"value holds =", {"[s]", "a=b=c"}, "s", "a", "b=c"},
      {"empty key", {"[s]", "=v"}, "s", "", "v"},
      {"[a=b] is a section", {"[a=b]", "k=1"}, "a=b", "k", "1"},
      {"text after ] is no section line", {"[s]", "k=1", "[t] ; x", "k=2"}, "s", "k", "1"},
      {"[] names the empty section", {"k=0", "[x]", "[]", "k=1"}, "", "k", "0"},
      {"first occurrence wins across repeated sections", {"[s]", "k=1", "[t]", "[s]", "k=2"}, "s", "k", "1"},
      {"first duplicate key wins", {"[s]", "k=1", "k=2"}, "s", "k", "1"},
      {"case matters in sections", {"[S]", "k=1"}, "s", "k", ""},
      {"case matters in keys", {"[s]", "K=1"}, "s", "k", ""},
      {"form feed is not trimmed", {"[s]", "k=\f1"}, "s", "k", "\f1"},
      {"line without = is ignored", {"[s]", "k", "k=2"}, "s", "k", "2"},
      {"missing key", {"[s]", "a=1"}, "s", "b", ""},
  };
  for (const Case& c : cases) {
    const Ini ini = Of(c.lines);
    EXPECT_EQ(ini.get(c.section, c.key), c.expected) << c.what;
  }
}

TEST(IniGrammar, SetChangesOrAddsExactlyOneLine) {
  struct Case {
    const char* what;
    Lines before;
    const char* section;
    const char* key;
    const char* value;
    Lines after;
  };
  // A new key goes after the last line of the section's last occurrence, with blank lines and
  // comments counted as its lines: d lands behind c=3, not behind a=1. A missing section is
  // appended at the end, with a blank line before it unless the file has no lines or already ends
  // in an empty one. A rewritten line loses its old spacing, so "a = 1" becomes "a=2".
  const Case cases[] = {
      {"empty file gets no leading blank line", {}, "features", "preset", "pure", {"[features]", "preset=pure"}},
      {"added after the blank line of its section",
       {"[features]", "a=1", "", "[keyboard1]"}, "features", "b", "1",
       {"[features]", "a=1", "", "b=1", "[keyboard1]"}},
      {"only the first duplicate is rewritten",
       {"[features]", "a = 1", "a=3"}, "features", "a", "2", {"[features]", "a=2", "a=3"}},
      {"empty section gets the key right after its heading",
       {"[features]", "[audio]"}, "features", "x", "1", {"[features]", "x=1", "[audio]"}},
      {"missing section after a last line", {"muted=1"}, "audio", "k", "v", {"muted=1", "", "[audio]", "k=v"}},
      {"missing section after a blank last line", {"muted=1", ""}, "audio", "k", "v", {"muted=1", "", "[audio]", "k=v"}},
      {"a line of spaces counts as not empty", {"[a]", "  "}, "b", "k", "v", {"[a]", "  ", "", "[b]", "k=v"}},
      {"added to the occurrence holding the last line",
       {"[s]", "a=1", "[t]", "b=2", "[s]", "c=3", "[u]"}, "s", "d", "4",
       {"[s]", "a=1", "[t]", "b=2", "[s]", "c=3", "d=4", "[u]"}},
      {"empty repeated section: after its last heading",
       {"[s]", "[t]", "[s]"}, "s", "k", "v", {"[s]", "[t]", "[s]", "k=v"}},
      {"comments count as lines of the section",
       {"[s]", "# note", "[t]"}, "s", "k", "v", {"[s]", "# note", "k=v", "[t]"}},
      {"value is stored untrimmed", {"[s]", "k=1"}, "s", "k", " a ", {"[s]", "k= a "}},
      {"clearing keeps the line", {"[s]", "k=1"}, "s", "k", "", {"[s]", "k="}},
      {"empty section before any heading", {"k=1", "[s]"}, "", "j", "2", {"k=1", "j=2", "[s]"}},
  };
  for (const Case& c : cases) {
    Ini ini = Of(c.before);
    EXPECT_TRUE(ini.set(c.section, c.key, c.value)) << c.what;
    EXPECT_EQ(ini.lines, c.after) << c.what;
    // set stores the value as given while get trims it, so " a " is kept in the line but reads
    // back as "a". Comparing with the raw value would fail for that case.
    EXPECT_EQ(ini.get(c.section, c.key), recomp::Trimmed(c.value)) << c.what;
  }
}

TEST(IniGrammar, SetRefusesTextThatWouldSplitTheLine) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // A lone CR at the end of a value is refused as well as an LF: written before the LF it would
  // read back as part of the line end and be lost. Section and key are held to the same rule as
  // the value.
  const Case cases[] = {
      {"features", "preset", "pure\nhack=1"},
      {"features", "preset", "pure\r\n[keyboard1]"},
      {"features", "preset", "pure\r"},
      {"features", "pre\nset", "pure"},
      {"feat\nures", "preset", "pure"},
      {"new\nsection", "k", "v"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so a refused set that still altered a line shows up in the case
    // that caused it.
    Ini ini = Of({"[features]", "preset=enhanced"});
    EXPECT_FALSE(ini.set(c.section, c.key, c.value)) << c.section << "/" << c.key << "/" << c.value;
    EXPECT_EQ(ini.lines, (Lines{"[features]", "preset=enhanced"}));
  }
}

using IniFile = Scratch;

// A hand-edited file: comments, blank lines, odd spacing, unknown sections,
// duplicates and a key before any section.
constexpr const char* kHandEdited =
    "; written by hand\n"
    "top=level\n"
    "\n"
    "[features]\n"
    "  preset = custom   \n"
    "# keep me\n"
    "widescreen=1\n"
    "widescreen=0\n"
    "\n"
    "[mystery]\n"
    "\tanswer\t=\t42\n"
    "no equals here\n"
    "[keyboard1]\n"
    "up=Up\n";

TEST_F(IniFile, RewritesKeepEveryUntouchedByte) {
  struct Case {
    const char* what;
    std::function<void(Ini&)> edit;
    std::string expected;
  };
  const std::string original = kHandEdited;
  // Builds the expected file from the original by swapping the first occurrence of a piece of
  // text. The piece must occur in it: otherwise find gives npos and replace throws
  // std::out_of_range.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = original;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Only the edited line may lose its odd spacing; the tabs, comments and duplicates elsewhere
  // stay byte for byte. The hud case shows the insertion rule on disk: the blank line before
  // [mystery] belongs to features, so hud=1 comes after it.
  const Case cases[] = {
      {"no edit", [](Ini&) {}, original},
      {"set an existing key", [](Ini& ini) { ini.set("features", "preset", "pure"); },
       replaced("  preset = custom   \n", "preset=pure\n")},
      {"set a key of an unknown section", [](Ini& ini) { ini.set("mystery", "answer", "43"); },
       replaced("\tanswer\t=\t42\n", "answer=43\n")},
      {"add a key to an existing section", [](Ini& ini) { ini.set("features", "hud", "1"); },
       replaced("\n[mystery]", "\nhud=1\n[mystery]")},
      {"add a section", [](Ini& ini) { ini.set("gamepad1", "up", "dpup"); },
       original + "\n[gamepad1]\nup=dpup\n"},
      {"clear a value", [](Ini& ini) { ini.set("keyboard1", "up", ""); }, replaced("up=Up\n", "up=\n")},
      {"remove a line", [](Ini& ini) { std::erase(ini.lines, "# keep me"); },
       replaced("# keep me\n", "")},
  };
  for (const Case& c : cases) {
    // Each case saves over the same file, so the original has to be written again before the next
    // one loads it.
    const auto path = File("settings.ini");
    Write(path, original);
    Ini ini(path);
    ini.load();
    c.edit(ini);
    ASSERT_TRUE(ini.save()) << c.what;
    EXPECT_EQ(Read(path), c.expected) << c.what;

    // What was written reads back as the lines that were saved.
    Ini again(path);
    again.load();
    EXPECT_EQ(again.lines, ini.lines) << c.what;
  }
}

TEST_F(IniFile, BrokenInputReadsAsLinesWithoutFailing) {
  std::string binary;
  for (int i = 0; i < 256; ++i)
    binary += static_cast<char>(i);
  // One MiB in a single line stays under the 4 MiB size limit that load reports in a later test,
  // so this must be read in full.
  const std::string longLine(1 << 20, 'x');

  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
    const char* section;
    const char* key;
    const char* value;
  };
  // The strings with a NUL need an explicit length, because building them from a plain literal
  // would stop at the NUL: "[s]", LF, "k=a", NUL, "b" and LF make 10 bytes. A null value skips the
  // get check and leaves only the lines to compare.
  const Case cases[] = {
      {"empty file", "", {}, "s", "k", ""},
      {"only a line end", "\n", {""}, "s", "k", ""},
      {"last line without LF", "[s]\nk=1", {"[s]", "k=1"}, "s", "k", "1"},
      {"CRLF ends", "[s]\r\nk=1\r\n", {"[s]", "k=1"}, "s", "k", "1"},
      {"two CRs keep one", "[s]\nk=1\r\r\n", {"[s]", "k=1\r"}, "s", "k", "1"},
      {"lone CR is no line end", "[s]\rk=1\n", {"[s]\rk=1"}, "s", "k", ""},
      {"lines without =", "[s]\njunk\nmore junk\nk=1\n", {"[s]", "junk", "more junk", "k=1"}, "s", "k", "1"},
      {"duplicate sections and keys", "[s]\nk=1\n[s]\nk=2\nk=3\n", {"[s]", "k=1", "[s]", "k=2", "k=3"}, "s", "k", "1"},
      {"unclosed section", "[s\nk=1\n", {"[s", "k=1"}, "", "k", "1"},
      {"NUL inside a value", std::string("[s]\nk=a\0b\n", 10), {"[s]", std::string("k=a\0b", 5)}, "s", "k", nullptr},
      {"very long line", "[s]\nk=" + longLine + "\n", {"[s]", "k=" + longLine}, "s", "k", nullptr},
  };
  for (const Case& c : cases) {
    const auto path = File("settings.ini");
    Write(path, c.bytes);
    Ini ini(path);
    ini.load();
    EXPECT_EQ(ini.lines, c.lines) << c.what;
    if (c.value) {
      EXPECT_EQ(ini.get(c.section, c.key), c.value) << c.what;
    }
    // Whatever was read survives a save and a second load, but for a CR left
    // at a line's end, which now reads as part of the line end.
    ASSERT_TRUE(ini.save()) << c.what;
    Ini again(path);
    again.load();
    // Only a CR at the very end of a line is lost. "k=1\r" is written with an LF after it and
    // comes back as "k=1", while the CR inside "[s]\rk=1" stays. The expected lines are adjusted
    // to match.
    Lines expected = ini.lines;
    for (std::string& line : expected) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
    }
    EXPECT_EQ(again.lines, expected) << c.what;
  }

  // A binary file: every byte but the line ends kept, nothing fails.
  Write(File("binary.ini"), binary + binary);
  Ini bin(File("binary.ini"));
  bin.load();
  // The 256 byte values hold one LF, at offset 10, so two copies give two line ends and three
  // lines. The first is bytes 0 to 9. The CR at offset 13 is not followed by an LF and therefore
  // stays in its line.
  ASSERT_EQ(bin.lines.size(), 3u);
  EXPECT_EQ(bin.lines[0], binary.substr(0, 10));
  EXPECT_EQ(bin.get("", "x"), "");
  EXPECT_TRUE(bin.set("features", "preset", "pure"));

  // Missing, empty-named and folder paths read as empty.
  for (const std::filesystem::path& path : {File("missing.ini"), std::filesystem::path(), dir}) {
    Ini ini(path);
    // Load must replace what the object held, even when there is nothing to read; without this
    // line an Ini that kept its old content would pass unnoticed.
    ini.lines = {"stale"};
    ini.load();
    EXPECT_TRUE(ini.lines.empty()) << path;
  }
}

// A settings file named by mistake (a device, a pipe, a disc image) reads
// as empty at once, with one line saying why, however much it would hold.
TEST_F(IniFile, WhatIsNoSettingsFileReadsAsEmpty) {
  // Opening a pipe for reading normally blocks until a writer opens it, and none ever does here. A
  // load that opened it in the plain way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(File("pipe.ini").c_str(), 0666), 0);
  const int fd = ::open(File("disc.iso").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Extends the file to 700 * 1,048,576 bytes without writing any data, so the size check meets a
  // huge file while the test stays quick.
  ASSERT_EQ(::ftruncate(fd, off_t{700} << 20), 0);
  ::close(fd);
  struct Case {
    std::filesystem::path path;
    const char* reason;
  };
  const Case cases[] = {
      {"/dev/zero", "it is a device, not a regular file"},
      {File("pipe.ini"), "it is a pipe, not a regular file"},
      {File("disc.iso"), "it holds 700 MiB, more than the 4 MiB such a file may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Ini ini(c.path);
    ini.lines = {"stale"};
    // The capture covers load alone, and the comparison is exact, so a second message or a missing
    // line end fails too.
    testing::internal::CaptureStderr();
    ini.load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "settings: cannot read '" + c.path.string() + "': " + c.reason + "\n");
    EXPECT_TRUE(ini.lines.empty());
  }
}

TEST_F(IniFile, SaveCreatesMissingFolders) {
  Ini ini(File("a/b/c/settings.ini"));
  ini.set("features", "preset", "enhanced");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(Read(File("a/b/c/settings.ini")), "[features]\npreset=enhanced\n");
}

TEST_F(IniFile, SaveToARelativeNameWritesBesideTheWorkingFolder) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  Ini ini("settings.ini");
  ini.set("features", "preset", "pure");
  const bool saved = ini.save();
  // Put back before the assertion, because a failed ASSERT_TRUE returns at once and would leave
  // the whole test process in the scratch folder.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved);
  EXPECT_EQ(Read(File("settings.ini")), "[features]\npreset=pure\n");
  EXPECT_EQ(Entries(), 1);
}

TEST_F(IniFile, FailedSaveReportsFalseAndLeavesTheOldFile) {
  const std::string old = "[features]\npreset=custom\n";
  Ini big(File("settings.ini"));
  big.set("features", "preset", "pure");
  // With the two lines from the first set this comes to 2513 bytes with LF ends, far over the
  // 256-byte limit below, so the write is sure to be cut short.
  for (int i = 0; i < 200; ++i)
    big.set("features", "feature" + std::to_string(i), "1");

  // The write runs out of room part way: a file-size limit stops it.
  {
    Write(File("settings.ini"), old);
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that save can report.
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. An unprivileged process can't raise its hard limit again, so
    // changing that one would spoil every later write in this process.
    rlimit small = saved;
    small.rlim_cur = 256;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = big.save();
    // The limit and then the signal handler are restored before any check runs, so neither the
    // test's own output nor later tests meet them.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(File("settings.ini")), old);
    EXPECT_EQ(Entries(), 1) << "the temporary file is removed";
  }

  // The target can't be replaced: it is a folder.
  {
    // The folder isn't empty, so putting a file in its place has to fail rather than quietly
    // remove it.
    std::filesystem::create_directories(File("folder.ini/inside"));
    Ini ini(File("folder.ini"));
    ini.set("features", "preset", "pure");
    EXPECT_FALSE(ini.save());
    EXPECT_TRUE(std::filesystem::is_directory(File("folder.ini/inside")));
    // The two entries are settings.ini from the block above and folder.ini; a third would be a
    // left-over temporary file.
    EXPECT_EQ(Entries(), 2);
  }

  // No file name at all.
  EXPECT_FALSE(Ini("").save());
}

TEST_F(IniFile, SaveReplacesTheFileALinkNamesAndKeepsItsPermissions) {
  Write(File("real.ini"), "[features]\npreset=custom\n");
  ::chmod(File("real.ini").c_str(), 0640);
  // The target is relative, so it is resolved from the link's own folder and not from the working
  // folder.
  std::filesystem::create_symlink("real.ini", File("link.ini"));

  Ini ini(File("link.ini"));
  ini.load();
  ini.set("features", "preset", "pure");
  ASSERT_TRUE(ini.save());

  EXPECT_TRUE(std::filesystem::is_symlink(File("link.ini")));
  EXPECT_EQ(Read(File("real.ini")), "[features]\npreset=pure\n");
  struct stat st {};
  ASSERT_EQ(::stat(File("real.ini").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions. A new file under the common umask
  // of 022 would get 0644, so 0640 shows that the old mode was carried over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 2);
}
