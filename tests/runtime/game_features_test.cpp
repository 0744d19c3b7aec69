// The game module's features: their list, the on/off state loaded from a
// settings file and a --features list, and changes written back to the file.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/game.h"
#include "settings/features.h"
#include "tools/temp_folder.h"

namespace {

using recomp::kFeatureEnhanced;
using recomp::kFeatureExclusive;
using recomp::kFeatureHidden;

// The five entries are chosen to differ in flags: smooth and fast are what the enhanced preset
// switches on, fast and slow are rivals within Speed, and debug is hidden. Keep the order: the
// expected files list the features in it, and the list test drops the hidden one by removing the
// last entry.
const std::vector<vantor::FeatureDef> kFeatures = {
    {"smooth", "Display", "Smooth", "Filters the picture.", kFeatureEnhanced},
    {"wide", "Display", "Wide", "", 0},
    {"fast", "Speed", "Fast", "Runs faster.", kFeatureExclusive | kFeatureEnhanced},
    {"slow", "Speed", "Slow", "Runs slower.", kFeatureExclusive},
    {"debug", "Extra", "Debug", "Never listed.", kFeatureHidden},
};

// Binary mode keeps line ends as stored, so comparisons are exact to the byte. A file that cannot
// be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces any earlier contents. The stream is a temporary, so it is closed at the end of the
// statement and the text is on disk before the next call loads it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Collecting the answers in a map lets one comparison check them all, whatever the order of names.
// Undeclared names may be asked for too.
std::map<std::string, bool> States(const std::vector<std::string>& names) {
  std::map<std::string, bool> states;
  for (const std::string& name : names)
    states[name] = vantor::FeatureOn(name.c_str());
  return states;
}

// Holds the same names as kFeatures. A feature added there but not here would go unchecked, and
// one added here needs an entry in each expected map.
const std::vector<std::string> kNames = {"smooth", "wide", "fast", "slow", "debug"};

// Declares the five features for one test and leaves the record empty again.
class GameFeatures : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test goes on with a settings
    // path built from an empty folder name.
    ASSERT_FALSE(folder.path.empty());
    vantor::TheGame().features = kFeatures;
    settings = folder.File("settings.ini");
  }
  void TearDown() override {
    // The record and the states are shared by the whole process, and the GameModule tests expect
    // both to be empty. Loading with an empty path also stops later changes from being written to
    // this test's file.
    vantor::TheGame().features.clear();
    vantor::LoadFeatures("", "");
  }

  // GoogleTest builds a new fixture object for each test, so each gets its own folder object and
  // settings path.
  test_disc::TempFolder folder;
  std::string settings;
};

TEST(GameModule, EmptyModuleListsNothingButStillStoresNames) {
  vantor::RegisterGame();
  vantor::RegisterGame(); // attach may register a second time
  EXPECT_TRUE(vantor::TheGame().features.empty());
  EXPECT_TRUE(vantor::TheGame().splits.empty());
  EXPECT_EQ(vantor::TheGame().afterFrame, nullptr);
  EXPECT_EQ(vantor::TheGame().serialize, nullptr);
  EXPECT_TRUE(vantor::FeatureList().empty());
  EXPECT_EQ(recomp::FeatureListText(vantor::FeatureList()), "");

  // States are kept by name, not by record entry: an unknown name reads as off, yet a list or
  // SetFeature can switch it on while the record is empty.
  EXPECT_FALSE(vantor::FeatureOn("anything"));
  vantor::LoadFeatures("", "anything");
  EXPECT_TRUE(vantor::FeatureOn("anything"));
  vantor::SetFeature("anything", false);
  EXPECT_FALSE(vantor::FeatureOn("anything"));
  // There is no fixture to clean up here, so the test drops its own states.
  vantor::LoadFeatures("", "");
}

TEST_F(GameFeatures, ListCopiesTheRecordInOrder) {
  const std::vector<recomp::FeatureInfo> expected = {
      {"smooth", "Display", "Smooth", "Filters the picture.", kFeatureEnhanced, {}},
      {"wide", "Display", "Wide", "", 0, {}},
      {"fast", "Speed", "Fast", "Runs faster.", kFeatureExclusive | kFeatureEnhanced, {}},
      {"slow", "Speed", "Slow", "Runs slower.", kFeatureExclusive, {}},
      {"debug", "Extra", "Debug", "Never listed.", kFeatureHidden, {}},
  };
  EXPECT_EQ(vantor::FeatureList(), expected);

  // What the launcher reads back is the record less its hidden feature.
  std::vector<recomp::FeatureInfo> shown = expected;
  // Relies on debug being the last entry.
  shown.pop_back();
  EXPECT_EQ(recomp::ParseFeatureList(recomp::FeatureListText(vantor::FeatureList())), shown);
}

TEST_F(GameFeatures, LoadTakesTheFileThenTheList) {
  struct Case {
    const char* what;
    const char* file; // nullptr: no file at the path
    const char* list;
    // Must name all five features: map equality fails on a missing entry, it does not take it as
    // off.
    std::map<std::string, bool> on;
  };
  // The states build up in steps. With preset=enhanced, fast=0, slow=1 and smooth=no, the preset
  // gives smooth and fast, then the stored values switch both off and slow on. The list comes last
  // and skips the file's rules on rivals and hidden features.
  const std::vector<Case> cases = {
      {"no file, no list", nullptr, "",
       {{"smooth", false}, {"wide", false}, {"fast", false}, {"slow", false}, {"debug", false}}},
      {"no preset stored is pure", "[features]\n", "",
       {{"smooth", false}, {"wide", false}, {"fast", false}, {"slow", false}, {"debug", false}}},
      {"preset enhanced", "[features]\npreset=enhanced\n", "",
       {{"smooth", true}, {"wide", false}, {"fast", true}, {"slow", false}, {"debug", false}}},
      {"stored values over the preset", "[features]\npreset=enhanced\nfast=0\nslow=1\nsmooth=no\n", "",
       {{"smooth", false}, {"wide", false}, {"fast", false}, {"slow", true}, {"debug", false}}},
      {"the first of an exclusive group wins", "[features]\nfast=1\nslow=1\n", "",
       {{"smooth", false}, {"wide", false}, {"fast", true}, {"slow", false}, {"debug", false}}},
      {"any text that is no off word is on", "[features]\nwide=yes\nsmooth=off\nfast=2\n", "",
       {{"smooth", false}, {"wide", true}, {"fast", true}, {"slow", false}, {"debug", false}}},
      {"a hidden feature stays off", "[features]\ndebug=1\n", "",
       {{"smooth", false}, {"wide", false}, {"fast", false}, {"slow", false}, {"debug", false}}},
      {"other sections do not count", "[video]\nwide=1\n[features]\n", "",
       {{"smooth", false}, {"wide", false}, {"fast", false}, {"slow", false}, {"debug", false}}},
      {"list items override the file", "[features]\npreset=enhanced\n", "-smooth, wide",
       {{"smooth", false}, {"wide", true}, {"fast", true}, {"slow", false}, {"debug", false}}},
      {"the list may switch on two rivals and a hidden feature", nullptr, "fast,slow,debug",
       {{"smooth", false}, {"wide", false}, {"fast", true}, {"slow", true}, {"debug", true}}},
      {"later items override earlier ones", nullptr, "wide,-wide,smooth,-smooth,smooth",
       {{"smooth", true}, {"wide", false}, {"fast", false}, {"slow", false}, {"debug", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left behind, or a case without a file would load that one.
    std::remove(settings.c_str());
    if (c.file != nullptr)
      WriteFile(settings, c.file);
    vantor::LoadFeatures(settings, c.list);
    EXPECT_EQ(States(kNames), c.on);
    if (c.file != nullptr) {
      EXPECT_EQ(ReadFile(settings), c.file); // loading writes nothing
    }
  }
}

TEST(GameModule, ListItemsAreTrimmedAndUndeclaredNamesKept) {
  // The names " B" and "-B" are there to catch wrong parsing. In "B,--B" only the first dash means
  // off, so the feature switched off is "-B" and B stays on.
  const std::vector<std::string> names = {"A", "B", "C", " B", "-B"};
  struct Case {
    const char* list;
    std::map<std::string, bool> on;
  };
  const std::vector<Case> cases = {
      {"A, -B ,,C", {{"A", true}, {"B", false}, {"C", true}, {" B", false}, {"-B", false}}},
      {"\tA\r, C ,", {{"A", true}, {"B", false}, {"C", true}, {" B", false}, {"-B", false}}},
      // The rest of a "-" item is not trimmed again: " B" goes off, B stays on.
      {"B, - B", {{"A", false}, {"B", true}, {"C", false}, {" B", false}, {"-B", false}}},
      {"B,--B", {{"A", false}, {"B", true}, {"C", false}, {" B", false}, {"-B", false}}},
      {" B ", {{"A", false}, {"B", true}, {"C", false}, {" B", false}, {"-B", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    vantor::LoadFeatures("", c.list);
    EXPECT_EQ(States(names), c.on);
  }
  vantor::LoadFeatures("", "");
}

TEST_F(GameFeatures, LoadingAgainForgetsEarlierStates) {
  WriteFile(settings, "[features]\nwide=1\n");
  vantor::LoadFeatures(settings, "other");
  vantor::SetFeature("undeclared", true);
  // Without this check the test could pass though the first load had done nothing.
  ASSERT_TRUE(vantor::FeatureOn("wide"));
  vantor::LoadFeatures("", "");
  EXPECT_FALSE(vantor::FeatureOn("wide"));
  EXPECT_FALSE(vantor::FeatureOn("other"));
  EXPECT_FALSE(vantor::FeatureOn("undeclared"));
}

TEST_F(GameFeatures, SetWritesTheChangeAndKeepsTheFilesOtherLines) {
  // Another section follows the features, so the new lines must go in before [video] and not at
  // the end of the file.
  WriteFile(settings, "; player's notes\n[keyboard1]\nup=W\n\n[features]\npreset=enhanced\n# tuned by hand\n"
                      "[video]\nscale=3\n");
  vantor::LoadFeatures(settings, "");
  vantor::SetFeature("wide", true);
  EXPECT_TRUE(vantor::FeatureOn("wide"));
  // The preset's picture is frozen as custom; the hidden feature is never stored.
  EXPECT_EQ(ReadFile(settings), "; player's notes\n[keyboard1]\nup=W\n\n[features]\npreset=custom\n# tuned by hand\n"
                                "smooth=1\nwide=1\nfast=1\nslow=0\n[video]\nscale=3\n");

  // What the file says now is what the game holds: a reload changes nothing.
  vantor::SetFeature("smooth", false);
  const std::map<std::string, bool> held = States(kNames);
  vantor::LoadFeatures(settings, "");
  EXPECT_EQ(States(kNames), held);
  // Guards against both maps agreeing only because the change to smooth was lost.
  EXPECT_EQ(held.at("smooth"), false);
}

TEST_F(GameFeatures, SwitchingOnOneOfAnExclusiveGroupSwitchesItsRivalsOff) {
  WriteFile(settings, "[features]\npreset=custom\nslow=1\n");
  vantor::LoadFeatures(settings, "");
  ASSERT_TRUE(vantor::FeatureOn("slow"));

  vantor::SetFeature("fast", false); // off leaves the rival alone
  EXPECT_TRUE(vantor::FeatureOn("slow"));
  // The preset is already custom, so just the changed feature gets a line; smooth and wide are not
  // added.
  EXPECT_EQ(ReadFile(settings), "[features]\npreset=custom\nslow=1\nfast=0\n");

  vantor::SetFeature("fast", true);
  EXPECT_TRUE(vantor::FeatureOn("fast"));
  EXPECT_FALSE(vantor::FeatureOn("slow"));
  EXPECT_FALSE(vantor::FeatureOn("smooth")); // another group is untouched
  EXPECT_EQ(ReadFile(settings), "[features]\npreset=custom\nslow=0\nfast=1\n");

  // Rivals switched on from the command line are separated by the first change.
  vantor::LoadFeatures("", "fast,slow,smooth,wide");
  // slow is already on, but the call must still switch fast off, so SetFeature cannot return early
  // when the value is unchanged.
  vantor::SetFeature("slow", true);
  // The parentheses keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ(States(kNames), (std::map<std::string, bool>{
                                {"smooth", true}, {"wide", true}, {"fast", false}, {"slow", true}, {"debug", false}}));
}

TEST_F(GameFeatures, ChangesStayInMemoryWhereNothingMayBeWritten) {
  const std::string untouched = "[features]\nwide=0\n";
  WriteFile(settings, untouched);

  // Without a settings path nothing is written, not even to the file loaded before.
  vantor::LoadFeatures(settings, "");
  // The second load replaces the remembered path with an empty one, which is what keeps the next
  // change out of the file.
  vantor::LoadFeatures("", "");
  vantor::SetFeature("wide", true);
  EXPECT_TRUE(vantor::FeatureOn("wide"));
  EXPECT_EQ(ReadFile(settings), untouched);

  // A name the module does not declare changes only the state.
  vantor::LoadFeatures(settings, "");
  vantor::SetFeature("unknown", true);
  EXPECT_TRUE(vantor::FeatureOn("unknown"));
  EXPECT_EQ(ReadFile(settings), untouched);

  // A hidden feature is never stored.
  vantor::SetFeature("debug", true);
  EXPECT_TRUE(vantor::FeatureOn("debug"));
  EXPECT_EQ(ReadFile(settings), untouched);

  // A settings path that names a folder cannot be written: the change holds.
  vantor::LoadFeatures(folder.path, "");
  vantor::SetFeature("wide", true);
  EXPECT_TRUE(vantor::FeatureOn("wide"));
}

TEST_F(GameFeatures, AMissingSettingsFileIsMadeOnTheFirstChange) {
  // The test does not make the player subfolder itself, so the first change has to create folder
  // and file.
  const std::string nested = folder.File("player/settings.ini");
  vantor::LoadFeatures(nested, "");
  vantor::SetFeature("slow", true);
  // With no preset line to replace in place, the new one comes after the features.
  EXPECT_EQ(ReadFile(nested), "[features]\nsmooth=0\nwide=0\nfast=0\nslow=1\npreset=custom\n");
}

#ifdef SKYREND_APP
TEST(GameModule, GameProgramPrintsTheRecordsFeatureList) {
  vantor::RegisterGame();
  const std::string expected = recomp::FeatureListText(vantor::FeatureList());

  // The quotes let the path contain spaces, and dropping the error stream leaves just standard
  // output to compare.
  const std::string command = std::string("'") + SKYREND_APP + "' --list-features 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, got);
  // pclose waits for the program to end; zero means it exited normally with status 0.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, expected);
}
#endif

} // namespace
