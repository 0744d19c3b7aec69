#include "settings/player_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace recomp {

namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string Reason(int error) { return std::strerror(error); }

// What stands under a name that is no regular file, for the messages.
const char* Kind(mode_t mode) {
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode))
    return "a device";
  if (S_ISFIFO(mode))
    return "a pipe";
  if (S_ISSOCK(mode))
    return "a socket";
  return "no regular file";
}

std::string Bytes(uint64_t count) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  if (count >= kMiB && count % kMiB == 0)
    return std::to_string(count / kMiB) + " MiB";
  return std::to_string(count) + " bytes";
}

// The file a name stands for: a link is followed to the file it names, so
// that replacing the file keeps the link.
std::filesystem::path Resolved(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::filesystem::path resolved(real);
    std::free(real);
    return resolved;
  }
  // A dangling link: the file it names is made.
  std::error_code error;
  const std::filesystem::path named = std::filesystem::read_symlink(path, error);
  if (error)
    return path;
  return named.is_absolute() ? named : path.parent_path() / named;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Reads up to count bytes (count + 1 when a longer file is refused, to see
// it) into bytes, which holds what was read afterwards.
template <typename Buffer>
bool ReadInto(const std::filesystem::path& path, uint64_t count, bool cut, Buffer& bytes, std::string& message) {
  message.clear();
  // Looked at before it is opened: opening a device may already do
  // something, and opening a pipe waits for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT)
      message = "cannot read " + Quoted(path) + ": " + Reason(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    message = "cannot read " + Quoted(path) + ": it is " + Kind(st.st_mode) + ", not a regular file";
    return false;
  }
  // Not blocking, and checked again: something else may have taken the
  // name meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    message = "cannot read " + Quoted(path) + ": " + Reason(errno);
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    message = "cannot read " + Quoted(path) + ": it is no longer a regular file";
    ::close(fd);
    return false;
  }
  const uint64_t want = cut || count == UINT64_MAX ? count : count + 1;
  if (!cut && static_cast<uint64_t>(st.st_size) > count) {
    message = "cannot read " + Quoted(path) + ": it holds " + Bytes(static_cast<uint64_t>(st.st_size)) +
              ", more than the " + Bytes(count) + " such a file may have";
    ::close(fd);
    return false;
  }
  // The size read is only a first guess: the file may grow meanwhile (or be
  // a file of the kernel's that shows none), so reading goes on in pieces
  // until its end, but never past want.
  Buffer read;
  read.resize(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), want)));
  uint64_t done = 0;
  char piece[16384];
  while (done < want) {
    const bool inPlace = done < read.size();
    char* into = inPlace ? reinterpret_cast<char*>(read.data()) + done : piece;
    const size_t room = inPlace ? read.size() - done : std::min<uint64_t>(sizeof piece, want - done);
    const ssize_t got = ::read(fd, into, room);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      message = "cannot read " + Quoted(path) + ": " + Reason(errno);
      ::close(fd);
      return false;
    }
    if (got == 0)
      break;
    if (!inPlace) {
      read.resize(static_cast<size_t>(done) + static_cast<size_t>(got));
      std::memcpy(reinterpret_cast<char*>(read.data()) + done, piece, static_cast<size_t>(got));
    }
    done += static_cast<uint64_t>(got);
  }
  ::close(fd);
  if (!cut && done > count) {
    message = "cannot read " + Quoted(path) + ": it holds more than the " + Bytes(count) + " such a file may have";
    return false;
  }
  read.resize(static_cast<size_t>(done));
  bytes = std::move(read);
  return true;
}

// A replacement under way: the file it replaces (a link followed), what
// stood there, and the new file beside it.
struct Replacement {
  std::filesystem::path target;
  bool exists = false;
  struct stat old {};
  std::filesystem::path temp;
};

// The first half of a replacement: what stands at the target may be
// replaced, and a new file beside it is open for writing. -1 with the
// reason when not.
int Begin(const std::filesystem::path& path, Replacement& r, std::string& message) {
  message.clear();
  if (path.empty()) {
    message = "cannot write a file without a name";
    return -1;
  }
  r.target = Resolved(path);
  const std::string target = Quoted(r.target);
  r.exists = ::stat(r.target.c_str(), &r.old) == 0;
  if (!r.exists && errno != ENOENT) {
    message = "cannot write " + target + ": " + Reason(errno);
    return -1;
  }
  if (r.exists && !S_ISREG(r.old.st_mode)) {
    message = "cannot write " + target + ": it is " + Kind(r.old.st_mode) + ", not a regular file";
    return -1;
  }
  // A file the player made read-only stays as it is, as writing it in place
  // would.
  if (r.exists && ::access(r.target.c_str(), W_OK) != 0) {
    message = "cannot write " + target + ": " + Reason(errno);
    return -1;
  }

  static std::atomic<unsigned> counter{0};
  int fd = -1;
  int error = EEXIST;
  for (int attempt = 0; attempt < 16 && fd < 0 && error == EEXIST; ++attempt) {
    r.temp = r.target;
    r.temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(r.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    error = fd < 0 ? errno : 0;
  }
  if (fd >= 0)
    return fd;
  const std::string folder = Quoted(FolderOf(r.target));
  if (r.exists && (error == EACCES || error == EPERM || error == EROFS)) {
    // Writing the file in place could lose it half way; say why nothing is
    // kept instead.
    message = "cannot write " + target + ": the file may be written but its folder " + folder +
              " takes no new files (" + Reason(error) + "), and the file is only ever replaced whole through a "
              "new file beside it";
  } else {
    message = "cannot write " + target + ": cannot make a file in " + folder + " (" + Reason(error) + ")";
  }
  return -1;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size != 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0) {
      if (wrote == 0)
        errno = EIO;
      return false;
    }
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

bool Replace(const std::filesystem::path& path, const char* data, size_t size, std::string& message) {
  Replacement r;
  const int fd = Begin(path, r, message);
  if (fd < 0)
    return false;

  bool ok = WriteAll(fd, data, size);
  int error = ok ? 0 : errno;
  if (ok && r.exists) {
    // The new file takes the old one's permissions and, where the system
    // lets it, its owner.
    (void)::fchmod(fd, r.old.st_mode & 07777);
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != r.old.st_uid || made.st_gid != r.old.st_gid))
      (void)::fchown(fd, r.old.st_uid, r.old.st_gid);
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(r.temp.c_str(), r.target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(r.temp.c_str());
    message = "cannot write " + Quoted(r.target) + ": " + Reason(error);
    return false;
  }
  // The rename itself reaches the disc with the folder. The file is in place
  // already, so a folder that can't be flushed is no failure to undo.
  const int folder = ::open(FolderOf(r.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return true;
}

} // namespace

bool ReadFile(const std::filesystem::path& path, uint64_t limit, std::string& bytes, std::string& message) {
  return ReadInto(path, limit, false, bytes, message);
}

bool ReadFile(const std::filesystem::path& path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& message) {
  return ReadInto(path, limit, false, bytes, message);
}

bool ReadFileStart(const std::filesystem::path& path, uint64_t count, std::vector<uint8_t>& bytes,
                   std::string& message) {
  return ReadInto(path, count, true, bytes, message);
}

bool CanReplaceFile(const std::filesystem::path& path, std::string& message) {
  Replacement r;
  const int fd = Begin(path, r, message);
  if (fd < 0)
    return false;
  ::close(fd);
  ::unlink(r.temp.c_str());
  return true;
}

bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes, std::string& message) {
  return Replace(target, bytes.data(), bytes.size(), message);
}

bool ReplaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string& message) {
  return Replace(target, reinterpret_cast<const char*>(bytes.data()), bytes.size(), message);
}

bool ReplaceFile(const std::filesystem::path& target, std::string_view bytes) {
  std::string message;
  return Replace(target, bytes.data(), bytes.size(), message);
}

} // namespace recomp
