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

} // namespace launcher_test
