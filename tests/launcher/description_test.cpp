// The Description's content as the rest of the launcher and the game
// program rely on it, and its argument hook.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "environment.h"
#include "launcher/description.h"
#include "launcher/game_process.h"
#include "settings/bindings.h"
#include "settings/input_names.h"

using launcher::describe;
using launcher::Description;

namespace {

// Pins the launcher's single table about the game: its texts, toggles, hooks and default bindings,
// compared value by value with literals, so an edit to the table needs the matching edit here. The
// two argument tests build a launcher::Launch by hand and compare the list that
// launcher::arguments makes from it, where both content and order count. The console_desktop test
// drives its answer through three environment variables, restored after each case.
TEST(Description, OneTableWithTheGamesHooksAndKeys) {
  const Description& d = describe();
  // Equal content isn't enough: both calls must return the same object, so a reference taken from
  // one stays good beside the other.
  EXPECT_EQ(&d, &describe());
  EXPECT_TRUE(d.has_game_file);
  EXPECT_STREQ(d.game_key, "disc");
  EXPECT_STREQ(d.file_filter.name, "Saturn disc image");
  EXPECT_STREQ(d.file_filter.pattern, "cue;chd;iso;ccd;mds");
  EXPECT_STREQ(d.mute_option, "--mute");
  EXPECT_TRUE(d.make_saves_folder);
  EXPECT_EQ(d.features_intro, nullptr);
  EXPECT_STREQ(d.not_set_up_text,
               "The game isn't set up yet. Open the launcher (without --play) once to choose your game disc.");
  // Compares addresses: the table must point at the very functions that the disc and argument
  // tests call directly.
  EXPECT_EQ(d.check, &launcher::check_disc);
  EXPECT_EQ(d.build_arguments, &launcher::arguments);
  // Stops the test on a wrong size, because the next lines index notes[0].
  ASSERT_EQ(d.notes.size(), 1u);
  EXPECT_STREQ(d.notes[0].title, "Keys");
  EXPECT_NE(std::strstr(d.notes[0].text, "quit)   F11: full screen."), nullptr);
}

TEST(Description, TogglesInOrderWithTheirRequirement) {
  const std::vector<launcher::Toggle>& toggles = describe().toggles;
  ASSERT_EQ(toggles.size(), 3u);
  EXPECT_STREQ(toggles[0].key, "fullscreen");
  EXPECT_EQ(toggles[0].requires_key, nullptr);
  EXPECT_STREQ(toggles[1].key, "high_resolution");
  EXPECT_TRUE(toggles[1].default_on);
  EXPECT_EQ(toggles[1].requires_key, nullptr);
  EXPECT_STREQ(toggles[2].key, "widescreen");
  EXPECT_FALSE(toggles[2].default_on);
  EXPECT_STREQ(toggles[2].requires_key, "high_resolution");
  // Every requirement names a toggle of the table.
  std::set<std::string> keys;
  // The set holds strings so that lookups compare text. A set of const char* would compare
  // addresses and could miss an equal key.
  for (const launcher::Toggle& t : toggles)
    keys.insert(t.key);
  for (const launcher::Toggle& t : toggles) {
    if (t.requires_key) {
      EXPECT_TRUE(keys.count(t.requires_key)) << t.key;
    }
  }
}

// The defaults as the settings file names them: the launcher edits the
// player's bindings against the very defaults the game program uses.
TEST(Description, BindTableDefaultsForTwoPlayers) {
  const recomp::BindTable& table = describe().bind_table;
  // The loop below indexes by 13 rows and 2 players, so a smaller table must end the test here.
  ASSERT_EQ(table.count, 13);
  ASSERT_EQ(table.players, 2);
  const char* names[] = {"up", "down", "left", "right", "start", "a", "b", "c", "x", "y", "z", "l", "r"};
  const char* keys[] = {"Up", "Down", "Left", "Right", "Return", "Z", "X", "C", "A", "S", "D", "Q", "E"};
  const char* pads[] = {"dpup", "dpdown", "dpleft", "dpright", "start", "x", "a", "b",
                        "leftshoulder", "y", "rightshoulder", "lefttrigger", "righttrigger"};
  // No such file exists, so nothing stored overrides the table and the bindings are its defaults.
  const recomp::Bindings b = recomp::LoadBindings("/nonexistent/settings.ini", table);
  for (int i = 0; i < 13; ++i) {
    EXPECT_STREQ(table.entries[i].name, names[i]);
    EXPECT_STREQ(recomp::ScancodeName(b.keys[0][i]), keys[i]) << names[i];
    // Index 1 is the second player: its keys are 0 throughout, while its pad defaults, checked
    // below, equal the first player's.
    EXPECT_EQ(b.keys[1][i], 0) << names[i];
    const recomp::PadInput pad = b.pads[0][i];
    // A negative button means that the input is an axis. Row 11, "l", gets its name "lefttrigger"
    // that way.
    const char* pad_name = pad.button >= 0 ? recomp::GamepadButtonName(pad.button) : recomp::GamepadAxisName(pad.axis);
    EXPECT_STREQ(pad_name, pads[i]) << names[i];
    EXPECT_TRUE(pad.button < 0 || pad.axis < 0) << names[i];
    EXPECT_EQ(b.pads[1][i], pad) << names[i];
  }
}

TEST(Description, ConsoleDesktopFromTheEnvironment) {
  struct Case {
    const char* desktop;
    const char* gamepad_ui;
    const char* deck;
    bool console;
  };
  // One matching variable is enough, and values match exactly: "gamescope" counts but "GameScope"
  // doesn't, "1" counts but "11" doesn't. In the last row SteamDeck alone outweighs two that say
  // no.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},  {"gamescope", nullptr, nullptr, true}, {"GameScope", nullptr, nullptr, false},
      {"KDE", nullptr, nullptr, false},     {nullptr, "1", nullptr, true},         {nullptr, "0", nullptr, false},
      {nullptr, nullptr, "1", true},        {nullptr, nullptr, "11", false},       {nullptr, nullptr, "true", false},
      {"KDE", "0", "1", true},
  };
  for (const Case& c : cases) {
    // Built inside the loop, so each case's changes are undone before the next. Null values clear
    // the variable, which keeps the tester's own desktop out of the result.
    launcher_test::ScopedEnvironment env;
    env.Set("XDG_CURRENT_DESKTOP", c.desktop);
    env.Set("SteamGamepadUI", c.gamepad_ui);
    env.Set("SteamDeck", c.deck);
    EXPECT_EQ(launcher::console_desktop(), c.console)
        << (c.desktop ? c.desktop : "-") << " " << (c.gamepad_ui ? c.gamepad_ui : "-") << " " << (c.deck ? c.deck : "-");
  }
}

TEST(Description, ArgumentsFollowTheToggles) {
  struct Case {
    std::set<std::string> on;
    std::vector<std::string> tail; // after --settings
  };
  const Case cases[] = {
      {{}, {"--video", "software"}},
      {{"high_resolution"}, {}},
      {{"fullscreen", "high_resolution", "widescreen"}, {"--fullscreen", "--widescreen"}},
      // Widescreen without high resolution: the software picture, no 16:9.
      {{"widescreen"}, {"--video", "software"}},
      {{"fullscreen"}, {"--fullscreen", "--video", "software"}},
  };
  for (const Case& c : cases) {
    launcher::Launch launch;
    // Space, apostrophe and quotes must come out as they went in: the arguments are list items,
    // with no shell quoting added.
    launch.folder = "/home/a b/it's \"here\"";
    launch.on = [&](const char* key) { return c.on.count(key) > 0; };
    // With no disc chosen, --disc is still followed by an empty item, so the later options keep
    // their places.
    std::vector<std::string> expected = {"--disc",     "",
                                         "--backup",   "/home/a b/it's \"here\"/saves/backup.bin",
                                         "--settings", "/home/a b/it's \"here\"/settings.ini"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(launcher::arguments(launch), expected);
  }
}

TEST(Description, ArgumentsCarryTheDiscAsStored) {
  launcher::Launch launch;
  // A relative path isn't joined to the folder; it must arrive exactly as stored.
  launch.disc = "relative/Sky rend.cue";
  launch.folder = "p";
  const std::vector<std::string> list = launcher::arguments(launch);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[1], "relative/Sky rend.cue");
  // No toggle function: nothing is on, so the software picture.
  EXPECT_EQ(list.back(), "software");
}

} // namespace
