/*
 * Reads the argument words into a record of defaults in one pass from left to right.
 */
#include "launcher/command_line.h"

#include <cstdio>
#include <cstring>

namespace launcher {

namespace {

constexpr int kSmallestWidth = 320;
constexpr int kSmallestHeight = 240;

} // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    // An option that is the last word fails this test and is skipped. Otherwise the next word is
    // taken whatever it looks like: "--press --play" gives the script "--play" and leaves play
    // off.
    const bool has_value = i + 1 < argc;
    if (std::strcmp(word, "--play") == 0) {
      line.play = true;
    } else if (std::strcmp(word, "--screenshot") == 0 && has_value) {
      line.screenshot_prefix = argv[++i];
    } else if (std::strcmp(word, "--press") == 0 && has_value) {
      line.press_script = argv[++i];
      line.press_mode = true;
    } else if (std::strcmp(word, "--size") == 0 && has_value) {
      // "800x600" is kept, while "300x600" is too narrow and gives 980 by 660.
      int width = 0, height = 0;
      // Anything short of a usable size, this one undoing an earlier one,
      // gives the default window.
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) == 2 && width >= kSmallestWidth &&
          height >= kSmallestHeight) {
        line.width = width;
        line.height = height;
      } else {
        line.width = kDefaultWidth;
        line.height = kDefaultHeight;
      }
    }
  }
  return line;
}

} // namespace launcher
