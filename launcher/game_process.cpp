/*
 * Runs the game program as a child process in two ways. start returns at once and leaves the child
 * to a waiter thread, which stores the exit code, clears running and wakes the event loop;
 * output_of blocks its caller and collects what the child prints until a deadline. start_game and
 * query_features build on these two. The log is opened in the logs folder, which has to exist by
 * then, so make_game_folders belongs before start_game.
 */
#include "launcher/game_process.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_filesystem.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "launcher/toggles.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// argv for posix_spawn: the program's path, the words, a null entry. The
// pointers stay valid while words lives.
std::vector<char*> ArgumentVector(std::vector<std::string>& words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// By convention the first word is the program's own path, and the arguments follow it.
std::vector<std::string> Words(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back(program.string());
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// The child's status as the launcher reports it: -1 when a signal ended it,
// else its exit status.
int ExitCode(int status) { return (status & 0x7F) != 0 ? -1 : (status >> 8) & 0xFF; }

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal handler can interrupt the wait while the child is still running, so that case tries
    // again.
    if (errno != EINTR)
      return 0; // a failed wait counts as a normal end
    status = 0;
  }
  return status;
}

// The wait after the kill collects the child's status, so no zombie process is left behind.
void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  WaitFor(pid);
}

fs::path CurrentFolder() {
  std::error_code ec;
  // On failure this form returns an empty path instead of throwing.
  return fs::current_path(ec);
}

// SDL's text for the launcher's folder (owned by SDL), or the current
// working directory.
fs::path LauncherFolder() {
  const char* base = SDL_GetBasePath();
  return base != nullptr ? fs::path(base) : CurrentFolder();
}

} // namespace

fs::path game_program_path() {
  const fs::path base = LauncherFolder();
  std::error_code ec;
  // symlink_status: a link counts by its own existence, even a dangling one.
  if (fs::exists(fs::symlink_status(base / "skyrend_app", ec)))
    return base / "skyrend_app";
  return base / "skyrend";
}

GameProcess::GameProcess() : status(std::make_shared<Status>()) {}

// Destroying a joinable std::thread would terminate the launcher, and joining would block until
// the game ends.
GameProcess::~GameProcess() {
  if (waiter.joinable())
    waiter.detach();
}

bool GameProcess::start(const fs::path& program, const std::vector<std::string>& args, const fs::path& working_dir,
                        std::string& error, const fs::path& log_file) {
  if (status->running) {
    error = "The game is already running.";
    return false;
  }
  // The old thread has already cleared running and has at most its wake event left to send. It
  // must be joined, because assigning to a joinable std::thread terminates the program.
  if (waiter.joinable())
    waiter.join(); // that child has ended

  // argv points into words, so both have to live until posix_spawn returns.
  std::vector<std::string> words = Words(program, args);
  std::vector<char*> argv = ArgumentVector(words);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory change comes first, so a relative log path is taken from
  // the game's working directory.
  posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  if (!log_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error becomes a duplicate of the log descriptor. Both share one file position, so
    // their output doesn't overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = 0;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (result != 0) {
    error = "The game could not be started (" + std::to_string(result) + ").";
    return false;
  }

  // Set before the thread exists; otherwise a child that ends at once could have its cleared flag
  // set again and seem to run forever.
  status->running = true;
  // Captures the pid and a shared reference to the status, never this, because the thread may
  // outlive the object.
  waiter = std::thread([pid, shared = status] {
    // A wait status of 0x0300 gives exit code 3; a status of 9, death by SIGKILL, gives -1.
    const int code = ExitCode(WaitFor(pid));
    // The code first: whoever sees running cleared sees the final code.
    shared->exit_code = code;
    shared->running = false;
    // SDL allows pushing events from any thread, and the event ends a wait for events in the main
    // loop.
    SDL_Event wake{};
    wake.type = SDL_EVENT_USER;
    SDL_PushEvent(&wake);
  });
  return true;
}

std::string GameProcess::output_of(const fs::path& program, const std::vector<std::string>& args, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  int pipe_fds[2];
  // Close-on-exec keeps the original pipe ends out of the child; the copy that dup2 makes as its
  // standard output stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    return {};

  std::vector<std::string> words = Words(program, args);
  std::vector<char*> argv = ArgumentVector(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  pid_t pid = 0;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the launcher held its own write end, read would never report the end of the output.
  close(pipe_fds[1]);
  if (result != 0) {
    close(pipe_fds[0]);
    return {};
  }

  // One deadline covers both reading and exiting: with 10000 ms allowed and output that ends after
  // 3000, the child has 7000 left to exit.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  auto left_ms = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, since poll takes a negative timeout as waiting without limit.
    return left > 0 ? static_cast<int>(left) : 0;
  };

  std::string text;
  char block[4096];
  bool timed_out = false;
  for (;;) {
    pollfd ready{pipe_fds[0], POLLIN, 0};
    const int polled = poll(&ready, 1, left_ms());
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled == 0) {
      timed_out = true;
      break;
    }
    const ssize_t got = read(pipe_fds[0], block, sizeof block);
    if (got < 0 && errno == EINTR)
      continue;
    // Zero means that every write end is closed; a read error also ends the collecting, and the
    // text so far is kept.
    if (got <= 0)
      break;
    text.append(block, static_cast<size_t>(got));
  }
  close(pipe_fds[0]);

  // The output is complete; the child still has to end in time.
  while (!timed_out) {
    int child_status = 0;
    // WNOHANG returns at once, so the loop can check the deadline about every 2 ms. The exit
    // status itself is ignored: the output counts even if the program reports failure.
    const pid_t done = waitpid(pid, &child_status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR))
      return text;
    if (left_ms() == 0)
      timed_out = true;
    else
      usleep(2000);
  }
  // Reached only after a timeout; output read so far is dropped, so callers don't get a partial
  // list.
  KillAndReap(pid);
  return {};
}

namespace launcher {

std::vector<recomp::FeatureInfo> query_features(const fs::path& program, int timeout_ms) {
  return recomp::ParseFeatureList(GameProcess::output_of(program, {"--list-features"}, timeout_ms));
}

void make_game_folders(const fs::path& folder) {
  // The error code keeps failures from throwing; folders that already exist are no error.
  std::error_code ec;
  if (describe().make_saves_folder)
    fs::create_directories(folder / "saves", ec);
  fs::create_directories(folder / "logs", ec);
}

bool start_game(GameProcess& process, const recomp::Ini& launcher_ini, const fs::path& folder, std::string& error) {
  return process.start(game_program_path(), arguments_for(launcher_ini, folder), folder, error,
                       folder / "logs" / "game.log");
}

} // namespace launcher

std::vector<std::string> arguments_for(const recomp::Ini& launcher_ini, const fs::path& folder) {
  const launcher::Description& d = launcher::describe();
  launcher::Launch launch;
  launch.disc = launcher_ini.get("game", d.game_key);
  launch.folder = folder;
  // Refers to launcher_ini instead of copying it, so the callback is valid only as long as the
  // caller's object.
  launch.on = [&launcher_ini](const char* key) { return launcher::toggle_on(launcher_ini, key); };
  std::vector<std::string> list = d.build_arguments(launch);
  // The mute option comes last, after everything the Description's own function has put in the
  // list.
  if (d.mute_option != nullptr && launcher_ini.get("audio", "muted") == "1")
    list.push_back(d.mute_option);
  return list;
}
