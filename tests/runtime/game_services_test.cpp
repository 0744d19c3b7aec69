// The services module code uses to meet the front end: HUD data and its
// serial, the picture's aspect, files beside the settings file, work RAM and
// the front end's readers.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/game.h"
#include "runtime/recomp.h"
#include "tools/temp_folder.h"

namespace {

// Checks services that keep their state for the whole process, so what one test sets is still
// there for the next. The HUD tests pass tables of data to a setter, row after row, and measure
// how far one serial shared by lines, circles and diagram rises; each row is compared with what
// the row before it stored. The log test starts this program again as a child to see what it
// prints with a switch set. The tests of the aspect, settings path, RAM pointers and readers put
// the starting state back before they end.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::vector<vantor::HudLine> kLines = {{0.5f, 0.1f, 0, "Lap 1"}, {0.02f, 0.9f, -1, "Best 0:42"}};
// The second circle is the one the circle table varies. Its 0, 255, 0 and 1 for red, green, blue
// and filled differ from the 1, 254, 1 and 0 the rows put there.
const std::vector<vantor::HudCircle> kCircles = {{0.5f, 0.5f, 0.1f, 255, 0, 0, 0}, {0.2f, 0.3f, 0.05f, 0, 255, 0, 1}};

// Builds a new diagram on each call, so a row can change one field of its own copy. Its width,
// ranges and dots differ from the default's 0, 1, 1 and none, which makes the first row of the
// diagram table a change.
vantor::HudDiagram Diagram() {
  vantor::HudDiagram diagram;
  diagram.x = 0.9f;
  diagram.y = 0.1f;
  diagram.anchor = 1;
  diagram.width = 0.3f;
  diagram.height = 0.2f;
  diagram.rangeX = 100;
  diagram.rangeY = 50;
  diagram.dots = kCircles;
  return diagram;
}

// Sets the data and says by how much the serial rose.
template <typename Setter, typename Data> uint64_t Raise(Setter set, Data data) {
  // Taking the difference, not the serial itself, lets a table start from whatever earlier tests
  // left: a serial going from 5 to 6 gives 1.
  const uint64_t before = vantor::HudSerial();
  set(std::move(data));
  return vantor::HudSerial() - before;
}

// The concrete parameter type is what lets a test write RaiseLines({}); Raise could not deduce its
// Data from empty braces. Passing by value leaves the table's row intact for the checks after the
// call.
uint64_t RaiseLines(std::vector<vantor::HudLine> lines) { return Raise(vantor::SetHud, std::move(lines)); }
uint64_t RaiseCircles(std::vector<vantor::HudCircle> circles) {
  return Raise(vantor::SetHudCircles, std::move(circles));
}
uint64_t RaiseDiagram(vantor::HudDiagram diagram) { return Raise(vantor::SetHudDiagram, std::move(diagram)); }

// One step of a setter's table: the data set and how much the serial rises.
template <typename Data> struct Change {
  const char* what;
  Data data;
  // 0 for data equal to what is stored, otherwise 1, however many elements or fields differ: the
  // two new lines of the first row count once.
  uint64_t raised;
};

// Expects a serial of 0, so no test that changes HUD data may run before it in the same process.
// GoogleTest keeps the order of declaration unless told to shuffle.
TEST(GameHud, StartsEmptyWithAnEmptyDiagram) {
  EXPECT_TRUE(vantor::Hud().empty());
  EXPECT_TRUE(vantor::HudCircles().empty());
  const vantor::HudDiagram& diagram = vantor::TheHudDiagram();
  EXPECT_EQ(diagram.width, 0.0f);
  EXPECT_EQ(diagram.rangeX, 1.0f);
  EXPECT_EQ(diagram.rangeY, 1.0f);
  EXPECT_TRUE(diagram.dots.empty());
  EXPECT_EQ(vantor::HudSerial(), 0u);
  // Setting what is already there is no change.
  EXPECT_EQ(RaiseLines({}), 0u);
  EXPECT_EQ(RaiseCircles({}), 0u);
  // Empty braces make a default diagram, which equals the one stored at the start.
  EXPECT_EQ(RaiseDiagram({}), 0u);
}

// The rows build on each other: "one anchor differs" keeps the text "Best 0:41" of the row before,
// so the anchor alone moves from -1 to 1. A row put in between must keep the fields its neighbours
// rely on.
TEST(GameHud, LinesRaiseTheSerialOnlyWhenTheyChange) {
  const std::vector<Change<std::vector<vantor::HudLine>>> cases = {
      {"new lines", kLines, 1},
      {"the same lines again", kLines, 0},
      {"one text differs", {kLines[0], {0.02f, 0.9f, -1, "Best 0:41"}}, 1},
      {"one anchor differs", {kLines[0], {0.02f, 0.9f, 1, "Best 0:41"}}, 1},
      {"one x differs", {kLines[0], {0.03f, 0.9f, 1, "Best 0:41"}}, 1},
      {"one y differs", {kLines[0], {0.03f, 0.8f, 1, "Best 0:41"}}, 1},
      {"a line fewer", {kLines[0]}, 1},
      {"a NaN never equals itself", {{kNaN, 0.1f, 0, "Lap 1"}}, 1},
      {"so setting it again is a change", {{kNaN, 0.1f, 0, "Lap 1"}}, 1},
      {"back to empty", {}, 1},
      {"empty again", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaiseLines(c.data), c.raised);
    // An assertion, because the loop below indexes the stored lines by the row's size.
    ASSERT_EQ(vantor::Hud().size(), c.data.size());
    // Compares the texts and not the positions, since the NaN x of two rows would fail against
    // itself.
    for (size_t i = 0; i < c.data.size(); ++i)
      EXPECT_EQ(vantor::Hud()[i].text, c.data[i].text);
  }
}

// Every row starts from kCircles, not from the row before. "green differs" therefore also takes
// red back from 1 to 0, and both changes together raise the serial once.
TEST(GameHud, CirclesRaiseTheSerialOnlyWhenTheyChange) {
  // Copies kCircles, lets the given function change the second circle and returns the whole list,
  // so rows do not affect each other.
  auto with = [](auto change) {
    std::vector<vantor::HudCircle> circles = kCircles;
    change(circles[1]);
    return circles;
  };
  const std::vector<Change<std::vector<vantor::HudCircle>>> cases = {
      {"new circles", kCircles, 1},
      {"the same circles", kCircles, 0},
      {"filled differs", with([](vantor::HudCircle& c) { c.filled = 0; }), 1},
      {"back", kCircles, 1},
      {"red differs", with([](vantor::HudCircle& c) { c.r = 1; }), 1},
      {"green differs", with([](vantor::HudCircle& c) { c.g = 254; }), 1},
      {"blue differs", with([](vantor::HudCircle& c) { c.b = 1; }), 1},
      {"radius differs", with([](vantor::HudCircle& c) { c.radius = 0.06f; }), 1},
      {"x differs", with([](vantor::HudCircle& c) { c.x = 0.21f; }), 1},
      {"y differs", with([](vantor::HudCircle& c) { c.y = 0.31f; }), 1},
      {"a NaN radius", with([](vantor::HudCircle& c) { c.radius = kNaN; }), 1},
      {"the NaN again", with([](vantor::HudCircle& c) { c.radius = kNaN; }), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaiseCircles(c.data), c.raised);
    EXPECT_EQ(vantor::HudCircles().size(), c.data.size());
    // Needs at least two circles in every row. Green is 255 or 254 here; the radius could not be
    // compared in the NaN rows.
    EXPECT_EQ(vantor::HudCircles()[1].g, c.data[1].g);
  }
  // Holds when the test runs alone and also after the lines test, whose table ends with empty
  // lines.
  EXPECT_TRUE(vantor::Hud().empty()); // circles leave the lines alone
}

// The dots count as part of the diagram, so a change inside one dot or a dot fewer raises the
// serial like a change of any plain field. The last row drops the same dot again and finds an
// equal diagram.
TEST(GameHud, DiagramRaisesTheSerialOnlyWhenItChanges) {
  auto with = [](auto change) {
    vantor::HudDiagram diagram = Diagram();
    change(diagram);
    return diagram;
  };
  const std::vector<Change<vantor::HudDiagram>> cases = {
      {"new diagram", Diagram(), 1},
      {"the same diagram", Diagram(), 0},
      {"x differs", with([](vantor::HudDiagram& d) { d.x = 0.8f; }), 1},
      {"y differs", with([](vantor::HudDiagram& d) { d.y = 0.2f; }), 1},
      {"anchor differs", with([](vantor::HudDiagram& d) { d.anchor = 0; }), 1},
      {"width differs", with([](vantor::HudDiagram& d) { d.width = 0.4f; }), 1},
      {"height differs", with([](vantor::HudDiagram& d) { d.height = 0.1f; }), 1},
      {"rangeX differs", with([](vantor::HudDiagram& d) { d.rangeX = 99; }), 1},
      {"rangeY differs", with([](vantor::HudDiagram& d) { d.rangeY = 49; }), 1},
      {"one dot's filled differs", with([](vantor::HudDiagram& d) { d.dots[0].filled = 1; }), 1},
      {"a dot fewer", with([](vantor::HudDiagram& d) { d.dots.pop_back(); }), 1},
      {"the same again", with([](vantor::HudDiagram& d) { d.dots.pop_back(); }), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaiseDiagram(c.data), c.raised);
    EXPECT_EQ(vantor::TheHudDiagram().anchor, c.data.anchor);
    EXPECT_EQ(vantor::TheHudDiagram().dots.size(), c.data.dots.size());
  }
}

// Has to match the suite and name of the test below, because it becomes the child's filter. The
// DISABLED_ prefix keeps that test out of ordinary runs.
constexpr char kLogChild[] = "GameHud.DISABLED_ChildSetsLines";

// Run only in the child, with VANTOR_HUD_LOG set: each real change of the
// lines prints them once.
TEST(GameHud, DISABLED_ChildSetsLines) {
  // The joined text grows as "", "a", "a | ", "a |  | b": the first empty text leaves nothing to
  // separate, the third still brings its separator.
  vantor::SetHud({{0, 0, 0, ""}, {0, 0, 0, "a"}, {0, 0, 0, ""}, {0, 0, 0, "b"}});
  // Equal to the stored lines, so nothing is printed.
  vantor::SetHud({{0, 0, 0, ""}, {0, 0, 0, "a"}, {0, 0, 0, ""}, {0, 0, 0, "b"}});
  // Raises the serial but prints nothing, since the log follows the lines alone.
  vantor::SetHudCircles(kCircles);
  // Going from four lines to none is a change and prints the prefix with its trailing space.
  vantor::SetHud({});
  vantor::SetHud({{0, 0, 0, "only"}});
}

// Forks, sends the child's standard error to a file and executes this program again with just the
// child test selected. The new process starts with no lines and has the switch in its environment
// from the beginning. GoogleTest reports on standard output, so the file holds the log lines
// alone.
TEST(GameHud, LogPrintsEachChangeOfTheLines) {
  test_disc::TempFolder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string log = folder.File("stderr.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child may leave this block only through execl or _exit; returning would run the remaining
  // tests a second time. _exit also skips flushing stdio buffers copied from the parent.
  if (child == 0) {
    // dup2 puts the file in place of descriptor 2, which stays open across execl. Exit code 126
    // marks a failed redirection, 127 a failed execl.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0)
      _exit(126);
    // Set after the fork, so the parent's environment stays as it was; execl hands the child's on.
    setenv("VANTOR_HUD_LOG", "1", 1);
    const std::string filter = std::string("--gtest_filter=") + kLogChild;
    // /proc/self/exe is the running program on Linux, and "game_hud_child" is just its argv[0].
    // Without the second flag the disabled test would be skipped and no line logged. The null
    // needs its cast because the arguments are variadic.
    execl("/proc/self/exe", "game_hud_child", filter.c_str(), "--gtest_also_run_disabled_tests",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // Waiting first makes sure the file is complete before it is read. A signal, a failed check in
  // the child or either exit code above ends the test here.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed";
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  // Empty texts at the start add nothing; later ones still add their separator.
  EXPECT_EQ(text.str(), "hud: a |  | b\nhud: \nhud: only\n");
}

TEST(GamePicture, AspectIsFourToThreeUntilSet) {
  EXPECT_FLOAT_EQ(vantor::PictureAspect(), 1.3333334f);
  vantor::SetPictureAspect(16.0f / 9.0f);
  EXPECT_FLOAT_EQ(vantor::PictureAspect(), 16.0f / 9.0f);
  // The aspect outlives the test, so 4:3 is put back.
  vantor::SetPictureAspect(4.0f / 3.0f);
}

// The name replaces everything after the last separator, slash or backslash, whichever comes
// later: "a\b/settings.ini" keeps "a\b/". With no separator the name stands alone, and an empty
// settings path gives an empty result, not "notes.txt".
TEST(GameDataFiles, LieBesideTheSettingsFile) {
  struct Case {
    const char* settings;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"player/settings.ini", "player/notes.txt"},
      {"settings.ini", "notes.txt"},
      {"/home/a/.config/b/settings.ini", "/home/a/.config/b/notes.txt"},
      {"C:\\Games\\settings.ini", "C:\\Games\\notes.txt"},
      {"a\\b/settings.ini", "a\\b/notes.txt"},
      {"a/b\\settings.ini", "a/b\\notes.txt"},
      {"folder/", "folder/notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    vantor::LoadFeatures(c.settings, "");
    EXPECT_EQ(vantor::DataFilePath("notes.txt"), c.path);
  }
  vantor::LoadFeatures("", "");
}

// For an accepted address the low 20 bits are the offset: 0x07F04000 gives 0x4000. High work RAM
// repeats from 0x06000000 up to 0x07FFFFFF, low work RAM has just the one megabyte at 0x00200000,
// and both are also seen with 0x20000000 added. Other high bits, as in 0x46004000, give null.
TEST(GameRam, PointsIntoBothWorkRamsThroughEveryMirror) {
  std::vector<uint8_t> high(0x100000), low(0x100000);
  uint8_t* const savedHigh = vantor::g_ramHigh;
  uint8_t* const savedLow = vantor::g_ramLow;

  // Before the runtime is attached there is no RAM to point into.
  vantor::g_ramHigh = nullptr;
  // With no RAM the answer has to be null itself, not null plus the offset 0x4000.
  vantor::g_ramLow = nullptr;
  EXPECT_EQ(vantor::Ram(0x06004000), nullptr);
  EXPECT_EQ(vantor::Ram(0x00204000), nullptr);

  vantor::g_ramHigh = high.data();
  vantor::g_ramLow = low.data();
  struct Case {
    uint32_t address;
    uint8_t* expected;
  };
  const std::vector<Case> cases = {
      {0x06000000, high.data()},
      {0x06004000, high.data() + 0x4000},
      {0x26004000, high.data() + 0x4000}, // cache-through
      {0x060FFFFF, high.data() + 0xFFFFF},
      {0x06104000, high.data() + 0x4000}, // mirror within the area
      {0x07F04000, high.data() + 0x4000},
      {0x00200000, low.data()},
      {0x202FFFFF, low.data() + 0xFFFFF},
      {0x00200010, low.data() + 0x10},
      {0x00000000, nullptr}, // BIOS ROM area
      {0x00080000, nullptr},
      {0x00300000, nullptr},
      {0x05C00000, nullptr}, // VDP1 VRAM
      {0x08000000, nullptr},
      {0x46004000, nullptr},
      {0xC6004000, nullptr},
      {0x40200000, nullptr},
  };
  for (const Case& c : cases) {
    // The trace shows the address in decimal: 0x06004000 appears as 100679680.
    SCOPED_TRACE(c.address);
    EXPECT_EQ(vantor::Ram(c.address), c.expected);
  }
  // The vectors die with this test, so the pointers must not stay on them. The checks above are
  // all EXPECTs, which do not return early, so a failure still reaches this point.
  vantor::g_ramHigh = savedHigh;
  vantor::g_ramLow = savedLow;
}

TEST(GameReaders, AnswerFalseOrZeroUntilInstalled) {
  std::vector<uint8_t> file = {7};
  std::array<uint8_t, 2048> sector{};
  sector[0] = 9;
  // The 7 and the 9 are markers: a read with no reader must fail and also leave the caller's
  // buffers as they were.
  auto none = [&] {
    EXPECT_FALSE(vantor::ReadDiscFile("DATA.BIN", file));
    EXPECT_FALSE(vantor::ReadDiscSector(150, sector.data()));
    EXPECT_EQ(vantor::ReadPad(0), 0);
    EXPECT_EQ(file, std::vector<uint8_t>{7});
    EXPECT_EQ(sector[0], 9);
  };
  {
    SCOPED_TRACE("before install");
    none();
  }

  std::string askedName;
  uint32_t askedFad = 0;
  int askedPort = -1;
  // The readers hold references to this test's locals, so they have to be removed before it
  // returns.
  vantor::SetDiscFileReader([&](const std::string& name, std::vector<uint8_t>& out) {
    askedName = name;
    out = {1, 2, 3};
    return name == "DATA.BIN";
  });
  vantor::SetDiscSectorReader([&](uint32_t fad, uint8_t* out) {
    askedFad = fad;
    if (fad < 150)
      return false;
    out[0] = static_cast<uint8_t>(fad);
    return true;
  });
  vantor::SetPadReader([&](int port) {
    askedPort = port;
    // For port 1 this is 0x1231. The cast is there because | yields an int.
    return static_cast<uint16_t>(0x1230 | port);
  });

  EXPECT_TRUE(vantor::ReadDiscFile("DATA.BIN", file));
  EXPECT_EQ(file, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(vantor::ReadDiscFile("NONE.BIN", file));
  EXPECT_EQ(askedName, "NONE.BIN");
  EXPECT_TRUE(vantor::ReadDiscSector(166, sector.data()));
  EXPECT_EQ(sector[0], 166);
  EXPECT_FALSE(vantor::ReadDiscSector(149, sector.data()));
  EXPECT_EQ(askedFad, 149u);
  EXPECT_EQ(vantor::ReadPad(1), 0x1231);
  EXPECT_EQ(askedPort, 1);

  // A new reader replaces the old one; an empty one leaves none installed.
  vantor::SetPadReader([](int) { return static_cast<uint16_t>(0x8000); });
  EXPECT_EQ(vantor::ReadPad(0), 0x8000);
  vantor::SetDiscFileReader(nullptr);
  vantor::SetDiscSectorReader(nullptr);
  vantor::SetPadReader(nullptr);
  // The reads above left {1, 2, 3} and 166 here; the markers must be back before none() runs
  // again.
  file = {7};
  sector[0] = 9;
  {
    SCOPED_TRACE("after removal");
    none();
  }
}

} // namespace
