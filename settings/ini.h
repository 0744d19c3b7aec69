#pragma once
// One INI-style text file held as its raw lines. Lookups and changes work on
// single lines in place, so comments, blank lines, unknown sections, key order
// and hand edits survive when a program rewrites the file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace recomp {

// A settings file is a few dozen lines; a larger file is no settings file
// (a disc image or a device named by mistake) and is read as empty.
constexpr uint64_t kLargestSettingsFile = uint64_t{4} << 20;

// ini.cpp
// Removes spaces, TABs and CRs from both ends; other white space is content.
std::string Trimmed(const std::string& text);

class Ini {
public:
  explicit Ini(std::filesystem::path file);

  // ini.cpp
  // Replaces lines with the file's; a missing or unreadable file gives none,
  // and so does one that is no regular file or larger than
  // kLargestSettingsFile (said in one line on standard error).
  void load();
  // Writes every line with an LF end in place of the file (ReplaceFile); a
  // failure is said in one line on standard error, and false leaves the old
  // file.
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
