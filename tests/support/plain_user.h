#pragma once
// Runs a piece of a test in a child process as a user whom file permissions
// bind: the test machines run as root, which writes into read-only folders
// and files, so the child drops to the user "nobody" first. The piece
// returns what went wrong (empty: nothing) and the result comes back here,
// or kNoPlainUser where the system has no such user to become. The files it
// works on must be reachable by that user.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testing_support {

constexpr uid_t kNobody = 65534;
constexpr const char* kNoPlainUser = "no plain user to run as";

inline std::string RunAsPlainUser(const std::function<std::string()>& piece) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0)
    return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    std::string result;
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      result = kNoPlainUser;
    else
      result = piece();
    const char* at = result.data();
    size_t left = result.size();
    while (left != 0) {
      const ssize_t wrote = write(pipe_fds[1], at, left);
      if (wrote <= 0)
        break;
      at += wrote;
      left -= static_cast<size_t>(wrote);
    }
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string result;
  char buffer[512];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<size_t>(got));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    result += "the child process ended badly";
  return result;
}

} // namespace testing_support
