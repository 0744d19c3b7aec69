// What the in-game menu offers: its rows with and without the state rows,
// the game's features on their pages, the speed choices and the texts of the
// key help; pad words turned into menu buttons; the menu's answers turned
// into the front end's actions.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/menu.h"
#include "menu_glue_fixture.h"
#include "runtime/game.h"

namespace {

using menu_test::RowOf;
using port::Menu;

// (row type, separator) of the visible rows.
std::vector<std::pair<uint32_t, bool>> Rows(const recomp::Menu& menu) {
  std::vector<std::pair<uint32_t, bool>> rows;
  // A separator is a flag on the row it belongs to, not a row of its own, so it takes up no index
  // and the cursor never stops on it.
  for (const recomp::Menu::Row& row : menu.rows)
    rows.emplace_back(row.type, row.separator);
  return rows;
}

// Moves the cursor to row `to` with down presses and confirms there.
Menu::Action ChooseRow(Menu& menu, int to) {
  // Ends only when down presses can reach the row: pass an index found in the rows now visible,
  // never RowOf's -1. With the cursor already there no press is made before the confirm.
  while (menu.menu.cursor != to)
    menu.Press(recomp::kMenuDown);
  return menu.Press(recomp::kMenuConfirm);
}

TEST(MenuGlueRows, TheWindowsMenuHasStatesSpeedSoundResetPointQuitAndResume) {
  Menu menu;
  menu.Open(true);
  ASSERT_TRUE(menu.menu.open);
  // The flag is true on the speed and quit rows, which splits the nine rows into groups of three,
  // four and two.
  const std::vector<std::pair<uint32_t, bool>> expected = {
      {recomp::kRowSaveState, false}, {recomp::kRowLoadState, false}, {recomp::kRowSlot, false},
      {recomp::kRowSpeed, true},      {recomp::kRowSound, false},     {recomp::kRowCustom, false},
      {recomp::kRowCustom, false},    {recomp::kRowQuit, true},       {recomp::kRowResume, false}};
  EXPECT_EQ(Rows(menu.menu), expected);

  // A visible row's index field points into root_copy, where the text and help are kept; it need
  // not equal the row's place on screen. The two custom rows stand at places 5 and 6, set before
  // go, and other tests tell them apart by that order alone.
  const recomp::MenuRow& set = menu.menu.root_copy[menu.menu.rows[5].index];
  const recomp::MenuRow& go = menu.menu.root_copy[menu.menu.rows[6].index];
  EXPECT_EQ(set.text, "Set reset point");
  EXPECT_EQ(set.help, "Keeps the game as it is now as the point to practise from (F2).");
  EXPECT_EQ(go.text, "Go to reset point");
  EXPECT_EQ(go.help, "Goes back to the reset point (F3, or the right stick's click).");
  EXPECT_EQ(menu.menu.speeds, (std::vector<std::string>{"100%", "50%", "25%"}));
  EXPECT_EQ(menu.menu.speed_help,
            "Left/Right: how fast the game runs (- and = keys). F4 stops it and F8 goes on a frame at a time.");
  EXPECT_EQ(menu.menu.confirm_keys, "Enter or A");
  EXPECT_EQ(menu.menu.back_keys, "Esc");
}

TEST(MenuGlueRows, WithoutStatesOnlySpeedSoundQuitAndResumeRemain) {
  Menu menu;
  menu.Open(false);
  // Speed is now the first row and loses its separator, while quit keeps its own.
  const std::vector<std::pair<uint32_t, bool>> expected = {
      {recomp::kRowSpeed, false}, {recomp::kRowSound, false}, {recomp::kRowQuit, true}, {recomp::kRowResume, false}};
  EXPECT_EQ(Rows(menu.menu), expected);
}

TEST(MenuGlueRows, ChoicesSurviveReopeningAndTheMessageDoesNot) {
  Menu menu;
  menu.Open(true);
  // The cursor is put on the row directly, so each Right changes just one value: the slot goes
  // from 1 to 2, the speed from 100% to 50%.
  menu.menu.cursor = RowOf(menu.menu, recomp::kRowSlot);
  menu.Press(recomp::kMenuRight);
  menu.menu.cursor = RowOf(menu.menu, recomp::kRowSpeed);
  menu.Press(recomp::kMenuRight);
  menu.menu.message = "There is no state in this slot.";
  // Closing through the field leaves the message in place, so it has to be the second Open that
  // clears it.
  menu.menu.open = false;
  menu.Open(true);
  EXPECT_EQ(menu.menu.slot, 2);
  EXPECT_EQ(menu.Speed(), 50);
  EXPECT_EQ(menu.menu.message, "");
}

TEST(MenuGlueRows, TheGamesFeaturesAreSwitchesOnTheirGroupsPages) {
  vantor::Game& game = vantor::TheGame();
  // The game object is shared by the whole process; the features are cleared at the end so that
  // menus opened by later tests get no page links.
  game.features.push_back({"menu_test_a", "Display", "Feature A", "Help A.", 0});
  game.features.push_back({"menu_test_b", "Sound", "Feature B", "Help B.", 0});
  // No settings file is named, only the feature to switch on, so B starts at 1 and A stays at its
  // default 0. The features have to be registered before this call.
  vantor::LoadFeatures("", "menu_test_b");
  Menu menu;
  menu.Open(true);
  ASSERT_EQ(menu.menu.features.size(), 2u);
  EXPECT_EQ(menu.menu.features[0].page, "Display");
  EXPECT_EQ(menu.menu.features[0].label, "Feature A");
  EXPECT_EQ(menu.menu.features[0].help, "Help A.");
  EXPECT_TRUE(menu.menu.features[0].choices.empty());
  EXPECT_EQ(menu.menu.FeatureValue(0), 0);
  EXPECT_EQ(menu.menu.FeatureValue(1), 1);
  // One page link per group, where the root commands and links go.
  const int link = RowOf(menu.menu, recomp::kRowPageLink);
  // The links follow save, load and slot (0 to 2), which moves speed from place 3 to 5.
  ASSERT_EQ(link, 3);
  EXPECT_EQ(menu.menu.rows[3].name, "Display");
  EXPECT_EQ(menu.menu.rows[4].name, "Sound");
  EXPECT_TRUE(menu.menu.rows[3].separator);
  EXPECT_EQ(menu.menu.rows[5].type, recomp::kRowSpeed);

  // Switching through the page reaches the game's feature state.
  ChooseRow(menu, 3);
  ASSERT_EQ(menu.menu.page, "Display");
  // Confirming the link replaced the visible rows with the page's, so the feature's row is looked
  // up again. The answer is kNone because the menu makes the switch itself and leaves nothing for
  // the front end to do.
  EXPECT_EQ(ChooseRow(menu, RowOf(menu.menu, recomp::kRowFeature)), Menu::kNone);
  EXPECT_TRUE(vantor::FeatureOn("menu_test_a"));
  game.features.clear();
}

TEST(MenuGlueRows, SpeedPercentagesPickTheNearestChoiceBelow) {
  // The largest of 100, 50 and 25 that is not above the request wins: 99 gives 50 and 49 gives 25.
  // Requests under 25, even negative ones, end at 25.
  const std::pair<int, int> cases[] = {{100, 100}, {150, 100}, {99, 50}, {75, 50}, {50, 50},
                                       {49, 25},   {25, 25},   {0, 25},  {-5, 25}};
  for (const auto& [percent, speed] : cases) {
    SCOPED_TRACE(percent);
    Menu menu;
    // Called on a menu that was never opened; setting the speed must not open it.
    menu.SetSpeed(percent);
    EXPECT_TRUE(menu.configured) << "the speed needs a configuration to live in";
    EXPECT_EQ(menu.Speed(), speed);
    EXPECT_FALSE(menu.menu.open);
  }
}

TEST(MenuGlueRows, AnUnknownSpeedIndexReadsAsFullSpeed) {
  Menu menu;
  // Valid indices are 0 to 2, so 3 and -1 lie just outside either end.
  menu.menu.speed = 3;
  EXPECT_EQ(menu.Speed(), 100);
  menu.menu.speed = -1;
  EXPECT_EQ(menu.Speed(), 100);
}

TEST(MenuGlueRows, PadWordsDriveTheMenu) {
  struct Case {
    const char* what;
    uint16_t pad;
    int cursor; // after the press, from the slot row (2)
    int slot;   // from 5
  };
  // Start, A, B and C all confirm, which on the slot row steps forward like Right, from 5 to 6.
  // Left with A gives 4: only Left acts, as a confirm on top would bring the slot back to 5.
  const Case cases[] = {
      {"Up", 0x1000, 1, 5},       {"Down", 0x2000, 3, 5},      {"Left", 0x4000, 2, 4},
      {"Right", 0x8000, 2, 6},    {"Start", 0x0800, 2, 6},     {"A", 0x0400, 2, 6},
      {"B", 0x0100, 2, 6},        {"C", 0x0200, 2, 6},         {"X, Y, Z, L, R", 0x00F8, 2, 5},
      {"nothing", 0x0000, 2, 5},  {"Left with A", 0x4400, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu menu;
    menu.Open(true);
    menu.menu.cursor = 2;
    menu.menu.slot = 5;
    menu.menu.message = "note";
    EXPECT_EQ(menu.Buttons(c.pad), Menu::kNone);
    EXPECT_EQ(menu.menu.cursor, c.cursor);
    EXPECT_EQ(menu.menu.slot, c.slot);
    EXPECT_TRUE(menu.menu.open) << "a pad word never goes back";
    // Even buttons that move nothing (0x00F8) dismiss the message, and a press that does move
    // something still takes effect while dismissing it. An empty word leaves it standing.
    EXPECT_EQ(menu.menu.message, c.pad == 0 ? "note" : "");
  }
}

TEST(MenuGlueRows, AClosedMenuKeepsItsMessageWhateverThePad) {
  Menu menu;
  menu.Open(true);
  menu.menu.open = false;
  menu.menu.message = "kept";
  // The same word would dismiss the message of an open menu.
  EXPECT_EQ(menu.Buttons(0x0040), Menu::kNone);
  EXPECT_EQ(menu.menu.message, "kept");
}

TEST(MenuGlueRows, ChosenRowsBecomeTheFrontEndsActions) {
  // Paired by position with the actions below, so both lists must keep the same order and length.
  // The second number is which row of that type is meant: custom 0 sets the reset point, custom 1
  // returns to it.
  const std::pair<uint32_t, int> rows[] = {{recomp::kRowSaveState, 0}, {recomp::kRowLoadState, 0},
                                           {recomp::kRowCustom, 0},    {recomp::kRowCustom, 1},
                                           {recomp::kRowQuit, 0},      {recomp::kRowResume, 0},
                                           {recomp::kRowSpeed, 0},     {recomp::kRowSound, 0}};
  const Menu::Action actions[] = {Menu::kSaveState,      Menu::kLoadState, Menu::kSetResetPoint,
                                  Menu::kGoToResetPoint, Menu::kQuit,      Menu::kNone,
                                  Menu::kNone,           Menu::kNone};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    // A new menu for each row, as a choice may close the menu, and the cursor and settings would
    // carry over.
    Menu menu;
    menu.Open(true);
    const int row = RowOf(menu.menu, rows[i].first, rows[i].second);
    ASSERT_GE(row, 0);
    EXPECT_EQ(ChooseRow(menu, row), actions[i]);
  }
}

TEST(MenuGlueRows, TheSoundRowSwitchesTheMuteField) {
  Menu menu;
  menu.Open(true);
  const int row = RowOf(menu.menu, recomp::kRowSound);
  ChooseRow(menu, row);
  EXPECT_TRUE(menu.mute);
  // The cursor is still on the sound row, so Right and Left act on it too.
  menu.Press(recomp::kMenuRight);
  EXPECT_FALSE(menu.mute);
  menu.Press(recomp::kMenuLeft);
  EXPECT_TRUE(menu.mute);
}

} // namespace
