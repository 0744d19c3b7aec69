#pragma once
// The game program as a child process of the launcher: where it is found,
// the command line it is started with, and the one-off run that reads its
// feature list.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "launcher/description.h"
#include "settings/features.h"
#include "settings/ini.h"

// How long the feature query may take before the launcher gives up on it:
// the game program answers at once, and a hung one must not keep the
// launcher from ever appearing.
constexpr int kQueryTimeoutMs = 10000;

// At most one child at a time: idle, running from a successful start until
// the waiter thread sees it end, then ended until the next start.
class GameProcess {
public:
  // What the waiter thread shares with the object. It may outlive the
  // object (a running game outlives the launcher), so it is held jointly.
  struct Status {
    std::atomic<bool> running{false}; // a started child has not ended yet
    std::atomic<int> exit_code{0};    // the last child's status; -1 when a signal ended it
  };

  // game_process.cpp
  GameProcess();
  // A running child keeps running: the waiter is let go, not joined.
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Starts program with args in working_dir, its standard output and error
  // going to log_file (truncated) when one is given; no shell, no PATH
  // search, the launcher's environment. False with the reason in error.
  bool start(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& working_dir, std::string& error, const std::filesystem::path& log_file);
  // Everything the program prints on its standard output, run directly with
  // args in the launcher's working directory; empty when it can't be
  // started. A program still running after timeout_ms is killed and gives
  // the empty text.
  static std::string output_of(const std::filesystem::path& program, const std::vector<std::string>& args,
                               int timeout_ms = kQueryTimeoutMs);

  bool running() const { return status->running; }
  int exit_code() const { return status->exit_code; }

  std::thread waiter;
  std::shared_ptr<Status> status;
};

namespace launcher {

// game_process.cpp
// The feature list that program prints for --list-features; an empty or
// unreadable answer gives an empty list.
std::vector<recomp::FeatureInfo> query_features(const std::filesystem::path& program,
                                                int timeout_ms = kQueryTimeoutMs);
// saves (when the Description asks for it) and logs in the player folder,
// with their parents; failures are left to the game program to report.
void make_game_folders(const std::filesystem::path& folder);
// Starts the game program beside the launcher in the player folder, with
// the command line of launcher.ini and its output in logs/game.log.
bool start_game(GameProcess& process, const recomp::Ini& launcher_ini, const std::filesystem::path& folder,
                std::string& error);

} // namespace launcher

// game_process.cpp
// skyrend_app beside the launcher when that name exists as anything, else
// skyrend there; PATH is never searched.
std::filesystem::path game_program_path();
// The whole argument list after the program name, from launcher.ini's
// stored game file and toggles and the player folder.
std::vector<std::string> arguments_for(const recomp::Ini& launcher_ini, const std::filesystem::path& folder);
