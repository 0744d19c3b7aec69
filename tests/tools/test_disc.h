#pragma once
// Test discs for the tests and benchmarks: a Saturn boot area, a start-up
// program as the first file of the root directory, extra files and optional
// CD-audio tracks, written as an ISO image (through xorriso), as a CUE sheet
// with a raw mode 1 data track and audio tracks, and as a raw 2352-byte image.

#include <cstdint>
#include <string>
#include <vector>

namespace test_disc {

constexpr uint32_t kSystemAreaSize = 32768;
constexpr uint32_t kLoadAddressOffset = 0xF0;
constexpr uint32_t kBootCodeOffset = 0xE00; // the boot starts the master at 0x06002E00
constexpr uint32_t kPregapSectors = 150;    // two seconds before each audio track

struct DiscFile {
  std::string path; // on the disc, folders separated by '/'
  std::vector<uint8_t> bytes;
};

struct DiscContents {
  std::vector<uint8_t> program;          // flat SH-2 binary
  std::string programName = "0START.BIN"; // must sort before every other root entry
  uint32_t loadAddress = 0x06004000;
  std::string title = "SKYREND TEST DISC";
  std::vector<DiscFile> files;
  std::vector<std::vector<uint8_t>> audioTracks; // raw 16-bit stereo PCM, tracks 2, 3, ...
};

struct DiscPaths {
  std::string iso;
  std::string cue;
  std::vector<std::string> trackFiles; // the sheet's files, track 1 first
  std::string raw;
};

// test_disc.cpp
// The 32 KiB system area: mark, header text, load address at 0xF0 and at
// 0xE00 a jump to the load address.
std::vector<uint8_t> BootArea(uint32_t loadAddress, const std::string& title);
// Writes the ISO image with xorriso (which must be on PATH).
bool WriteIso(const DiscContents& contents, const std::string& isoPath, std::string& error);
// Writes the ISO's sectors as raw mode 1 sectors from FAD 150 on.
bool WriteRawFromIso(const std::string& isoPath, const std::string& rawPath, std::string& error);
// Writes a CUE sheet with one file per track: "<stem> (Track NN).bin" beside
// the sheet, the data track from the ISO, then the audio tracks, each with
// its two-second pregap (INDEX 00) in its own file.
bool WriteCueFromIso(const std::string& isoPath, const std::vector<std::vector<uint8_t>>& audioTracks,
                     const std::string& cuePath, std::vector<std::string>& trackFiles, std::string& error);
// All three kinds in folder: <stem>.iso, <stem>.cue with its track files and
// <stem>.img.
bool MakeTestDisc(const DiscContents& contents, const std::string& folder, const std::string& stem, DiscPaths& out,
                  std::string& error);

} // namespace test_disc
