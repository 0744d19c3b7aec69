/*
 * Checks how feature values are worked out from the [features] section of a settings file, how
 * SetPreset and SetFeature rewrite that section, and how a feature list travels as text. The tests
 * build an Ini in memory with Features() and a list with F(), then compare either the resulting
 * values or the exact lines, order included. Values follow the order of the list, and so does the
 * choice between exclusive features of one group. One test runs many combinations through a save
 * and a reload, and the last three cover the text form and its parser.
 */
#include <gtest/gtest.h>

#include "scratch.h"
#include "settings/features.h"

using recomp::FeatureInfo;
using recomp::Ini;
using Lines = std::vector<std::string>;
using List = std::vector<FeatureInfo>;
using Values = std::vector<int>;

namespace {

// Short names keep the case tables readable. The flags are bits and combine with |, as in E | X,
// which the list text prints as 6.
constexpr uint32_t E = recomp::kFeatureEnhanced;
constexpr uint32_t X = recomp::kFeatureExclusive;
constexpr uint32_t H = recomp::kFeatureHidden;

// Label and help are derived from the name, so a mixed-up field shows in a comparison. The default
// group matters: features made without one share "g", so any two of them with X are rivals.
FeatureInfo F(const char* name, uint32_t flags = 0, const char* group = "g",
              std::vector<std::string> choices = {}) {
  return FeatureInfo{name, group, std::string("Label ") + name, std::string("Help ") + name, flags,
                     std::move(choices)};
}

// The path is only a placeholder, as the lines are set directly and nothing is loaded. A test that
// saves must set ini.path first.
Ini Features(Lines lines) {
  Ini ini("unused.ini");
  ini.lines = {"[features]"};
  ini.lines.insert(ini.lines.end(), lines.begin(), lines.end());
  return ini;
}

} // namespace

TEST(Features, OffWordsAndPresetNames) {
  // Just these four spellings mean off, in lower case. The text is compared, not its numeric
  // value, so "00" and "-0" count as on.
  for (const char* off : {"0", "off", "false", "no"})
    EXPECT_TRUE(recomp::SettingOff(off)) << off;
  for (const char* on : {"", "1", "Off", "FALSE", "No", "00", " 0", "none", "-0"})
    EXPECT_FALSE(recomp::SettingOff(on)) << on;

  // A missing or empty preset reads as pure; other text is returned as stored, with its case
  // unchanged and no check that the preset exists.
  const std::pair<Lines, const char*> presets[] = {
      {{}, "pure"},
      {{"preset="}, "pure"},
      {{"preset=enhanced"}, "enhanced"},
      {{"preset=Enhanced"}, "Enhanced"},
      {{"preset=whatever"}, "whatever"},
  };
  for (const auto& [lines, preset] : presets)
    EXPECT_EQ(recomp::Preset(Features(lines)), preset);
  // Not even a section header here, unlike what Features() builds.
  Ini empty("unused.ini");
  EXPECT_EQ(recomp::Preset(empty), "pure");
}

TEST(Features, ValuesFromPresetAndStoredTexts) {
  // One feature of each kind: on/off and choice, each with and without the enhanced default. The
  // expected values below follow this order.
  const List plain = {F("onoff"), F("enh", E), F("pick", 0, "g", {"a", "b", "c"}),
                      F("pickE", E, "g", {"a", "b"})};
  const List rivals = {F("A", X), F("B", X)};
  struct Case {
    const char* what;
    Lines lines;
    List list;
    Values expected;
  };
  // An empty text falls back to the preset, where enhanced gives E features 1 and other features
  // stay 0. Choices read leading digits: pickE=2x is 2, past its two choices, so 0, and pick=on
  // has no digits, so 0. A negative number gives 1, even for a choice. Among visible X features of
  // one group, the first in list order that is on keeps its value and later ones become 0; one
  // that is off blocks nobody.
  const Case cases[] = {
      {"nothing stored", {}, plain, {0, 0, 0, 0}},
      {"enhanced defaults", {"preset=enhanced"}, plain, {0, 1, 0, 1}},
      {"enhanced with an off word", {"preset=enhanced", "enh=off", "pickE=no"}, plain, {0, 0, 0, 0}},
      {"capital Enhanced is pure", {"preset=Enhanced"}, plain, {0, 0, 0, 0}},
      {"stored texts count under pure", {"preset=pure", "onoff=1", "pick=2"}, plain, {1, 0, 2, 0}},
      {"custom keeps defaults off", {"preset=custom"}, plain, {0, 0, 0, 0}},
      {"any text but an off word is on",
       {"onoff=yes", "enh=true", "pick=on", "pickE=2x"}, plain, {1, 1, 1, 0}},
      {"capitalised off word is on", {"onoff=Off", "enh=NO"}, plain, {1, 1, 0, 0}},
      {"large on/off value", {"onoff=7"}, plain, {1, 0, 0, 0}},
      {"negative counts as on", {"onoff=-5", "pick=-1"}, plain, {1, 0, 1, 0}},
      {"choice past the end falls back to the first", {"pick=3", "pickE=1"}, plain, {0, 0, 0, 1}},
      {"digits beyond 32 bits", {"onoff=99999999999", "pick=99999999999", "pickE=-99999999999"},
       plain, {1, 0, 0, 1}},
      {"only leading digits", {"pick=2 or 3", "pickE=1.9"}, plain, {0, 0, 2, 1}},
      {"empty stored text takes the preset default", {"preset=enhanced", "enh=", "pickE= "}, plain,
       {0, 1, 0, 1}},
      {"first exclusive wins", {"A=1", "B=1"}, rivals, {1, 0}},
      {"loser switched off", {"A=0", "B=1"}, rivals, {0, 1}},
      {"hidden rival never wins", {"A=1", "B=1"}, {F("A", X | H), F("B", X)}, {0, 1}},
      {"hidden feature is always 0", {"preset=enhanced", "A=1"}, {F("A", E | H)}, {0}},
      {"different groups don't exclude", {"A=1", "B=1"}, {F("A", X, "one"), F("B", X, "two")}, {1, 1}},
      {"exclusion needs both flags", {"A=1", "B=1"}, {F("A"), F("B", X)}, {1, 1}},
      {"enhanced exclusive defaults", {"preset=enhanced"}, {F("A", E | X), F("B", E | X)}, {1, 0}},
      {"a rival of another group in between", {"A=1", "B=1", "C=1"},
       {F("A", X), F("B", X, "h"), F("C", X)}, {1, 1, 0}},
      {"a settled 0 frees the group", {"A=0", "B=1", "C=1"}, {F("A", X), F("B", X), F("C", X)}, {0, 1, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recomp::FeatureValues(Features(c.lines), c.list), c.expected) << c.what;

  // A key outside the section features means nothing.
  Ini elsewhere("unused.ini");
  // One key stands before any section and one in another section, so neither may count.
  elsewhere.lines = {"onoff=1", "[other]", "enh=1"};
  EXPECT_EQ(recomp::FeatureValues(elsewhere, plain), (Values{0, 0, 0, 0}));
}

TEST(Features, SetPresetStoresTheNameAndClearsStoredValues) {
  // "never" has no stored key in any case, which shows that clearing adds none. The hidden feature
  // is in the list because its stored text is cleared too.
  const List list = {F("A"), F("B"), F("never"), F("hidden", H)};
  struct Case {
    const char* what;
    Lines before;
    const char* preset;
    Lines after;
  };
  // A stored value is emptied, not removed, so it takes the new preset's default on the next read.
  // Keys already there stay in place and new ones go to the end: A=1 with no preset line becomes
  // A= followed by preset=enhanced. Only custom leaves the values alone.
  const Case cases[] = {
      {"pure clears values, adds no keys", {"preset=custom", "A=1", "B=0", "hidden=1"}, "pure",
       {"preset=pure", "A=", "B=", "hidden="}},
      {"enhanced likewise", {"A=1"}, "enhanced", {"A=", "preset=enhanced"}},
      {"custom keeps the values", {"preset=pure", "A=1"}, "custom", {"preset=custom", "A=1"}},
      {"an unknown name is stored", {"A=1"}, "odd", {"A=", "preset=odd"}},
  };
  for (const Case& c : cases) {
    Ini ini = Features(c.before);
    recomp::SetPreset(ini, list, c.preset);
    EXPECT_EQ(ini.lines, Features(c.after).lines) << c.what;
  }

  // A name that can't be one line changes nothing at all.
  Ini ini = Features({"preset=custom", "A=1"});
  // Stored as it is, this name would add a second line reading A=1. The call must be refused
  // before the values are cleared, or A would be lost although the preset did not change.
  recomp::SetPreset(ini, list, "pure\nA=1");
  EXPECT_EQ(ini.lines, Features({"preset=custom", "A=1"}).lines);
}

TEST(Features, SetFeatureFreezesTheCurrentPictureAsCustom) {
  struct Case {
    const char* what;
    Lines before;
    List list;
    size_t index;
    int value;
    Lines after;
    Values values;
  };
  // Under custom a feature without a text is 0, so the values an earlier preset supplied must be
  // written out before the switch or they would be lost. In the first case A is on by default;
  // turning B on stores A=0 and B=1. Rivals are switched off only for a nonzero value, and one
  // that already holds an off word keeps it. Hidden features are not frozen, but a hidden rival is
  // still stored as 0. P=5 is stored unchecked and reads as 0, since P has two choices.
  const Case cases[] = {
      {"enhanced exclusive pair", {"preset=enhanced"}, {F("A", E | X), F("B", E | X)}, 1, 1,
       {"preset=custom", "A=0", "B=1"}, {0, 1}},
      {"value 0 leaves rivals", {"preset=custom", "A=1"}, {F("A", X), F("B", X)}, 1, 0,
       {"preset=custom", "A=1", "B=0"}, {1, 0}},
      {"rival already off keeps its word", {"preset=custom", "A=off"}, {F("A", X), F("B", X)}, 1, 1,
       {"preset=custom", "A=off", "B=1"}, {0, 1}},
      {"rival with an empty text is switched off", {"preset=custom", "A="}, {F("A", X), F("B", X)}, 1, 1,
       {"preset=custom", "A=0", "B=1"}, {0, 1}},
      {"missing rival key is stored off", {"preset=custom"}, {F("A", X), F("B", X)}, 0, 1,
       {"preset=custom", "A=1", "B=0"}, {1, 0}},
      {"hidden rival included", {"preset=custom"}, {F("A", X | H), F("B", X)}, 1, 1,
       {"preset=custom", "B=1", "A=0"}, {0, 1}},
      {"other groups untouched", {"preset=custom", "C=1"}, {F("B", X), F("C", X, "other")}, 0, 1,
       {"preset=custom", "C=1", "B=1"}, {1, 1}},
      {"pure freezes every visible feature", {}, {F("A"), F("B", E), F("hidden", H)}, 0, 1,
       {"A=1", "B=0", "preset=custom"}, {1, 0, 0}},
      {"stored texts are kept when freezing", {"preset=enhanced", "B=yes"}, {F("A"), F("B", E)}, 0, 1,
       {"preset=custom", "B=yes", "A=1"}, {1, 1}},
      {"choice stored without a check", {"preset=custom"}, {F("P", 0, "g", {"a", "b"})}, 0, 5,
       {"preset=custom", "P=5"}, {0}},
      {"negative value in decimal", {"preset=custom"}, {F("A")}, 0, -3, {"preset=custom", "A=-3"}, {1}},
      {"index at the end does nothing", {"preset=enhanced"}, {F("A")}, 1, 1, {"preset=enhanced"}, {0}},
      {"hidden feature can't be set", {"preset=enhanced"}, {F("A", H), F("B", E)}, 0, 1,
       {"preset=enhanced"}, {0, 1}},
  };
  for (const Case& c : cases) {
    Ini ini = Features(c.before);
    recomp::SetFeature(ini, c.list, c.index, c.value);
    // The lines show what was stored, and the values below show how it reads back. Both are
    // needed, as different texts can give the same value.
    EXPECT_EQ(ini.lines, Features(c.after).lines) << c.what;
    EXPECT_EQ(recomp::FeatureValues(ini, c.list), c.values) << c.what;
  }
}

// Switching one feature changes no other visible value, whatever the preset
// and the stored texts were; the result survives a save and a reload.
using FeatureFile = settings_test::Scratch;

TEST_F(FeatureFile, SetFeatureChangesOnlyTheFeatureAndItsRivalsAndSurvivesAReload) {
  // A, B and C are rivals in the group "pair", and C has no enhanced default. The hidden feature
  // comes last, to be tried as a target as well.
  const List list = {F("plain"),          F("enh", E),
                     F("pick", E, "g", {"a", "b", "c"}), F("A", E | X, "pair"),
                     F("B", E | X, "pair"), F("C", X, "pair"),
                     F("hidden", H)};
  // These cover no preset, the known ones, a name that counts as pure, off words, and a choice
  // past the end: pick=9 reads as 0 and must still do so after the freeze.
  const Lines starts[] = {
      {},
      {"preset=enhanced"},
      {"preset=Enhanced", "plain=yes"},
      {"preset=custom", "pick=2", "B=1"},
      {"preset=enhanced", "A=off", "enh=0", "pick=9"},
  };
  for (const Lines& start : starts) {
    for (size_t index = 0; index < list.size(); ++index) {
      // Five starts, seven features and three values make 105 runs, each from a fresh Ini, so no
      // run sees the changes of another.
      for (int value : {0, 1, 2}) {
        Ini ini = Features(start);
        const Values before = recomp::FeatureValues(ini, list);
        recomp::SetFeature(ini, list, index, value);
        const Values after = recomp::FeatureValues(ini, list);
        // start is a reference into the array, so the pointer difference is its index. A copy in
        // the loop header would break this.
        const std::string what = "start " + std::to_string(&start - starts) + " index " +
                                 std::to_string(index) + " value " + std::to_string(value);

        if (list[index].flags & H) {
          // Setting a hidden feature must leave the file alone, down to the preset line.
          EXPECT_EQ(ini.lines, Features(start).lines) << what;
        } else {
          for (size_t j = 0; j < list.size(); ++j) {
            // Rivals share the group and both carry X. They may change with the switch, so they
            // are left out of the comparison below.
            const bool rival = j != index && (list[index].flags & X) && (list[j].flags & X) &&
                               list[j].group == list[index].group;
            if (j != index && !rival) {
              EXPECT_EQ(after[j], before[j]) << what << " feature " << list[j].name;
            }
          }
          EXPECT_EQ(recomp::Preset(ini), "custom") << what;
          const size_t choices = list[index].choices.size();
          // On/off features turn any nonzero value into 1, so 2 is expected as 1. For pick, with
          // three choices, 2 stays 2. The value is never negative here, so the cast cannot turn it
          // into a huge number. A, B and C also reach 1, which shows that their rivals gave way.
          const int expected =
              choices == 0 ? (value != 0) : (static_cast<size_t>(value) < choices ? value : 0);
          EXPECT_EQ(after[index], expected) << what;
        }

        // Replaces the placeholder path from Features() so that the save goes to the scratch file.
        ini.path = File("settings.ini");
        ASSERT_TRUE(ini.save());
        Ini reloaded(File("settings.ini"));
        // The constructor only takes the path; the lines come from this call.
        reloaded.load();
        EXPECT_EQ(recomp::FeatureValues(reloaded, list), after) << what;
      }
    }
  }
}

TEST(FeatureList, TextHasOneLinePerVisibleFeature) {
  const List list = {F("wide", E | X, "Picture", {"a", "b"}), F("secret", H), F("fast", 0, "Speed")};
  // Tabs separate name, group, flags in decimal, label, help and, only if there are choices, those
  // joined by bars. The hidden feature gets no line.
  EXPECT_EQ(recomp::FeatureListText(list),
            "wide\tPicture\t6\tLabel wide\tHelp wide\ta|b\n"
            "fast\tSpeed\t0\tLabel fast\tHelp fast\n");
  EXPECT_EQ(recomp::FeatureListText({}), "");
}

TEST(FeatureList, ParsingTheTextGivesTheListBack) {
  // Awkward but valid entries: empty fields, an empty first choice, a lone choice without a bar,
  // and the top flag bit, which must be printed as unsigned. 0xFFFFFFF7 sets every bit except 8,
  // the hidden flag; with that bit the entry would be left out of the text and could not come
  // back.
  const List list = {
      F("wide", E | X, "Picture", {"off", "16:9", "21:9"}),
      F("fast", 0, "Speed"),
      F("", 0, ""), // empty texts are fields too
      FeatureInfo{"n", "g", "", "", 0xFFFFFFF7u, {"", "x"}},
      F("one", 1u << 31, "g", {"only"}),
  };
  EXPECT_EQ(recomp::ParseFeatureList(recomp::FeatureListText(list)), list);
}

TEST(FeatureList, MalformedLinesAreSkippedOrReadLeniently) {
  struct Case {
    const char* what;
    std::string text;
    List expected;
  };
  // Fixes group, label and help to the g, l and h used in the texts below, so a case states only
  // what varies.
  const auto Info = [](const char* name, uint32_t flags, std::vector<std::string> choices = {}) {
    return FeatureInfo{name, "g", "l", "h", flags, std::move(choices)};
  };
  // A line needs five fields, or it is skipped without harm to its neighbours. Flags take the
  // leading digits and keep the low 32 bits: 4294967298 is 2^32 + 2, so 2. An empty choice
  // survives before a bar but not after the last one, so a list ending in an empty choice would
  // not read back the same. Hidden entries are kept here; only writing the text filters them.
  const Case cases[] = {
      {"empty text", "", {}},
      {"four fields", "n\tg\t0\tl\n", {}},
      {"empty line", "\n\n", {}},
      {"seventh field ignored", "n\tg\t2\tl\th\ta|b\textra\n", {Info("n", 2, {"a", "b"})}},
      {"empty choice before the first bar", "n\tg\t0\tl\th\t|a\n", {Info("n", 0, {"", "a"})}},
      {"empty choice after a final bar dropped", "n\tg\t0\tl\th\ta|\n", {Info("n", 0, {"a"})}},
      {"empty sixth field", "n\tg\t0\tl\th\t\n", {Info("n", 0)}},
      {"CRLF and no final LF", "n\tg\t4\tl\th\r\nm\tg\t8\tl\th", {Info("n", 4), Info("m", 8)}},
      {"flags from leading digits", "n\tg\t12abc\tl\th\n", {Info("n", 12)}},
      {"flags without digits", "n\tg\tx\tl\th\n", {Info("n", 0)}},
      {"flags keep the low 32 bits", "n\tg\t4294967298\tl\th\n", {Info("n", 2)}},
      {"hidden is not filtered", "n\tg\t8\tl\th\n", {Info("n", 8)}},
      {"short line between good ones", "n\tg\t0\tl\th\nbad\nm\tg\t0\tl\th\n", {Info("n", 0), Info("m", 0)}},
      {"no trimming", " n \tg\t0\tl\th\n", {FeatureInfo{" n ", "g", "l", "h", 0, {}}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recomp::ParseFeatureList(c.text), c.expected) << c.what;
}
