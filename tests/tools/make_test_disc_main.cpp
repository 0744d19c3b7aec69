// skyrend-make-test-disc: writes a test disc (ISO, CUE/BIN and raw image)
// from a start-up program, extra files and raw PCM audio tracks.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/test_disc.h"

namespace {

const char kUsage[] =
    "usage: skyrend-make-test-disc --program FILE [--load-address HEX] [--name NAME]\n"
    "                              [--file DISC_PATH=FILE]... [--audio PCM_FILE]... FOLDER STEM\n"
    "Writes FOLDER/STEM.iso, FOLDER/STEM.cue with its track files and FOLDER/STEM.img.\n"
    "PCM files hold 16-bit little-endian stereo samples at 44.1 kHz.\n";

// Fails only when the file cannot be opened: an empty file gives an empty vector and true.
// Whatever out held before is replaced.
bool Load(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Returns the exit status for a bad command line, so main can return the call itself; files that
// cannot be read and a failed disc give 1 instead.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  test_disc::DiscContents contents;
  std::string programPath;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    // An option that stands last without its value matches no option branch below and, as it
    // starts with '-', ends in the usage text.
    bool hasValue = i + 1 < argc;
    if (argument == "--program" && hasValue) {
      programPath = argv[++i];
    } else if (argument == "--load-address" && hasValue) {
      char* end = nullptr;
      unsigned long value = std::strtoul(argv[++i], &end, 16);
      // The whole argument must be hexadecimal, with or without 0x: 6004000h stops at the h and is
      // refused. The range test matters where unsigned long has 64 bits, as 100000000 would
      // otherwise be cut to 0 by the cast.
      if (*end != '\0' || value > 0xFFFFFFFFul)
        return Usage();
      contents.loadAddress = static_cast<uint32_t>(value);
    } else if (argument == "--name" && hasValue) {
      contents.programName = argv[++i];
    } else if (argument == "--file" && hasValue) {
      std::string value = argv[++i];
      // Only the first '=' splits, so A.BIN=x=y reads the file x=y into A.BIN; a disc path cannot
      // hold one itself.
      size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0)
        return Usage();
      test_disc::DiscFile file{value.substr(0, equals), {}};
      if (!Load(value.substr(equals + 1), file.bytes)) {
        std::fprintf(stderr, "test disc: cannot read '%s'\n", value.substr(equals + 1).c_str());
        return 1;
      }
      contents.files.push_back(std::move(file));
    } else if (argument == "--audio" && hasValue) {
      // The track is added empty and filled in place, in command-line order.
      contents.audioTracks.emplace_back();
      if (!Load(argv[++i], contents.audioTracks.back())) {
        // The call above already advanced i, so argv[i] is the file's name here.
        std::fprintf(stderr, "test disc: cannot read '%s'\n", argv[i]);
        return 1;
      }
    } else if (!argument.empty() && argument[0] != '-') {
      positional.push_back(argument);
    } else {
      return Usage();
    }
  }
  if (programPath.empty() || positional.size() != 2)
    return Usage();
  if (!Load(programPath, contents.program)) {
    std::fprintf(stderr, "test disc: cannot read '%s'\n", programPath.c_str());
    return 1;
  }
  test_disc::DiscPaths paths;
  std::string error;
  if (!test_disc::MakeTestDisc(contents, positional[0], positional[1], paths, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n%s\n%s\n", paths.iso.c_str(), paths.cue.c_str(), paths.raw.c_str());
  return 0;
}
