#pragma once
// The launcher's own command line: --screenshot PREFIX, --size WxH,
// --press SCRIPT and --play.

#include <string>

namespace launcher {

constexpr int kDefaultWidth = 980;
constexpr int kDefaultHeight = 660;

struct CommandLine {
  std::string screenshot_prefix; // empty: no screenshot run
  int width = kDefaultWidth;     // logical pixels
  int height = kDefaultHeight;
  std::string press_script;
  bool press_mode = false; // --press was given, even with an empty script
  bool play = false;
};

// command_line.cpp
// Words from the first on (argv[0] is the program); a later option replaces
// an earlier one, unknown words are skipped, and an option lacking its
// value is ignored.
CommandLine parse_command_line(int argc, const char* const* argv);

} // namespace launcher
