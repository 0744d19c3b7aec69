#pragma once
// One INI-style text file held as its raw lines. Lookups and changes work on
// single lines in place, so comments, blank lines, unknown sections, key order
// and hand edits survive when a program rewrites the file.

#include <filesystem>
#include <string>
#include <vector>

namespace recomp {

// ini.cpp
// Removes spaces, TABs and CRs from both ends; other white space is content.
std::string Trimmed(const std::string& text);
// Puts text in place of the file through a temporary file beside it, so the
// target is the old file or the whole new one; false leaves the old file.
bool ReplaceFile(const std::filesystem::path& target, const std::string& text);

class Ini {
public:
  explicit Ini(std::filesystem::path file);

  // ini.cpp
  // Replaces lines with the file's; a missing or unreadable file gives none.
  void load();
  // Writes every line with an LF end through a temporary file beside the
  // target that replaces it only when complete; false leaves the old file.
  bool save() const;
  // The trimmed value of the first matching key line, or the empty text.
  std::string get(const std::string& section, const std::string& key) const;
  // Changes the first matching key line or adds one to the section (added at
  // the end when missing). A section, key or value holding a line break
  // could not stay one line: it is refused with false and nothing changes.
  bool set(const std::string& section, const std::string& key, const std::string& value);

  std::filesystem::path path;
  std::vector<std::string> lines; // file order, line ends removed, otherwise as read
};

} // namespace recomp
