// Stands in for the game program in the launcher's tests. With
// --list-features it prints the stand-in feature list (or, by
// STAND_IN_MODE, garbage, half a list and then hangs, or the whole list and
// then lingers). Otherwise it prints its process id, working directory and
// arguments on standard output and one line on standard error, waits while
// the file named by STAND_IN_WAIT exists, and ends with STAND_IN_EXIT
// ("signal": killed by a signal).

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "stand_in_features.h"

namespace {

std::string Mode() {
  const char* mode = std::getenv("STAND_IN_MODE");
  return mode ? mode : "";
}

[[noreturn]] void Hang() {
  for (;;)
    pause();
}

int ListFeatures() {
  const std::string text = recomp::FeatureListText(launcher_test::StandInFeatures());
  const std::string mode = Mode();
  if (mode == "garbage") {
    std::fputs("\x01\xff no tabs here\n\t\t\nsmooth only\tfour\tfields\tleft\n", stdout);
    return 0;
  }
  if (mode == "hang") {
    std::fputs(text.substr(0, text.size() / 2).c_str(), stdout);
    std::fflush(stdout);
    Hang();
  }
  std::fputs(text.c_str(), stdout);
  if (mode == "linger") {
    std::fclose(stdout);
    Hang();
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list-features") == 0)
    return ListFeatures();

  std::printf("pid=%d\n", static_cast<int>(getpid()));
  std::printf("cwd=%s\n", std::filesystem::current_path().c_str());
  for (int i = 1; i < argc; ++i)
    std::printf("arg=%s\n", argv[i]);
  std::fflush(stdout);
  std::fputs("to standard error\n", stderr);

  // The test removes the file to let the program end: no timing involved.
  if (const char* wait = std::getenv("STAND_IN_WAIT")) {
    for (int i = 0; i < 30000 && access(wait, F_OK) == 0; ++i)
      usleep(1000);
  }
  const char* exit_with = std::getenv("STAND_IN_EXIT");
  if (exit_with && std::strcmp(exit_with, "signal") == 0)
    kill(getpid(), SIGKILL);
  return exit_with ? std::atoi(exit_with) : 0;
}
