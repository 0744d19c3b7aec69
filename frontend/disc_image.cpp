/*
 * Opens the image files and lays their sectors out on one line of frame addresses; reads then go
 * from frame address to track to byte offset in a file. OpenSingle makes one track from the file
 * size alone. OpenCue first collects files and tracks line by line, then sets the frame addresses
 * in a second pass, since a track's end depends on the one after it. The open handles belong to
 * the object: Close releases them, and Fail does so for a failed open, leaving no tracks.
 */
#include "frontend/disc_image.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace port {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFirstFad = 150;
constexpr uint32_t kRawSectorSize = 2352;
constexpr uint32_t kUserSectorSize = 2048;
// Frame addresses are 32-bit; an image whose sectors would not fit is refused
// instead of wrapping around.
constexpr uint64_t kMaxSectors = 0xFFFFFFFFull - kFirstFad;

// Track files and images must be regular files: a folder opens fine with
// fopen on Linux and would only fail later, sector by sector.
std::string CheckRegularFile(const fs::path& file, const char* what) {
  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status))
    return std::string("disc: the ") + what + " '" + file.string() + "' does not exist";
  if (!fs::is_regular_file(status))
    return std::string("disc: the ") + what + " '" + file.string() + "' is not a regular file";
  return {};
}

std::string LowerExtension(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Seeks before each read, as tracks can share one handle. A short read counts as failure, though
// part of out may be filled by then.
bool ReadAt(std::FILE* file, uint64_t offset, uint8_t* out, size_t size) {
  if (offset > static_cast<uint64_t>(INT64_MAX) || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
    return false;
  return std::fread(out, 1, size, file) == size;
}

} // namespace

DiscImage::~DiscImage() { Close(); }

void DiscImage::Close() {
  for (std::FILE* file : files)
    std::fclose(file);
  files.clear();
  tracks.clear();
  leadOut = kFirstFad;
}

bool DiscImage::Fail(const std::string& message) {
  Close();
  error = message;
  return false;
}

bool DiscImage::Open(const std::string& path) {
  Close();
  error.clear();
  std::string extension = LowerExtension(path);
  if (extension == ".cue")
    return OpenCue(path);
  return OpenSingle(path, extension == ".iso");
}

bool DiscImage::OpenSingle(const std::string& path, bool iso) {
  std::string problem = CheckRegularFile(path, "disc image");
  if (!problem.empty())
    return Fail(problem);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return Fail("disc: cannot open the disc image '" + path + "': " + std::strerror(errno));
  // Listed at once, so that Fail closes it on the returns below.
  files.push_back(file);
  std::error_code ec;
  uint64_t size = fs::file_size(path, ec);
  Track track;
  track.number = 1;
  track.sectorSize = iso ? kUserSectorSize : kRawSectorSize;
  // A raw sector starts with 12 sync bytes and a 4-byte header before the user data.
  track.userOffset = iso ? 0 : 16;
  track.file = 0;
  uint64_t sectors = ec ? 0 : size / track.sectorSize;
  if (sectors == 0)
    return Fail("disc: the disc image '" + path + "' is smaller than one sector of " +
                std::to_string(track.sectorSize) + " bytes");
  if (sectors > kMaxSectors)
    return Fail("disc: the disc image '" + path + "' is too large");
  track.firstFad = kFirstFad;
  // The range is inclusive: an ISO of 20480 bytes has 10 sectors, FAD 150 to 159, with the
  // lead-out at 160. Bytes after the last whole sector are left out.
  track.lastFad = static_cast<uint32_t>(sectors + kFirstFad - 1);
  tracks.push_back(track);
  leadOut = track.lastFad + 1;
  return true;
}

bool DiscImage::OpenCue(const std::string& path) {
  std::string problem = CheckRegularFile(path, "CUE sheet");
  if (!problem.empty())
    return Fail(problem);
  std::ifstream sheet(path);
  if (!sheet)
    return Fail("disc: cannot open the CUE sheet '" + path + "'");
  const fs::path folder = fs::path(path).parent_path();

  struct Span {
    uint64_t size = 0;       // bytes
    uint32_t firstFad = 0;
    uint64_t sectors = 0;
  };
  std::vector<Span> spans;        // one per open file
  std::vector<uint64_t> index01;  // per track: sectors from the start of its file
  uint64_t runningFad = kFirstFad;
  uint32_t sectorSize = kRawSectorSize; // of the last TRACK seen

  // Ends the span of the last FILE. This waits for the next FILE or the end of the sheet because
  // the sector size is known only from the TRACK lines in between. With files of 1000 and 500
  // sectors the spans start at 150 and 1150, and the lead-out is 1650. False means the addresses
  // no longer fit 32 bits.
  auto closeFile = [&]() {
    if (spans.empty())
      return true;
    Span& span = spans.back();
    span.sectors = span.size / sectorSize;
    span.firstFad = static_cast<uint32_t>(runningFad);
    runningFad += span.sectors;
    return runningFad <= kMaxSectors + kFirstFad;
  };

  std::string line;
  while (std::getline(sheet, line)) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word))
      continue;
    if (word == "FILE") {
      if (!closeFile())
        return Fail("disc: the track files of '" + path + "' are too large");
      std::string name;
      size_t first = line.find('"');
      // Searched from the end of the line, so a quoted name keeps its spaces. With a lone quote or
      // none, the next word is the name.
      size_t last = line.rfind('"');
      if (first != std::string::npos && last != first)
        name = line.substr(first + 1, last - first - 1);
      else
        words >> name;
      fs::path file(name);
      if (file.is_relative())
        file = folder / file;
      problem = CheckRegularFile(file, "track file");
      if (!problem.empty())
        return Fail(problem + " (named by '" + path + "')");
      std::FILE* handle = std::fopen(file.c_str(), "rb");
      if (!handle)
        return Fail("disc: cannot open the track file '" + file.string() + "': " + std::strerror(errno));
      files.push_back(handle);
      std::error_code ec;
      Span span;
      span.size = fs::file_size(file, ec);
      if (ec)
        span.size = 0;
      spans.push_back(span);
    } else if (word == "TRACK") {
      Track track;
      std::string type;
      words >> track.number >> type;
      if (files.empty())
        return Fail("disc: TRACK " + std::to_string(track.number) + " comes before any FILE line in '" +
                    path + "'");
      track.audio = type == "AUDIO" ? 1 : 0;
      if (type.find("2048") != std::string::npos) {
        track.sectorSize = kUserSectorSize;
        track.userOffset = 0;
      } else {
        track.sectorSize = kRawSectorSize;
        // A MODE2 sector has 8 subheader bytes between the header and the user data, hence 24.
        track.userOffset = type.rfind("MODE2", 0) == 0 ? 24 : 16;
      }
      track.file = static_cast<int32_t>(files.size() - 1);
      sectorSize = track.sectorSize;
      tracks.push_back(track);
      // Keeps index01 parallel to tracks; a track without an INDEX 01 line starts where its file
      // does.
      index01.push_back(0);
    } else if (word == "INDEX" && !tracks.empty()) {
      int number = -1;
      uint32_t minutes = 0, seconds = 0, frames = 0;
      char separator = 0;
      words >> number >> minutes >> separator >> seconds >> separator >> frames;
      // Other index numbers are passed over, so a gap marked by INDEX 00 belongs to the track
      // before it in the same file. A second has 75 frames: 02:03:04 is 9000 + 225 + 4 = 9229
      // sectors.
      if (number == 1)
        index01.back() = uint64_t(minutes) * 4500 + uint64_t(seconds) * 75 + frames;
    }
  }
  if (!closeFile())
    return Fail("disc: the track files of '" + path + "' are too large");
  if (tracks.empty())
    return Fail("disc: the CUE sheet '" + path + "' names no track");

  leadOut = static_cast<uint32_t>(runningFad);
  for (size_t i = 0; i < tracks.size(); ++i) {
    Track& track = tracks[i];
    const Span& span = spans[track.file];
    // A start past the end of its file leaves the track empty; bounding it
    // keeps the frame addresses from wrapping.
    uint64_t start = std::min(index01[i], span.sectors);
    uint64_t end = span.sectors;
    // A track ends where the next one in the same file starts. In a file of 1000 sectors from FAD
    // 150, starts at 0 and 600 give 150 to 749 and 750 to 1149.
    if (i + 1 < tracks.size() && tracks[i + 1].file == track.file)
      end = std::min(index01[i + 1], span.sectors);
    track.firstFad = static_cast<uint32_t>(span.firstFad + start);
    track.fileOffset = start * track.sectorSize;
    // With start equal to end, lastFad falls one below firstFad, which is how the readers
    // recognise an empty track.
    track.lastFad = static_cast<uint32_t>(span.firstFad + end - 1);
  }
  return true;
}

bool DiscImage::ReadRaw(const Track& track, uint32_t index, uint8_t* out) const {
  if (track.file < 0 || static_cast<size_t>(track.file) >= files.size())
    return false;
  if (track.lastFad < track.firstFad || index > track.lastFad - track.firstFad)
    return false;
  uint64_t offset = track.fileOffset + uint64_t(index) * track.sectorSize;
  if (track.sectorSize == kRawSectorSize)
    return ReadAt(files[track.file], offset, out, kRawSectorSize);
  // Puts the user data where a raw sector with 16 leading bytes would have it; out must hold 2352
  // bytes either way.
  std::memset(out, 0, kRawSectorSize);
  return ReadAt(files[track.file], offset, out + 16, kUserSectorSize);
}

const DiscImage::Track* DiscImage::DataTrackAt(uint32_t fad) const {
  for (const Track& track : tracks)
    if (!track.audio && track.firstFad <= fad && fad <= track.lastFad)
      return &track;
  return nullptr;
}

bool DiscImage::ReadUserData(uint32_t fad, uint8_t* out) const {
  const Track* track = DataTrackAt(fad);
  if (!track || track->file < 0 || static_cast<size_t>(track->file) >= files.size())
    return false;
  // For FAD 160 in a raw track that starts at 150 and at file offset 0, with 16 leading bytes,
  // this is 10 * 2352 + 16 = 23536.
  uint64_t offset = track->fileOffset + uint64_t(fad - track->firstFad) * track->sectorSize + track->userOffset;
  return ReadAt(files[track->file], offset, out, kUserSectorSize);
}

} // namespace port
