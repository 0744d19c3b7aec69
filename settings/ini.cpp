/*
 * Keeps a settings text as raw lines and parses headings and keys afresh from them on each lookup,
 * so no second copy can drift from the text. load fills the lines, get and set walk them from the
 * top while noting the last heading seen, and save joins them again. A set changes memory only;
 * save has to follow for the file to change. Lines above the first heading belong to the section
 * with the empty name.
 */
#include "settings/ini.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "settings/player_file.h"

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
  // The first equals sign splits, so "a=b=c" gives the key a and the value "b=c".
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

} // namespace

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos)
    return {};
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

Ini::Ini(std::filesystem::path file) : path(std::move(file)) {}

void Ini::load() {
  // Cleared before the early returns, so a failed read leaves no lines of an earlier load.
  lines.clear();
  if (path.empty())
    return;
  std::string text;
  std::string message;
  if (!ReadFile(path, kLargestSettingsFile, text, message)) {
    if (!message.empty())
      std::fprintf(stderr, "settings: %s\n", message.c_str());
    return;
  }

  size_t start = 0;
  // A line feed at the very end starts no further line: "a\nb\n" gives two lines, and so does
  // "a\nb".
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

  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  std::string message;
  if (!ReplaceFile(path, text, message)) {
    std::fprintf(stderr, "settings: %s\n", message.c_str());
    return false;
  }
  return true;
}

std::string Ini::get(const std::string& section, const std::string& key) const {
  std::string current;
  std::string name, k, value;
  for (const std::string& line : lines) {
    // Headings with the same name count as one section, as only the name of the latest heading is
    // compared.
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
  // A replaced line loses its old spacing: "a = 1" set to 2 becomes "a=2".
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
    // Blank and comment lines count too, so a new key lands right before the next heading.
    insertAt = i + 1;
  }

  if (insertAt != kNone) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
  } else if (lastHeading != kNone) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastHeading + 1), entry);
  } else {
    // A blank line sets the new section off unless the text is empty or already ends in one.
    if (!lines.empty() && !lines.back().empty())
      lines.emplace_back();
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  return true;
}

} // namespace recomp
