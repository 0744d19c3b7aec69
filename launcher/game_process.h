#pragma once
// The game program as a child process of the launcher, and the command line
// it is started with.

#include <atomic>
#include <string>
#include <vector>

#include "launcher/description.h"

// The child's state as the launcher reads it. Starting the game program and
// waiting for it on a waiter thread are still to come; until then nothing
// runs and the flags keep their idle values.
class GameProcess {
public:
  GameProcess() = default;
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  std::atomic<bool> running{false}; // a started child has not ended yet
  std::atomic<int> exit_code{0};    // the last child's status; -1 when a signal ended it
};

namespace launcher {

// game_process.cpp
// The Description's argument hook: the game program's command line after
// its name, in the order the game program documents.
std::vector<std::string> arguments(const Launch& launch);

} // namespace launcher
