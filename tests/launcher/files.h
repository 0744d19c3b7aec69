#pragma once
// Whole small files read and written by the launcher's tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace launcher_test {

inline std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// How many files and folders a folder holds.
inline int NamesIn(const std::filesystem::path& folder) {
  int names = 0;
  for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator(); ++it)
    ++names;
  return names;
}

} // namespace launcher_test
