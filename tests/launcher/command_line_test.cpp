// The launcher's own command line and the frame loop's two unattended
// modes: which frame presses what, which page is photographed, and when the
// run ends.

#include "app_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "launcher/frame_script.h"

namespace {

// The words are taken by value, so adding the program's name in front leaves the case's own list
// alone. An empty list gives a count of 1, and --size 1280x720 gives 3.
launcher::CommandLine Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "skyrend-launcher");
  return launcher::parse_command_line(static_cast<int>(words.size()), words.data());
}

TEST(CommandLine, OptionsAndTheirValues) {
  struct Case {
    std::vector<const char*> words;
    int width, height;
    std::string prefix, script;
    bool press_mode, play;
  };
  // A width and height that can't be read or are too small give the default 980x660: 320x240 is
  // taken, 300x200 is not. An empty --press script still switches press mode on, which is why the
  // mode has a flag of its own. The unknown --what is passed over, and --play after it still
  // counts.
  const Case cases[] = {
      {{}, 980, 660, "", "", false, false},
      {{"--size", "1280x720"}, 1280, 720, "", "", false, false},
      {{"--size", "300x200"}, 980, 660, "", "", false, false},
      {{"--size", "abc"}, 980, 660, "", "", false, false},
      {{"--size", "1280"}, 980, 660, "", "", false, false},
      {{"--size", "320x240"}, 320, 240, "", "", false, false},
      // A bad size undoes an earlier good one.
      {{"--size", "1280x720", "--size", "1x1"}, 980, 660, "", "", false, false},
      {{"--screenshot", "out/shot", "--screenshot", "p"}, 980, 660, "p", "", false, false},
      {{"--press", ""}, 980, 660, "", "", true, false},
      {{"--press", "uuue", "--what", "--play"}, 980, 660, "", "uuue", true, true},
      // Lacking its value, the last option is ignored.
      {{"--size", "1280x720", "--press"}, 1280, 720, "", "", false, false},
      {{"--play", "--screenshot"}, 980, 660, "", "", false, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const launcher::CommandLine line = Parse(c.words);
    EXPECT_EQ(line.width, c.width) << "case " << i;
    EXPECT_EQ(line.height, c.height) << "case " << i;
    EXPECT_EQ(line.screenshot_prefix, c.prefix) << "case " << i;
    EXPECT_EQ(line.press_script, c.script) << "case " << i;
    EXPECT_EQ(line.press_mode, c.press_mode) << "case " << i;
    EXPECT_EQ(line.play, c.play) << "case " << i;
  }
}

TEST(PressScript, VirtualGamepadOnlyForItsCharacters) {
  // Capitals and square brackets ask for the virtual gamepad, and one of them is enough: dA needs
  // it although d alone is a plain key.
  const std::pair<const char*, bool> cases[] = {
      {"", false}, {"uuue", false}, {"0129sx", false}, {"U", true}, {"dA", true}, {"]", true}, {"[", true},
  };
  for (const auto& [script, needs] : cases)
    EXPECT_EQ(launcher::script_needs_gamepad(script), needs) << script;
}

struct Event {
  int frame;
  std::string what; // "+c", "-c", "page N" or a picture file name
  // Lets the tests compare whole event lists, so an extra, missing or misplaced event fails them.
  bool operator==(const Event&) const = default;
};

// GoogleTest finds this operator through Event's namespace and prints a mismatch as 10:+u instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.frame << ":" << e.what; }

// Runs the loop's counting as main does, for at most frames frames.
std::vector<Event> RunLoop(App& app, launcher::FrameScript& script, int frames, bool* ended = nullptr) {
  std::vector<Event> events;
  for (int frame = 0; frame < frames; ++frame) {
    // Noted before the script runs, so that a page change is recorded under the frame that made
    // it. No App frame is drawn here: presses are just written down, and page changes come from
    // the script itself.
    const int page = app.page;
    script.before_frame(app, [&](char c, bool down) { events.push_back({frame, std::string(down ? "+" : "-") + c}); });
    if (app.page != page)
      events.push_back({frame, "page " + std::to_string(app.page)});
    // An empty name means no picture on this frame.
    const std::string shot = script.after_frame(app.busy());
    if (!shot.empty()) {
      events.push_back({frame, shot});
      // False from after_shot ends the run. When the frames run out instead, ended is left as the
      // caller set it.
      if (!script.after_shot(app.page_count())) {
        if (ended)
          *ended = true;
        return events;
      }
    }
  }
  return events;
}

TEST(PressScript, EachCharacterLastsEightFramesAndThePictureFollows) {
  launcher_test::AppSession s;
  launcher::FrameScript script;
  script.script = "ue9";
  script.press_mode = true;
  script.screenshot_prefix = "p";
  bool ended = false;
  // The key u goes down on frame 10, up on 14, and its turn ends at 18, where e begins. The digit
  // 9 lands on page 2, the last of three, and holds frames 26 to 33, so the picture comes on 33 +
  // 45 = 78.
  const std::vector<Event> events = RunLoop(*s.app, script, 200, &ended);
  // The first character acts on the eleventh frame; each one lasts 8, the
  // picture is the 45th frame after the last step.
  const std::vector<Event> expected = {
      {10, "+u"}, {14, "-u"}, {18, "+e"}, {22, "-e"}, {26, "page 2"}, {33 + 45, "p.png"},
  };
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(ended);
}

TEST(PressScript, WithoutAPictureTheWindowGoesOn) {
  launcher_test::AppSession s;
  launcher::FrameScript script;
  script.script = "1";
  script.press_mode = true;
  bool ended = false;
  const std::vector<Event> events = RunLoop(*s.app, script, 300, &ended);
  EXPECT_EQ(events, (std::vector<Event>{{10, "page 1"}}));
  EXPECT_FALSE(ended);
  // The script is used up from its own string, so an empty one shows that the digit was taken and
  // not just skipped.
  EXPECT_TRUE(script.script.empty());
}

TEST(ScreenshotRun, EveryPageOnItsFortyFifthFrame) {
  launcher_test::AppSession s;
  launcher::FrameScript script;
  script.screenshot_prefix = "out/shot";
  bool ended = false;
  const std::vector<Event> events = RunLoop(*s.app, script, 1000, &ended);
  // Frames count from 0, so the 45th is 44. The page turns on the frame after a picture and is
  // photographed on its own 45th: 45 + 44 = 89, then 90 + 44 = 134. The page number goes into the
  // file name here, unlike in a press run. After page 2 no page is left and the run ends.
  const std::vector<Event> expected = {
      {44, "out/shot0.png"}, {45, "page 1"}, {89, "out/shot1.png"}, {90, "page 2"}, {134, "out/shot2.png"},
  };
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(ended);
}

} // namespace
