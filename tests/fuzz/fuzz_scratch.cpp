/*
 * Keeps one scratch folder per process, made by the first call that needs it, and writes files
 * there by name, each write replacing the file of the same name.
 */
#include "fuzz_scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace {

// Named by the process id, so that a script can remove what a crashed run
// left behind.
std::string MakeFolder() {
  std::error_code ec;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, ec))
    base = std::filesystem::temp_directory_path(ec);
  if (base.empty())
    base = "/tmp";
  const std::filesystem::path folder = base / ("skyrend-fuzz-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder, ec); // left by an earlier process of the same id
  // Also false when the folder still exists, so leftovers that couldn't be removed stop the run.
  if (!std::filesystem::create_directory(folder, ec)) {
    std::fprintf(stderr, "fuzz: cannot make the scratch folder %s\n", folder.c_str());
    std::exit(1);
  }
  return folder.string();
}

struct Folder {
  std::string path = MakeFolder();
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

} // namespace

const std::string& ScratchFolder() {
  // Destroyed on return from main or std::exit, but not on abort, so a crashed run leaves its
  // folder.
  static Folder folder;
  return folder.path;
}

std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  // write may take only part of the data; the loop goes on from there. Size 0 leaves an empty
  // file.
  for (size_t done = 0; ok && done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    ok = n > 0;
    done += ok ? static_cast<size_t>(n) : 0;
  }
  // close comes before the test of ok so that a failed write still releases the descriptor.
  if (fd < 0 || close(fd) != 0 || !ok) {
    std::fprintf(stderr, "fuzz: cannot write the scratch file %s\n", path.c_str());
    std::exit(1);
  }
  return path;
}

} // namespace fuzz
