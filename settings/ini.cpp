#include "settings/ini.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <system_error>
#include <utility>

namespace recomp {

namespace {

// "[name]" once trimmed; the name is trimmed again, so "[ features ]" names
// features. Checked before KeyLine, so "[a=b]" is a section.
bool SectionLine(const std::string& line, std::string& name) {
  const std::string t = Trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']')
    return false;
  name = Trimmed(t.substr(1, t.size() - 2));
  return true;
}

// "key=value" once trimmed, not a "#" or ";" comment. The value runs to the
// end of the line: there are no quotes and no comments after a value.
bool KeyLine(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trimmed(line);
  if (t.empty() || t.front() == '#' || t.front() == ';')
    return false;
  const size_t equals = t.find('=');
  if (equals == std::string::npos)
    return false;
  key = Trimmed(t.substr(0, equals));
  value = Trimmed(t.substr(equals + 1));
  return true;
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

} // namespace

// The file is either the old one or the complete new one, never a partial
// write: the text goes to a fresh file in the same folder, which is flushed,
// closed and only then renamed over the target.
bool ReplaceFile(const std::filesystem::path& target, const std::string& text) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = target;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      return false;
  }
  if (fd < 0)
    return false;

  // An in-place rewrite kept the file's permissions; keep them here too.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    (void)::fchmod(fd, old.st_mode & 07777);

  bool ok = WriteAll(fd, text);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok)
    ::unlink(temp.c_str());
  return ok;
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos)
    return {};
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

Ini::Ini(std::filesystem::path file) : path(std::move(file)) {}

void Ini::load() {
  lines.clear();
  if (path.empty())
    return;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return;
  std::string text;
  char buffer[16384];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, n);
  std::fclose(file);

  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
}

bool Ini::save() const {
  if (path.empty())
    return false;
  std::error_code error;
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path(), error);

  // Write through a link to the file it names, as an in-place rewrite did,
  // instead of replacing the link itself.
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, error)) {
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (!error)
      target = resolved;
  }

  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return ReplaceFile(target, text);
}

std::string Ini::get(const std::string& section, const std::string& key) const {
  std::string current;
  std::string name, k, value;
  for (const std::string& line : lines) {
    if (SectionLine(line, name))
      current = name;
    else if (current == section && KeyLine(line, k, value) && k == key)
      return value;
  }
  return {};
}

bool Ini::set(const std::string& section, const std::string& key, const std::string& value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    return false;
  const std::string entry = key + "=" + value;

  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t insertAt = kNone;    // after the section's last non-section line
  size_t lastHeading = kNone; // the section's last section line
  std::string current;
  std::string name, k, v;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SectionLine(lines[i], name)) {
      current = name;
      if (name == section)
        lastHeading = i;
      continue;
    }
    if (current != section)
      continue;
    if (KeyLine(lines[i], k, v) && k == key) {
      lines[i] = entry;
      return true;
    }
    insertAt = i + 1;
  }

  if (insertAt != kNone) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
  } else if (lastHeading != kNone) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastHeading + 1), entry);
  } else {
    if (!lines.empty() && !lines.back().empty())
      lines.emplace_back();
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  return true;
}

} // namespace recomp
