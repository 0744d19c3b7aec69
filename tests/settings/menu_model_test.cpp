/*
 * Drives a settings menu model by setting its public fields and pressing button bits, then
 * compares its rows, cursor, page, message and returned action with expected values. A small Game
 * struct stands behind the configuration's callbacks, so a test can see what the menu wrote
 * through them. Most tests build a configuration, configure and open a menu with it, place the
 * cursor on a row and press. The rows are flattened into short words, which serve both as the
 * expected lists and as the way to find a row again. Configuring comes before opening, and a Game
 * has to outlive the menus connected to it.
 */
#include <gtest/gtest.h>

#include "settings/menu.h"

using recomp::Menu;
using recomp::MenuAction;
using recomp::MenuCommand;
using recomp::MenuConfig;
using recomp::MenuFeature;
using recomp::MenuPage;
using recomp::MenuRow;
using Strings = std::vector<std::string>;

namespace {

// Button bits, which may be or-ed together to stand for one press with several buttons held.
constexpr uint32_t U = recomp::kMenuUp, D = recomp::kMenuDown, L = recomp::kMenuLeft,
                   R = recomp::kMenuRight, C = recomp::kMenuConfirm, B = recomp::kMenuBack;
// What a press returns when it is ignored or when the menu deals with it itself, as it does for a
// slot step or a page change.
const MenuAction kNothing{recomp::kActNone, 0};

// The feature values and sound switch behind a menu's callbacks.
struct Game {
  // One value per feature, by its index in the configuration's features.
  std::vector<int> values;
  // Counts writes of an unchanged value too, so a test can tell "wrote the same value" from "did
  // not write".
  int sets = 0; // set_feature calls
  bool mute = false;

  // The callbacks capture this Game by address, so it must neither move nor be destroyed while a
  // menu holding them is in use.
  void Connect(MenuConfig& config) {
    // at() throws on an index outside the features, so a wrong index fails the test instead of
    // reading past the end.
    config.feature_value = [this](size_t i) { return values.at(i); };
    config.set_feature = [this](size_t i, int v) {
      values.at(i) = v;
      ++sets;
    };
    config.muted = [this] { return mute; };
    config.set_muted = [this](bool m) { mute = m; };
  }
};

MenuRow Entry(uint32_t kind, std::string text = {}, int32_t param = 0) {
  return MenuRow{kind, param, std::move(text), "help of " + std::to_string(kind)};
}

// Without choices the feature is on/off; with n choices its values run from 0 to n - 1.
MenuFeature Feature(std::string page, std::string label, Strings choices = {}) {
  return MenuFeature{std::move(page), std::move(label), "about " + label, std::move(choices)};
}

// One word per row: type, then @index, :page for links, a leading | for a separator.
Strings Rows(const Menu& menu) {
  // Looked up by the number of the row type, so the order here has to follow the values of the
  // kRow constants.
  static const char* const kWords[] = {"save", "load",  "slot", "speed", "custom", "quit",
                                       "resume", "cmd", "link", "feat",  "back",   "sound"};
  Strings out;
  for (const Menu::Row& row : menu.rows) {
    std::string word = row.separator ? "|" : "";
    // The bound 12 is the number of words above; a type beyond them shows as "?" instead of
    // reading past the array.
    word += row.type < 12 ? kWords[row.type] : "?";
    if (row.type == recomp::kRowPageLink)
      word += ":" + row.name;
    // The index is the row's place in its source: an entry counted across all groups, a command in
    // commands or a feature in features. The back row is written without one.
    if (row.type != recomp::kRowBack)
      word += "@" + std::to_string(row.index);
    out.push_back(word);
  }
  return out;
}

// Moves the cursor to the first row described by `word` (as Rows writes it).
void Select(Menu& menu, const std::string& word) {
  const Strings rows = Rows(menu);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == word || rows[i] == "|" + word) {
      menu.cursor = static_cast<int32_t>(i);
      return;
    }
  }
  // This failure does not end the test: the cursor stays where it was and the following presses
  // act on that row.
  ADD_FAILURE() << "no row " << word;
}

// Save/load/slot/speed, then custom and the kind 4 links, then sound/resume/quit.
MenuConfig Standard(Game& game) {
  MenuConfig config;
  config.groups = {
      {Entry(recomp::kEntrySaveState), Entry(recomp::kEntryLoadState), Entry(recomp::kEntrySlot),
       Entry(recomp::kEntrySpeed)},
      {Entry(recomp::kEntryCustom, "Set point", 1), Entry(recomp::kEntryLinks)},
      {Entry(recomp::kEntrySound), Entry(recomp::kEntryResume), Entry(recomp::kEntryQuit)},
  };
  config.features = {Feature("Video", "Smooth"), Feature("Video", "Filter", {"a", "b", "c"}),
                     Feature("Sound", "Reverb")};
  // An empty page name puts the command among the root rows; the other one shows on the page
  // Video.
  config.commands = {MenuCommand{"", "Reset", "Starts over."},
                     MenuCommand{"Video", "Recentre", "Centres the picture."}};
  config.speeds = {"100%", "50%", "25%"};
  config.speed_help = "How fast the game runs.";
  // Sized to the features so that at() accepts each index. Calling Standard again with the same
  // game therefore sets its values back to 0, while sets and mute keep theirs.
  game.values.assign(config.features.size(), 0);
  game.Connect(config);
  return config;
}

// Returning the menu by value does not disturb the callbacks, since they point at the Game and not
// at the menu.
Menu Opened(MenuConfig config) {
  Menu menu;
  menu.Configure(std::move(config));
  menu.Open();
  return menu;
}

} // namespace

TEST(MenuModel, RootRowsFollowTheEntryKinds) {
  Game game;
  Menu menu = Opened(Standard(game));
  // Entries are numbered across groups: the first group takes 0 to 3, custom 4 and the links entry
  // 5, so sound is 6. The rows made by the links entry do not show that 5: the command carries its
  // own index and the links carry 0.
  EXPECT_EQ(Rows(menu), (Strings{"save@0", "load@1", "slot@2", "speed@3", "|custom@4", "cmd@0",
                                 "link:Video@0", "link:Sound@0", "|sound@6", "resume@7",
                                 "quit@8"}));
  // 4 + 2 + 3 entries: the copy is flat and includes the links entry, which has no row of its own.
  ASSERT_EQ(menu.root_copy.size(), 9u);
  EXPECT_EQ(menu.root_copy[4].text, "Set point");

  // Rows that need something the configuration lacks, and unknown kinds.
  struct Case {
    const char* what;
    std::vector<std::vector<MenuRow>> groups;
    bool speeds;
    bool sound; // both sound callbacks
    Strings rows;
  };
  // An entry that yields no row still uses up its number: with no speeds, quit stays at 1 although
  // it is the first row. A page entry with an empty name gets no link, and neither does one naming
  // a page without content. The empty third group adds no second separator before quit.
  const Case cases[] = {
      {"no speeds", {{Entry(recomp::kEntrySpeed), Entry(recomp::kEntryQuit)}}, false, true,
       {"quit@1"}},
      {"one sound callback", {{Entry(recomp::kEntrySound), Entry(recomp::kEntryQuit)}}, true,
       false, {"quit@1"}},
      {"unknown kinds", {{Entry(10), Entry(99), Entry(recomp::kEntryResume)}}, true, true,
       {"resume@2"}},
      {"page links by name",
       {{Entry(recomp::kEntryPage, ""), Entry(recomp::kEntryPage, "Nowhere"),
         Entry(recomp::kEntryPage, "Sound")}},
       true, true, {"link:Sound@2"}},
      // The first group yields nothing, so nothing comes before the second.
      {"empty first group",
       {{Entry(recomp::kEntrySpeed), Entry(77)}, {Entry(recomp::kEntrySlot)},
        {}, {Entry(recomp::kEntryQuit)}},
       false, true, {"slot@2", "|quit@3"}},
  };
  for (const Case& c : cases) {
    MenuConfig config = Standard(game);
    config.groups = c.groups;
    if (!c.speeds)
      config.speeds.clear();
    // Taking away one of the two callbacks is enough to lose the sound row; muted is still set
    // here.
    if (!c.sound)
      config.set_muted = nullptr;
    Menu m = Opened(std::move(config));
    EXPECT_EQ(Rows(m), c.rows) << c.what;
  }
}

TEST(MenuModel, KindFourLinksEachTopLevelPageOnce) {
  Game game;
  MenuConfig config;
  config.groups = {{Entry(recomp::kEntryLinks), Entry(recomp::kEntryPage, "C")}};
  // A is named by two features and a command but gets one link. C is left to its own page entry,
  // hence link:C@1 at the end. The feature with an empty page gets no row on the root.
  config.features = {Feature("A", "a1"), Feature("B", "b1"), Feature("A", "a2"),
                     Feature("C", "c1"), Feature("", "hidden")};
  config.commands = {MenuCommand{"D", "d", ""}, MenuCommand{"", "root", ""},
                     MenuCommand{"A", "a3", ""}, MenuCommand{"E", "e", ""}};
  // B is reached through A; E has an entry without a parent, so it stays top-level.
  config.pages = {MenuPage{"B", "A", "", false}, MenuPage{"E", "", "E help", true}};
  game.values.assign(config.features.size(), 0);
  game.Connect(config);
  Menu menu = Opened(std::move(config));
  EXPECT_EQ(Rows(menu), (Strings{"cmd@1", "link:A@0", "link:D@0", "link:E@0", "link:C@1"}));
}

TEST(MenuModel, PageRowsAndExistence) {
  MenuConfig config;
  // Top names itself as parent, so only its own link reaches it.
  config.groups = {{Entry(recomp::kEntryLinks), Entry(recomp::kEntryPage, "Top")}};
  config.features = {Feature("Top", "t1"), Feature("Kid", "k1"), Feature("Top", "t2"),
                     Feature("Grandkid", "g1")};
  config.commands = {MenuCommand{"Top", "c0", ""}, MenuCommand{"Other", "c1", ""},
                     MenuCommand{"Top", "c2", ""}};
  // Entries alone do not make a page: it needs a feature, a command or a child page that has some.
  // Kid is listed twice, under different parents.
  config.pages = {
      MenuPage{"Kid", "Top", "", false},      MenuPage{"Empty", "Top", "", false},
      MenuPage{"Top", "Top", "", false},      MenuPage{"Holder", "", "", false},
      MenuPage{"Grandkid", "Middle", "", false}, MenuPage{"Middle", "Holder", "", false},
      MenuPage{"Kid", "Elsewhere", "", false},
  };
  Menu menu;
  menu.Configure(std::move(config));

  // Asked before the menu is opened, so the answers come from the configuration alone. The look
  // downwards is one level deep: Middle exists through the feature of its child Grandkid, but
  // Holder does not exist through Middle, which holds nothing itself.
  const std::pair<const char*, bool> exists[] = {
      {"", true},       {"Top", true},    {"Kid", true},    {"Other", true},
      {"Empty", false}, {"Middle", true}, {"Holder", false}, // only a grandchild holds anything
      {"Nobody", false},
  };
  for (const auto& [name, expected] : exists)
    EXPECT_EQ(menu.Exists(name), expected) << name;
  EXPECT_EQ(menu.Parent("Kid"), "Top"); // the first entry of that name
  EXPECT_EQ(menu.Parent("Top"), "Top");
  // Other has no page entry, and that reads as having the root for a parent.
  EXPECT_EQ(menu.Parent("Other"), "");

  menu.Open();
  ASSERT_EQ(Rows(menu), (Strings{"link:Other@0", "link:Top@1"}));
  Select(menu, "link:Top@1");
  menu.Buttons(C);
  EXPECT_EQ(menu.page, "Top");
  // Commands, existing child pages but not itself, features, then back.
  EXPECT_EQ(Rows(menu), (Strings{"cmd@0", "cmd@2", "link:Kid@0", "feat@0", "feat@2", "back"}));
  // Separators divide the groups of the root; a page's rows have none, even between commands,
  // links and features.
  for (const Menu::Row& row : menu.rows)
    EXPECT_FALSE(row.separator);
}

TEST(MenuModel, IgnoredPressesChangeNothing) {
  Game game;
  Menu closed;
  closed.Configure(Standard(game));
  // The message works as a marker: an accepted press clears it, so finding it intact shows that
  // the press was dropped early.
  closed.message = "kept";
  EXPECT_EQ(closed.Buttons(C), kNothing);
  EXPECT_EQ(closed.message, "kept");

  Menu menu = Opened(Standard(game));
  menu.message = "kept";
  EXPECT_EQ(menu.Buttons(0), kNothing);
  EXPECT_EQ(menu.message, "kept");

  // Never configured, so opening it gives no rows; a press must not move or use a cursor that has
  // no row to stand on.
  Menu empty;
  empty.Open();
  empty.message = "kept";
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_EQ(empty.Buttons(C | U), kNothing);
  EXPECT_EQ(empty.message, "kept");
  EXPECT_TRUE(empty.open);

  // An accepted press clears it.
  menu.Buttons(D);
  EXPECT_EQ(menu.message, "");
}

TEST(MenuModel, CursorWrapsAroundTheRows) {
  Game game;
  Menu menu = Opened(Standard(game));
  const int32_t last = static_cast<int32_t>(menu.rows.size()) - 1;
  // Up and down together cancel out, also at the edge: from 0 the cursor stays at 0 and does not
  // end on the last row.
  const struct {
    int32_t from;
    uint32_t bits;
    int32_t to;
  } cases[] = {{0, U, last}, {last, D, 0}, {3, U, 2}, {3, D, 4}, {3, U | D, 3}, {0, U | D, 0}};
  for (const auto& c : cases) {
    menu.cursor = c.from;
    menu.Buttons(c.bits);
    EXPECT_EQ(menu.cursor, c.to) << c.from << " bits " << c.bits;
  }
}

TEST(MenuModel, SlotAndSpeedSteps) {
  Game game;
  Menu menu = Opened(Standard(game));
  // Slots run from 1 to 9 and wrap both ways. Speeds stop at the ends for left and right, while
  // confirm wraps from 2 to 0. Left wins over right on both rows, but against confirm they differ:
  // slot 5 with left and confirm goes to 4, whereas speed 2 with both goes to 0, where left alone
  // would give 1.
  const struct {
    const char* row;
    int32_t from;
    uint32_t bits;
    int32_t to;
  } cases[] = {
      {"slot@2", 1, L, 9},     {"slot@2", 9, R, 1},     {"slot@2", 9, C, 1},
      {"slot@2", 5, L, 4},     {"slot@2", 5, L | C, 4}, {"slot@2", 5, R | C, 6},
      {"slot@2", 4, L | R, 3}, {"speed@3", 2, R, 2},    {"speed@3", 2, C, 0},
      {"speed@3", 0, L, 0},    {"speed@3", 2, L | C, 0}, {"speed@3", 1, L, 0},
      {"speed@3", 0, R, 1},    {"speed@3", 1, L | R, 0}, {"speed@3", 0, R | C, 1},
  };
  for (const auto& c : cases) {
    Select(menu, c.row);
    const bool isSlot = std::string(c.row) == "slot@2";
    (isSlot ? menu.slot : menu.speed) = c.from;
    EXPECT_EQ(menu.Buttons(c.bits), kNothing);
    EXPECT_EQ(isSlot ? menu.slot : menu.speed, c.to) << c.row << " from " << c.from << " bits "
                                                     << c.bits;
  }
  // With three speeds the valid range is 0 to 2, and values outside it are clamped, not refused.
  menu.SetSpeed(7);
  EXPECT_EQ(menu.speed, 2);
  menu.SetSpeed(-1);
  EXPECT_EQ(menu.speed, 0);
}

// A stored value outside the choices is first brought into range and then stepped: 7 becomes 2 and
// left gives 1; -3 becomes 0 and confirm gives 1. Confirm wins over left, so 1 goes to 2 with both
// held. Left and right at the ends still write the unchanged value, which is why sets is 1 there,
// but right on an on/off feature writes nothing.
TEST(MenuModel, FeatureChanges) {
  // Feature 1 of the standard menu has three choices, feature 0 is on/off;
  // both are on the page Video.
  const struct {
    const char* what;
    size_t feature;
    int from;
    uint32_t bits;
    int to;
    int sets;
  } cases[] = {
      {"right at the last choice", 1, 2, R, 2, 1},
      {"confirm wraps", 1, 2, C, 0, 1},
      {"left", 1, 2, L, 1, 1},
      {"left at the first", 1, 0, L, 0, 1},
      {"right", 1, 0, R, 1, 1},
      {"left with confirm", 1, 1, L | C, 2, 1},
      {"left from past the end", 1, 7, L, 1, 1},
      {"below the first", 1, -3, C, 1, 1},
      {"on/off confirm", 0, 0, C, 1, 1},
      {"on/off confirm from any on value", 0, 5, C, 0, 1},
      {"on/off left with confirm", 0, 1, L | C, 0, 1},
      {"on/off right", 0, 1, R, 1, 0},
  };
  for (const auto& c : cases) {
    // A new game for each case, so that sets starts from 0.
    Game game;
    Menu menu = Opened(Standard(game));
    Select(menu, "link:Video@0");
    menu.Buttons(C);
    Select(menu, "feat@" + std::to_string(c.feature));
    // Changed after the page was opened: the press has to read the value through the callback, not
    // from something kept in the rows.
    game.values[c.feature] = c.from;
    EXPECT_EQ(menu.Buttons(c.bits), kNothing) << c.what;
    EXPECT_EQ(game.values[c.feature], c.to) << c.what;
    EXPECT_EQ(game.sets, c.sets) << c.what;
    // Matters for left with confirm on the on/off feature: it toggles and stays, while left alone
    // would leave the page.
    EXPECT_EQ(menu.page, "Video") << c.what;
  }
}

TEST(MenuModel, LeftOnAnOnOffFeatureLeavesThePage) {
  Game game;
  Menu menu = Opened(Standard(game));
  Select(menu, "link:Video@0");
  const int32_t rootCursor = menu.cursor;
  menu.Buttons(C);
  Select(menu, "feat@0");
  // Switched on beforehand, so a mistaken toggle would show as 0.
  game.values[0] = 1;
  menu.Buttons(L);
  EXPECT_EQ(game.sets, 0);
  EXPECT_EQ(game.values[0], 1);
  EXPECT_EQ(menu.page, "");
  // Leaving with left restores the root cursor just as the back button does.
  EXPECT_EQ(menu.cursor, rootCursor);
}

TEST(MenuModel, MissingFeatureCallbacks) {
  Game game;
  MenuConfig config = Standard(game);
  // Without this callback features read as 0, yet writing still works through set_feature.
  config.feature_value = nullptr;
  Menu menu = Opened(std::move(config));
  Select(menu, "link:Video@0");
  menu.Buttons(C);
  Select(menu, "feat@1");
  menu.Buttons(R); // reads 0, moves to 1
  EXPECT_EQ(game.values[1], 1);
  Select(menu, "feat@0");
  menu.Buttons(C); // reads 0, toggles to 1
  EXPECT_EQ(game.values[0], 1);

  config = Standard(game);
  config.set_feature = nullptr;
  game.values = {0, 0, 0};
  // The menu is still open on Video, and configuring keeps that page, so the feature row can be
  // selected without entering the page again.
  menu.Configure(std::move(config));
  Select(menu, "feat@0");
  EXPECT_EQ(menu.Buttons(C), kNothing);
  EXPECT_EQ(game.values[0], 0);
}

TEST(MenuModel, ActionsOfTheRows) {
  Game game;
  MenuConfig config = Standard(game);
  // Becomes entry 6, which moves sound, resume and quit up to 7, 8 and 9. Its negative param must
  // come back unchanged in the action.
  config.groups[1].push_back(Entry(recomp::kEntryCustom, "Back to point", -4));
  Menu menu = Opened(std::move(config));
  // Left held with confirm does not stop the action on these rows, and left or right alone does
  // nothing.
  const struct {
    const char* row;
    uint32_t bits;
    MenuAction action;
  } cases[] = {
      {"save@0", C, {recomp::kActSaveState, 0}},
      {"load@1", C, {recomp::kActLoadState, 0}},
      {"custom@4", C, {recomp::kActCustom, 1}},
      {"custom@6", C, {recomp::kActCustom, -4}},
      {"custom@6", L | C, {recomp::kActCustom, -4}},
      {"cmd@0", C, {recomp::kActCommand, 0}},
      {"quit@9", C, {recomp::kActQuit, 0}},
      {"quit@9", L | C, {recomp::kActQuit, 0}},
      {"save@0", L, kNothing},
      {"save@0", R, kNothing},
      {"save@0", U | D, kNothing},
  };
  for (const auto& c : cases) {
    Select(menu, c.row);
    EXPECT_EQ(menu.Buttons(c.bits), c.action) << c.row << " bits " << c.bits;
    // Holds for quit as well: the menu reports the action and stays open. Resume, below, is the
    // reverse: it closes the menu and reports nothing.
    EXPECT_TRUE(menu.open);
    EXPECT_EQ(menu.page, "");
  }
  Select(menu, "resume@8");
  EXPECT_EQ(menu.Buttons(C), kNothing);
  EXPECT_FALSE(menu.open);

  // A command on a page returns its own index.
  menu.Open();
  Select(menu, "link:Video@0");
  menu.Buttons(C);
  Select(menu, "cmd@1");
  // The 1 is the place in the configuration's commands; on the page itself this is the first row.
  EXPECT_EQ(menu.Buttons(C), (MenuAction{recomp::kActCommand, 1}));
}

TEST(MenuModel, SoundSwitch) {
  Game game;
  Menu menu = Opened(Standard(game));
  Select(menu, "sound@6");
  // Left, right and confirm each flip the switch. Left with confirm has to flip it once, as two
  // flips would bring back the old value.
  for (uint32_t bits : {C, L, R, L | C}) {
    const bool before = game.mute;
    menu.Buttons(bits);
    EXPECT_NE(game.mute, before) << bits;
  }
}

TEST(MenuModel, PagesKeepTheCursorsTheyWereEnteredFrom) {
  // No callbacks are connected; moving between pages does not need them.
  MenuConfig config;
  config.groups = {{Entry(recomp::kEntryResume), Entry(recomp::kEntryLinks)}};
  config.features = {Feature("Outer", "o"), Feature("Inner", "i")};
  config.commands = {MenuCommand{"Outer", "x", ""}};
  config.pages = {MenuPage{"Inner", "Outer", "", false}};
  Menu menu = Opened(std::move(config));
  ASSERT_EQ(Rows(menu), (Strings{"resume@0", "link:Outer@0"}));

  menu.cursor = 1;
  menu.Buttons(C);
  EXPECT_EQ(menu.page, "Outer");
  EXPECT_EQ(menu.cursor, 0);
  // Entering a page pushes the cursor being left, here the root's row 1, and starts the new page
  // at row 0.
  EXPECT_EQ(menu.cursor_stack, (std::vector<int32_t>{1}));
  ASSERT_EQ(Rows(menu), (Strings{"cmd@0", "link:Inner@0", "feat@0", "back"}));

  menu.cursor = 1;
  menu.Buttons(C);
  EXPECT_EQ(menu.page, "Inner");
  EXPECT_EQ(Rows(menu), (Strings{"feat@1", "back"}));

  // Left on the back row leaves like back; the cursor comes back each time.
  menu.cursor = 1;
  menu.Buttons(L);
  EXPECT_EQ(menu.page, "Outer");
  EXPECT_EQ(menu.cursor, 1);
  menu.cursor = 3;
  menu.Buttons(C); // the back row
  EXPECT_EQ(menu.page, "");
  EXPECT_EQ(menu.cursor, 1);
  EXPECT_TRUE(menu.cursor_stack.empty());

  // On the root there is no page to leave, so back closes the menu.
  menu.Buttons(B);
  EXPECT_FALSE(menu.open);

  // Closing keeps the page and the cursor; opening clears the message.
  menu.Open();
  menu.cursor = 1;
  menu.Buttons(C);
  menu.cursor = 2;
  menu.open = false;
  menu.message = "saved";
  menu.Open();
  EXPECT_EQ(menu.page, "Outer");
  EXPECT_EQ(menu.cursor, 2);
  EXPECT_EQ(menu.message, "");
  // The stack outlives closing and reopening too: back still finds the root's row 1.
  menu.Buttons(B);
  EXPECT_EQ(menu.page, "");
  EXPECT_EQ(menu.cursor, 1);
  EXPECT_TRUE(menu.open);
}

TEST(MenuModel, LeavingToTheRootDropsTheRestOfTheStack) {
  // X's first entry makes it top-level, its second lists it on page A: left
  // from two pages down, it goes straight back to the root.
  MenuConfig config;
  config.groups = {
      {Entry(recomp::kEntrySlot), Entry(recomp::kEntryLinks), Entry(recomp::kEntryPage, "X")}};
  config.features = {Feature("A", "a"), Feature("X", "x")};
  config.pages = {MenuPage{"X", "", "", false}, MenuPage{"X", "A", "", false}};
  Menu menu = Opened(std::move(config));
  // X has a link on the root from its page entry and another on A from its second pages entry.
  ASSERT_EQ(Rows(menu), (Strings{"slot@0", "link:A@0", "link:X@2"}));
  menu.cursor = 1;
  menu.Buttons(C);
  ASSERT_EQ(Rows(menu), (Strings{"link:X@0", "feat@0", "back"}));
  menu.Buttons(C);
  ASSERT_EQ(menu.page, "X");
  // Bottom first: row 1 of the root, then row 0 of A.
  ASSERT_EQ(menu.cursor_stack, (std::vector<int32_t>{1, 0}));
  // The parent comes from X's first entry, so this skips A although X was entered from there. The
  // cursor ends at 0, the newest number on the stack, not at the root's older 1, which is dropped.
  menu.Buttons(B);
  EXPECT_EQ(menu.page, "");
  EXPECT_EQ(menu.cursor, 0);
  EXPECT_TRUE(menu.cursor_stack.empty());
}

TEST(MenuModel, AVanishedPageSendsTheMenuToTheRoot) {
  Game game;
  MenuConfig config;
  config.groups = {{Entry(recomp::kEntrySlot), Entry(recomp::kEntryLinks)}};
  config.features = {Feature("Outer", "o"), Feature("Inner", "i")};
  config.pages = {MenuPage{"Inner", "Outer", "", false}};
  game.values = {0, 0};
  game.Connect(config);
  // Keeps the groups, pages and callbacks. With the features moved to another page, neither Outer
  // nor Inner has anything left to show.
  MenuConfig emptied = config;
  emptied.features = {Feature("Elsewhere", "o"), Feature("Elsewhere", "i")};

  Menu menu = Opened(config);
  menu.cursor = 1;
  menu.Buttons(C); // into Outer from root row 1
  menu.cursor = 0;
  menu.Buttons(C); // into Inner from Outer row 0
  ASSERT_EQ(menu.page, "Inner");
  ASSERT_EQ(menu.cursor_stack, (std::vector<int32_t>{1, 0}));

  menu.Configure(emptied); // open: rebuilt at once
  EXPECT_EQ(menu.page, "");
  // Here the bottom of the stack counts: 1 was the root's cursor, while the 0 above it belonged to
  // Outer.
  EXPECT_EQ(menu.cursor, 1);
  EXPECT_TRUE(menu.cursor_stack.empty());
  EXPECT_EQ(Rows(menu), (Strings{"slot@0", "link:Elsewhere@0"}));

  // While closed the rows wait for the next opening.
  menu.Configure(config);
  menu.Buttons(C);
  ASSERT_EQ(menu.page, "Outer");
  menu.open = false;
  menu.Configure(emptied);
  // The page is gone from the configuration, but its name stays until Open rebuilds the rows and
  // falls back to the root.
  EXPECT_EQ(menu.page, "Outer");
  menu.Open();
  EXPECT_EQ(menu.page, "");
  EXPECT_EQ(menu.cursor, 1);
}

TEST(MenuModel, ConfigureKeepsTheStateAndClampsTheSpeed) {
  Game game;
  Menu menu = Opened(Standard(game));
  menu.speed = 2;
  menu.slot = 7;
  menu.cursor = 4;
  menu.message = "Saved.";
  MenuConfig fewer = Standard(game);
  fewer.speeds = {"100%", "50%"};
  fewer.groups[0].pop_back(); // no speed row: every later row moves up
  menu.Configure(std::move(fewer));
  // Two speeds remain, so the highest index is 1 and the old 2 is pulled down to it.
  EXPECT_EQ(menu.speed, 1);
  EXPECT_EQ(menu.slot, 7);
  // The cursor keeps its number, not its row: row 4 was the custom entry and is now the command
  // after it.
  EXPECT_EQ(menu.cursor, 4);
  EXPECT_EQ(menu.message, "Saved.");
  EXPECT_TRUE(menu.open);
  EXPECT_EQ(Rows(menu)[3], "|custom@3");

  MenuConfig none = Standard(game);
  none.speeds.clear();
  menu.Configure(std::move(none));
  // With an empty list the highest index would be -1; the speed stops at 0 instead.
  EXPECT_EQ(menu.speed, 0);

  // The cursor is clamped to what remains.
  MenuConfig tiny;
  tiny.groups = {{Entry(recomp::kEntryQuit)}};
  menu.Configure(std::move(tiny));
  // One row is left, so the cursor drops from 4 to 0.
  EXPECT_EQ(menu.cursor, 0);
  EXPECT_EQ(Rows(menu), (Strings{"quit@0"}));
}
