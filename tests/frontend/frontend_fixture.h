#pragma once
// Test discs whose start-up program is the front end's pattern guest, and a
// way to run the game program as a child process with its own environment,
// its output kept in files.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/guest.h"
#include "tools/temp_folder.h"
#include "tools/test_disc.h"

namespace front_test {

constexpr uint32_t kPatternAddress = 0x10000; // offset in high work RAM
constexpr uint32_t kCounterAddress = 0x10100; // offset in high work RAM
constexpr uint32_t kLowMarkAddress = 0x10000; // offset in low work RAM

struct PatternDisc {
  test_disc::TempFolder folder;
  test_disc::DiscPaths paths;
  testing_support::GuestProgram program;

  // audioTracks: raw PCM tracks after the data track; stem: the start-up
  // program's guest file.
  explicit PatternDisc(std::vector<std::vector<uint8_t>> audioTracks = {}, const char* stem = "front_pattern")
      : program(testing_support::LoadGuest(stem)) {
    test_disc::DiscContents contents;
    contents.program = program.bytes;
    contents.loadAddress = program.loadAddress;
    contents.files.push_back({"DATA.BIN", std::vector<uint8_t>(5000, 0x77)});
    contents.audioTracks = std::move(audioTracks);
    std::string error;
    EXPECT_TRUE(test_disc::MakeTestDisc(contents, folder.path, "pattern", paths, error)) << error;
  }
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline uint32_t BigEndianAt(const std::string& bytes, uint32_t at) {
  auto byte = [&](uint32_t i) { return uint32_t{static_cast<uint8_t>(bytes[at + i])}; };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

struct AppResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the game program with these arguments; env holds NAME=VALUE items
// added to the child's environment.
inline AppResult RunApp(const std::string& folder, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}) {
  const std::string outPath = folder + "/app.out";
  const std::string errPath = folder + "/app.err";
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& item : env)
      putenv(const_cast<char*>(item.c_str()));
    std::vector<char*> argv;
    static std::string program = SKYREND_APP;
    argv.push_back(program.data());
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  AppResult result;
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

} // namespace front_test
