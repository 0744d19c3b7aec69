#pragma once
// Checks a chosen game file before it is used: is it a disc image, is it a
// Saturn disc, is it this game, and is it the release the port was made
// from. Only the start of the image is read; the image is never changed.

#include <string>

namespace launcher {

constexpr int kVerified = 0; // the known release of this game
constexpr int kAccepted = 1; // usable with a note: another release, or a format not checked here
constexpr int kRefused = 2;

struct Verdict {
  int state = kRefused;
  std::string text; // shown to the player
};

// disc_check.cpp
// Never throws: every outcome, bad input included, is a verdict.
Verdict check_disc(const std::string& file);

} // namespace launcher
