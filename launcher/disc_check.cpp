#include "launcher/disc_check.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace launcher {

namespace {

namespace fs = std::filesystem;

constexpr char kHardwareId[] = "SEGA SEGASATURN ";
constexpr size_t kHardwareIdSize = 16;
constexpr size_t kProductAt = 0x20, kProductSize = 10;
constexpr size_t kVersionAt = 0x2A, kVersionSize = 6;
constexpr size_t kTitleAt = 0x60, kTitleSize = 112;
// A raw 2352-byte sector carries a 16-byte sync and header before its user
// data; an ISO sector starts with it.
constexpr size_t kRawHeaderAt = 16;
constexpr size_t kReadSize = 272;
constexpr size_t kMinimumSize = 256;
constexpr size_t kSheetLimit = 64 * 1024;

constexpr char kProduct[] = "K-6630R";
constexpr char kVersion[] = "V1.001";

constexpr char kCantOpen[] = "The file can't be opened.";
constexpr char kNoImage[] = "This isn't a disc image. Choose the .cue file (or a .chd or .iso).";
constexpr char kUnchecked[] = "A disc image (this format isn't checked here; the game will say if it can't use it).";
constexpr char kNoTracks[] = "The .cue file's tracks (.bin files) aren't next to it.";
constexpr char kNoSaturn[] = "This isn't a Sega Saturn disc.";

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string LowerExtension(const std::string& file) {
  const std::string name = fs::path(file).filename().string();
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

// The track file a CUE sheet names first, or the empty path when no line
// names one in double quotes. Only the sheet's first kSheetLimit bytes are
// read: a sheet names its first track within its first lines, and the check
// runs on the UI thread, where a large file named .cue must not stall the
// window or fill the memory.
fs::path FirstTrack(const std::string& sheet) {
  std::string text(kSheetLimit, '\0');
  std::ifstream in(sheet, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  // A full read may have cut the last line short: it doesn't count.
  if (text.size() == kSheetLimit)
    text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("FILE") == std::string::npos)
      continue;
    const size_t first = line.find('"');
    const size_t last = line.rfind('"');
    if (first == std::string::npos || first == last)
      continue;
    // An absolute name replaces the sheet's folder.
    return fs::path(sheet).parent_path() / line.substr(first + 1, last - first - 1);
  }
  return {};
}

std::string Field(const char* header, size_t at, size_t size) {
  std::string value(header + at, size);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\0'))
    value.pop_back();
  return value;
}

} // namespace

Verdict check_disc(const std::string& file) {
  if (!IsRegularFile(file))
    return {kRefused, kCantOpen};
  const std::string ext = LowerExtension(file);
  fs::path image;
  if (ext == ".cue") {
    image = FirstTrack(file);
    if (image.empty() || !IsRegularFile(image))
      return {kRefused, kNoTracks};
  } else if (ext == ".iso") {
    image = file;
  } else if (ext == ".chd" || ext == ".ccd" || ext == ".mds") {
    return {kAccepted, kUnchecked};
  } else {
    return {kRefused, kNoImage};
  }

  char bytes[kReadSize] = {};
  std::ifstream in(image, std::ios::binary);
  if (!in)
    return {kRefused, kNoSaturn};
  in.read(bytes, kReadSize);
  const size_t got = static_cast<size_t>(in.gcount());
  if (got < kMinimumSize)
    return {kRefused, kNoSaturn};

  const char* header = nullptr;
  if (std::memcmp(bytes, kHardwareId, kHardwareIdSize) == 0)
    header = bytes;
  else if (got == kReadSize && std::memcmp(bytes + kRawHeaderAt, kHardwareId, kHardwareIdSize) == 0)
    header = bytes + kRawHeaderAt;
  else
    return {kRefused, kNoSaturn};

  if (Field(header, kProductAt, kProductSize) != kProduct)
    return {kRefused, "This disc is a different game (" + Field(header, kTitleAt, kTitleSize) + "), not Skyrend."};
  const std::string version = Field(header, kVersionAt, kVersionSize);
  if (version != kVersion)
    return {kAccepted, "Skyrend, but another release (" + version + ") than the known one: parts of it will run slower."};
  return {kVerified, "Skyrend (Japan), verified."};
}

} // namespace launcher
