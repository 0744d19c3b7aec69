#include "launcher/steam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "launcher/desktop_entry.h"

namespace fs = std::filesystem;

namespace {

// APPIMAGE names the file the player actually keeps (the running program is
// inside its mount); otherwise the running program itself. Empty when
// neither can be told.
std::string launcher_self() {
  const char* appimage = std::getenv("APPIMAGE");
  if (appimage && *appimage)
    return appimage;
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}

} // namespace

namespace launcher {

bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/bin:/bin";
  size_t begin = 0;
  while (begin <= folders.size()) {
    size_t end = folders.find(':', begin);
    if (end == std::string::npos)
      end = folders.size();
    // An empty element would mean the working folder; it is not searched.
    if (end > begin) {
      std::error_code error;
      if (fs::exists(fs::path(folders.substr(begin, end - begin)) / name, error))
        return true;
    }
    begin = end + 1;
  }
  return false;
}

int run(const std::vector<std::string>& command) {
  if (command.empty())
    return -1;
  // Built before the fork: the child of a threaded process must do nothing
  // but exec, since another thread may hold the allocator's lock.
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& arg : command)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  pid_t waited;
  do
    waited = ::waitpid(child, &status, 0);
  while (waited < 0 && errno == EINTR);
  if (waited != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

std::string percent_encoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

void touch_marker(const char* path) {
  // The marker lives in the shared /tmp under a fixed name, so anyone could
  // have put a link or a hard link to one of the user's files there first:
  // links are not followed, and only a plain file of the user's own with no
  // other name is emptied.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0)
    return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1)
    (void)::ftruncate(fd, 0);
  ::close(fd);
}

bool add(const fs::path& entry) {
  if (on_path("steamos-add-to-steam"))
    return run({"steamos-add-to-steam", entry.string()}) == 0;
  touch_marker(kAddNonSteamGameMarker);
  return run({"steam", kAddNonSteamGameLink + percent_encoded(entry.string())}) == 0;
}

} // namespace launcher

bool can_add_to_steam() {
  return launcher::on_path("steam") || launcher::on_path("steamos-add-to-steam");
}

bool add_to_steam(std::string& message) {
  const char* home = std::getenv("HOME");
  if (!home) {
    message = "No home folder.";
    return false;
  }
  const std::string self = launcher_self();
  if (self.empty()) {
    message = "Can't tell where the launcher is.";
    return false;
  }

  const fs::path data = fs::path(home) / ".local" / "share";
  const fs::path entries = data / "applications";
  const fs::path icons = data / "icons";
  std::error_code ignored;
  fs::create_directories(entries, ignored);
  fs::create_directories(icons, ignored);

  std::string icon;
  if (const char* appdir = std::getenv("APPDIR")) {
    const fs::path source = fs::path(appdir) / "skyrend.png";
    if (fs::exists(source, ignored)) {
      icon = (icons / "skyrend.png").string();
      fs::copy_file(source, icon, fs::copy_options::overwrite_existing, ignored);
    }
  }

  const fs::path game_entry = entries / "skyrend.desktop";
  const fs::path launcher_entry = entries / "skyrend-launcher.desktop";
  const std::string launcher_command = launcher::exec_command(self);
  const bool written =
      launcher::write_entry(game_entry, "Skyrend", "Play Skyrend", launcher_command + " --play", icon) &&
      launcher::write_entry(launcher_entry, "Skyrend Launcher", "Game file, features and controllers for Skyrend",
                            launcher_command, icon);
  if (!written) {
    message = "Can't write the shortcuts in " + entries.string() + ".";
    return false;
  }

  if (launcher::add(game_entry) && launcher::add(launcher_entry)) {
    message = "Added \"Skyrend\" and \"Skyrend Launcher\" to Steam (Library, Non-Steam). "
              "If you move this file, add them again.";
    return true;
  }
  message = "Steam didn't take the shortcuts. Is Steam running? You can add " + fs::path(self).filename().string() +
            " with Steam's \"Add a Non-Steam Game\" instead (launch option --play to skip the launcher).";
  return false;
}
