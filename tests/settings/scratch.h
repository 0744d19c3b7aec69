/*
 * Gives each test an empty folder of its own under the system's temporary path, for fixtures that
 * derive from it. SetUp builds the path from the process id and the test's name, and the helpers
 * work on files inside it until TearDown deletes the whole tree. A derived fixture with its own
 * SetUp must call this one first, because dir is empty until then.
 */
#pragma once
// A fresh folder per test for settings files, removed afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace settings_test {

class Scratch : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which would otherwise nest folders.
    for (char& c : name) {
      if (c == '/')
        c = '_';
    }
    dir = std::filesystem::temp_directory_path() /
          ("skyrend-settings-" + std::to_string(::getpid()) + "-" + name);
    // Clears what a killed run with the same process id may have left.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path File(const std::string& name) const { return dir / name; }

  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  // A file that can't be opened reads as an empty string.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the folder, to see that no temporary file stays behind.
  int Entries() const {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir),
                                          std::filesystem::directory_iterator()));
  }

  std::filesystem::path dir;
};

} // namespace settings_test
