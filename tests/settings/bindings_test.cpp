/*
 * Runs LoadBindings against a table of thirteen pad actions and compares the record it returns
 * with an expected one. Most expectations start from Defaults(), change a slot or two and compare
 * the whole record, so a change in some other slot fails as well. The file tests write a
 * settings.ini through the Scratch fixture before they load it; one of them builds that file with
 * Ini and the name functions, which ties the number-to-name and name-to-number directions
 * together. The last test checks those name functions directly.
 */
#include <gtest/gtest.h>

#include <functional>

#include "scratch.h"
#include "settings/bindings.h"
#include "settings/ini.h"
#include "settings/input_names.h"

using recomp::BindAction;
using recomp::Bindings;
using recomp::BindTable;
using recomp::PadInput;

namespace {

// An input is a button or an axis, and the field not in use holds -1. Button 0 and axis 0 are real
// inputs, so a test for "bound" has to be >= 0 and not a test for nonzero.
constexpr PadInput Button(int b) { return PadInput{b, -1}; }
constexpr PadInput Axis(int a) { return PadInput{-1, a}; }
// The unbound input. The round-trip test writes "none" only when both fields are negative, so this
// value needs both below zero.
constexpr PadInput kNone{};

// The game's thirteen pad actions: player 1 on the keyboard, both players on
// the same gamepad layout.
constexpr BindAction kActions[] = {
    {"up", "Up", {82, 0}, {Button(11), Button(11)}},
    {"down", "Down", {81, 0}, {Button(12), Button(12)}},
    {"left", "Left", {80, 0}, {Button(13), Button(13)}},
    {"right", "Right", {79, 0}, {Button(14), Button(14)}},
    {"start", "Start", {40, 0}, {Button(6), Button(6)}},
    {"a", "A", {29, 0}, {Button(2), Button(2)}},
    {"b", "B", {27, 0}, {Button(0), Button(0)}},
    {"c", "C", {6, 0}, {Button(1), Button(1)}},
    {"x", "X", {4, 0}, {Button(9), Button(9)}},
    {"y", "Y", {22, 0}, {Button(3), Button(3)}},
    {"z", "Z", {7, 0}, {Button(10), Button(10)}},
    {"l", "L", {20, 0}, {Axis(4), Axis(4)}},
    {"r", "R", {8, 0}, {Axis(5), Axis(5)}},
};
// Thirteen actions, two players. The first count has to match the rows of kActions, and the
// literal 13 in the loops below has to change with it.
constexpr BindTable kTable{kActions, 13, 2};
// Row numbers in kActions, used to index keys[player] and pads[player]. Reordering the rows
// without changing these makes the cases below alter the wrong action.
constexpr int kUp = 0, kStart = 4, kA = 5, kL = 11, kR = 12;

// No file is at this path, so what comes back is the table's own bindings. In them each key of
// player 2 is 0, which means no key.
Bindings Defaults() { return recomp::LoadBindings("/nonexistent/settings.ini", kTable); }

} // namespace

using BindingsFile = settings_test::Scratch;

TEST(Bindings, DefaultsForBothPlayersAndEmptySlotsBeyondTheTable) {
  const Bindings b = Defaults();
  for (int i = 0; i < 13; ++i) {
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(b.keys[p][i], kActions[i].key[p]) << kActions[i].name << " player " << p + 1;
      EXPECT_EQ(b.pads[p][i], kActions[i].pad[p]) << kActions[i].name << " player " << p + 1;
    }
  }
  for (int p = 0; p < 2; ++p) {
    // The record has room for kMaxBindActions actions per player; slots past the table's thirteen
    // must be empty rather than left unset.
    for (int i = 13; i < recomp::kMaxBindActions; ++i) {
      EXPECT_EQ(b.keys[p][i], 0);
      EXPECT_EQ(b.pads[p][i], kNone);
    }
  }

  // A one-player table leaves player 2 empty; an oversized one is cut.
  const Bindings one = recomp::LoadBindings("", BindTable{kActions, 13, 1});
  EXPECT_EQ(one.keys[0][kUp], 82);
  // The rows do give player 2 a button for up, so an empty slot here shows that the table's player
  // count decides, not the rows.
  EXPECT_EQ(one.pads[1][kUp], kNone);
  // Seven players are cut to the two the record holds, so the result equals the two-player
  // defaults.
  const Bindings cut = recomp::LoadBindings("", BindTable{kActions, 13, 7});
  EXPECT_EQ(cut, Defaults());
}

TEST_F(BindingsFile, SectionsApplyOverTheDefaults) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(Bindings&)> change; // applied to the defaults
  };
  // Keys and pads treat bad text differently. An unknown or empty key name leaves the value in
  // force, so up=W then up=Nonsense stays 26 (W), while an unknown or empty gamepad name unbinds
  // the slot. Of the axes only the two triggers bind. The binary case passes its length, 19,
  // because the text starts with a zero byte, and a plain C string would end there and be empty.
  const Case cases[] = {
      {"empty file", "", [](Bindings&) {}},
      {"none clears player 1's key only", "[keyboard1]\nup=none\n",
       [](Bindings& b) { b.keys[0][kUp] = 0; }},
      {"player 2 key by name", "[keyboard2]\nstart=Keypad Enter\n",
       [](Bindings& b) { b.keys[1][kStart] = 88; }},
      {"names ignore letter case", "[keyboard1]\na=left shift\n",
       [](Bindings& b) { b.keys[0][kA] = 225; }},
      {"unknown key name keeps the default", "[keyboard1]\nup=Upp\n[keyboard2]\nup=\n", [](Bindings&) {}},
      {"unknown key name keeps an earlier line", "[keyboard1]\nup=W\nup=Nonsense\n",
       [](Bindings& b) { b.keys[0][kUp] = 26; }},
      {"later line wins", "[keyboard1]\nup=W\nup=S\n", [](Bindings& b) { b.keys[0][kUp] = 22; }},
      {"gamepad none", "[gamepad1]\nstart=none\n", [](Bindings& b) { b.pads[0][kStart] = kNone; }},
      {"unknown gamepad name unbinds", "[gamepad2]\nup=jump\n", [](Bindings& b) { b.pads[1][kUp] = kNone; }},
      {"empty gamepad value unbinds", "[gamepad1]\nup=\n", [](Bindings& b) { b.pads[0][kUp] = kNone; }},
      {"button by name", "[gamepad1]\nl=leftshoulder\n", [](Bindings& b) { b.pads[0][kL] = Button(9); }},
      {"triggers bind axes", "[gamepad2]\nup=righttrigger\na=LeftTrigger\n",
       [](Bindings& b) { b.pads[1][kUp] = Axis(5); b.pads[1][kA] = Axis(4); }},
      {"stick axis unbinds", "[gamepad1]\nr=leftx\n", [](Bindings& b) { b.pads[0][kR] = kNone; }},
      {"signed trigger name", "[gamepad1]\nup=+lefttrigger\n", [](Bindings& b) { b.pads[0][kUp] = Axis(4); }},
      {"player beyond the table", "[gamepad3]\nup=none\n[keyboard3]\nup=none\n", [](Bindings&) {}},
      {"spaces inside brackets match nothing", "[ keyboard1 ]\nup=none\n", [](Bindings&) {}},
      {"comment after the bracket still counts", "[keyboard1] ; mine\nup=none\n",
       [](Bindings& b) { b.keys[0][kUp] = 0; }},
      {"unclosed bracket names the rest", "[keyboard1\nup=none\n", [](Bindings& b) { b.keys[0][kUp] = 0; }},
      {"section line holding =", "[keyboard1]=x\nup=none\n", [](Bindings& b) { b.keys[0][kUp] = 0; }},
      {"keys before any section ignored", "up=none\n[gamepad1]\n", [](Bindings&) {}},
      {"CRLF ends and spacing", "\t[keyboard1]\r\n  up =  none \r\n",
       [](Bindings& b) { b.keys[0][kUp] = 0; }},
      {"comment syntax is no comment", "[keyboard1]\n#up=none\n;up=none\n", [](Bindings&) {}},
      {"key names compare exactly", "[keyboard1]\nUp=none\n", [](Bindings&) {}},
      {"unknown sections and lines", "[features]\npreset=pure\njunk\n[video]\nup=none\n", [](Bindings&) {}},
      {"a section read twice", "[keyboard1]\nup=W\n[gamepad1]\n[keyboard1]\nstart=none\n",
       [](Bindings& b) { b.keys[0][kUp] = 26; b.keys[0][kStart] = 0; }},
      {"binary junk", std::string("\0\xff[keyboard1\x01]\n\x80=\x81\n", 19), [](Bindings&) {}},
  };
  for (const Case& c : cases) {
    Write(File("settings.ini"), c.text);
    // Built afresh for each case, so the change of one case does not carry over into the next.
    Bindings expected = Defaults();
    c.change(expected);
    EXPECT_EQ(recomp::LoadBindings(File("settings.ini"), kTable), expected) << c.what;
  }
}

TEST_F(BindingsFile, WhatIsNoSettingsFileGivesTheDefaults) {
  // The newlines alone fill the size limit, and the 20 bytes in front push the file over it. Those
  // bytes hold up=none, so a loader that applied just the start of the file would clear player 1's
  // key and fail the comparison.
  Write(File("huge.ini"), "[keyboard1]\nup=none\n" + std::string(recomp::kLargestSettingsFile, '\n'));
  // /dev/zero opens like a file but never ends, so a loader that reads until the end would hang
  // here.
  for (const std::string& path : {std::string("/dev/zero"), File("huge.ini").string()}) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(recomp::LoadBindings(path, kTable), Defaults());
    const std::string said = testing::internal::GetCapturedStderr();
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The
    // reason after the colon is left open.
    EXPECT_EQ(said.rfind("settings: cannot read '" + path + "': ", 0), 0u) << said;
  }
}

// Bindings written the way the launcher stores them, by name through the
// settings file, read back as the same record.
TEST_F(BindingsFile, WrittenBindingsReadBackTheSame) {
  Bindings wanted{};
  // Includes the first and last named buttons, 0 and 25, both triggers and the unbound input.
  // Stick axes are left out because they read back as unbound.
  const PadInput inputs[] = {Button(0), Button(4), Button(5), Button(15), Button(25),
                             Axis(4),   Axis(5),   kNone};
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < 13; ++i) {
      // Every third slot has no key; the others spread over 4 to 289. Player 1's action 1 gets 4 +
      // 17 = 21, and player 2's action 0 gets 4 + 101 = 105.
      wanted.keys[p][i] = (i + p * 13) % 3 == 0 ? 0 : 4 + (i * 17 + p * 101) % 286;
      // A number without a name could not be written to the file, so it moves up to the next one
      // that has a name. The loop ends at 290 at the latest, which is EndCall.
      while (recomp::ScancodeName(wanted.keys[p][i])[0] == '\0' && wanted.keys[p][i] != 0)
        ++wanted.keys[p][i];
      // Thirteen actions go round the eight inputs, so each player uses all of them. The shift of
      // 5 gives the players different ones: action 0 is button 0 for player 1 and axis 4 for
      // player 2.
      wanted.pads[p][i] = inputs[(i + p * 5) % std::size(inputs)];
    }
  }

  recomp::Ini ini(File("settings.ini"));
  // Lines that have nothing to do with bindings, set directly without a load, so the new sections
  // have to live beside them.
  ini.lines = {"# mine", "[features]", "preset=pure"};
  for (int p = 0; p < 2; ++p) {
    // Section names count players from 1, the record from 0.
    const std::string n = std::to_string(p + 1);
    for (int i = 0; i < 13; ++i) {
      const int key = wanted.keys[p][i];
      const PadInput pad = wanted.pads[p][i];
      ini.set("keyboard" + n, kActions[i].name, key == 0 ? "none" : recomp::ScancodeName(key));
      ini.set("gamepad" + n, kActions[i].name,
              pad.button >= 0 ? recomp::GamepadButtonName(pad.button)
              : pad.axis >= 0 ? recomp::GamepadAxisName(pad.axis)
                              : "none");
    }
  }
  // The comparisons below mean nothing if the file was not written, so a failed save stops the
  // test.
  ASSERT_TRUE(ini.save());

  const Bindings read = recomp::LoadBindings(File("settings.ini"), kTable);
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < 13; ++i) {
      const int key = wanted.keys[p][i];
      // SDL names two scancodes "Return"; the name reads as the first one.
      const int expected = key == 0 ? 0 : recomp::ScancodeFromName(recomp::ScancodeName(key));
      EXPECT_EQ(read.keys[p][i], expected) << p << " " << kActions[i].name;
      EXPECT_EQ(read.pads[p][i], wanted.pads[p][i]) << p << " " << kActions[i].name;
    }
  }
}

TEST(InputNames, SdlNamesAndTheirNumbers) {
  // Letter case is ignored, but the rest must match in full: "Keypad" and "Up " with a trailing
  // space find nothing. 0 stands for no match.
  const std::pair<const char*, int> keys[] = {
      {"Up", 82},       {"Return", 40},   {"Z", 29},           {"z", 29},
      {"1", 30},        {"0", 39},        {"Space", 44},       {"\\", 49},
      {"Keypad Enter", 88}, {"F12", 69},  {"F24", 115},        {"Left Shift", 225},
      {"Right GUI", 231}, {"Keypad = (AS400)", 134}, {"Clear / Again", 162},
      {"MediaPlay", 262}, {"EndCall", 290}, {"", 0},           {"Keypad", 0},
      {"Up ", 0},
  };
  for (const auto& [name, code] : keys)
    EXPECT_EQ(recomp::ScancodeFromName(name), code) << name;

  // Here no match is -1, because 0 is a button. A sign in front is not accepted for buttons, and a
  // trigger name is no button.
  const std::pair<const char*, int> buttons[] = {
      {"a", 0}, {"B", 1}, {"back", 4}, {"start", 6}, {"rightshoulder", 10}, {"dpright", 14},
      {"touchpad", 20}, {"misc6", 25}, {"+a", -1}, {"lefttrigger", -1}, {"", -1},
  };
  for (const auto& [name, button] : buttons)
    EXPECT_EQ(recomp::GamepadButtonFromName(name), button) << name;

  // Axis names may carry a sign, which is dropped: "-righttrigger" is 5 like the plain name. A
  // sign with nothing after it is no axis.
  const std::pair<const char*, int> axes[] = {
      {"leftx", 0}, {"righty", 3}, {"lefttrigger", 4}, {"RightTrigger", 5}, {"-righttrigger", 5},
      {"+", -1}, {"a", -1}, {"", -1},
  };
  for (const auto& [name, axis] : axes)
    EXPECT_EQ(recomp::GamepadAxisFromName(name), axis) << name;

  // Every name reads back as a code of the same name.
  for (int code = 0; code < 512; ++code) {
    const std::string name = recomp::ScancodeName(code);
    if (!name.empty()) {
      // Compares names and not codes, since a name shared by two scancodes reads back as the first
      // of them.
      EXPECT_EQ(recomp::ScancodeName(recomp::ScancodeFromName(name)), name) << code;
    }
  }
  // Button and axis names have no duplicates, so here the numbers themselves must come back.
  for (int button = 0; button < 26; ++button)
    EXPECT_EQ(recomp::GamepadButtonFromName(recomp::GamepadButtonName(button)), button);
  for (int axis = 0; axis < 6; ++axis)
    EXPECT_EQ(recomp::GamepadAxisFromName(recomp::GamepadAxisName(axis)), axis);
  // Numbers without a name give an empty string and not a null pointer; EXPECT_STREQ would tell
  // the two apart. 26 is one past the last button.
  EXPECT_STREQ(recomp::ScancodeName(0), "");
  EXPECT_STREQ(recomp::ScancodeName(-1), "");
  EXPECT_STREQ(recomp::GamepadButtonName(26), "");
  EXPECT_STREQ(recomp::GamepadAxisName(-1), "");
}
