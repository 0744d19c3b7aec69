/*
 * Stages the disc's files in a folder beside the image and has xorriso turn that folder and a
 * generated boot area into an ISO. The raw image and the CUE sheet's data track are then both
 * encoded from that ISO, so it has to exist first. Audio tracks bypass the ISO and go straight
 * from memory into their own files. Failures come back as false with a message in the caller's
 * error string, and the steps after a failure are skipped.
 */
#include "tools/test_disc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>

#include "tools/cd_sector.h"

extern char** environ;

namespace test_disc {

namespace {

namespace fs = std::filesystem;

// Stores the value high byte first, the SH-2's order: 0x06004000 becomes 06 00 40 00.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Fills the whole field: longer text is cut at the width and shorter text is padded with spaces,
// so an empty text blanks it.
void PutText(std::vector<uint8_t>& bytes, size_t at, size_t width, const std::string& text) {
  for (size_t i = 0; i < width; ++i)
    bytes[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "test disc: cannot write '" + path + "'";
    return false;
  }
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Gives the last line that isn't empty, or an empty string when the log has none or can't be read.
std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty())
      last = line;
  return last;
}

// Runs a program found on PATH with the given arguments, its output into
// logPath; true when it ran and ended with status 0.
bool Run(const std::vector<std::string>& arguments, const std::string& logPath, std::string& error) {
  std::vector<char*> argv;
  // The pointers borrow the strings in arguments, which outlive the call.
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With no input to read, the program can't stall the tests waiting for a key.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // This must follow the opening of descriptor 1; done earlier, it would tie the error output to
  // the caller's own output instead of the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // The error number is the return value here, not errno.
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    error = "test disc: cannot run " + arguments[0] + ": " + std::strerror(failed);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR just waits again.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) {
      error = "test disc: lost track of " + arguments[0];
      return false;
    }
  // A program ended by a signal has no exit status and counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "test disc: " + arguments[0] + " failed: " + LastLine(logPath);
    return false;
  }
  return true;
}

// Formats a sector count as minutes, seconds and frames at 75 sectors a second: 150 gives
// 00:02:00.
std::string Msf(uint32_t sectors) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", sectors / 4500, sectors / 75 % 60, sectors % 75);
  return text;
}

} // namespace

std::vector<uint8_t> BootArea(uint32_t loadAddress, const std::string& title) {
  std::vector<uint8_t> area(kSystemAreaSize, 0);
  PutText(area, 0x00, 16, "SEGA SEGASATURN ");
  PutText(area, 0x10, 0x50, "");        // maker, product, version, date, device, area, peripherals
  PutText(area, 0x60, 0x70, title);     // game name
  Put32(area, 0xE0, kSystemAreaSize);   // size of the boot area
  Put32(area, kLoadAddressOffset, loadAddress);
  // mov.l @(1,pc),r0 / jmp @r0 / nop / nop / .long loadAddress
  static const uint8_t kJump[] = {0xD0, 0x01, 0x40, 0x2B, 0x00, 0x09, 0x00, 0x09};
  // The load reads from its own address plus 4, plus one longword, which is 8 bytes on. The first
  // nop fills the jump's delay slot and the second pads the code to 8 bytes, so the address stored
  // next is the one loaded.
  std::memcpy(area.data() + kBootCodeOffset, kJump, sizeof kJump);
  Put32(area, kBootCodeOffset + sizeof kJump, loadAddress);
  return area;
}

bool WriteIso(const DiscContents& contents, const std::string& isoPath, std::string& error) {
  const std::string programName = Upper(contents.programName);
  for (const DiscFile& file : contents.files) {
    // Files stay inside the disc's folder tree while it is staged.
    fs::path path(file.path);
    // An absolute path would replace the staging root when joined to it, and a ".." could climb
    // out of it.
    bool inside = !file.path.empty() && path.is_relative();
    for (const fs::path& component : path)
      inside = inside && component != "..";
    if (!inside) {
      error = "test disc: '" + file.path + "' is no path inside the disc";
      return false;
    }
    std::string top = Upper(file.path.substr(0, file.path.find('/')));
    // Only the first path component lands in the root directory, so only that is compared, in
    // upper case. With 0START.BIN as the program, data/a.bin passes as DATA, while 0A.BIN or a
    // second 0start.bin is refused.
    if (top <= programName) {
      error = "test disc: '" + file.path + "' would come before the start-up program '" + contents.programName +
              "' in the root directory";
      return false;
    }
  }
  const fs::path root = isoPath + ".root";
  const std::string bootPath = isoPath + ".boot";
  const std::string logPath = isoPath + ".log";
  std::error_code ec;
  // Files left from an interrupted run would otherwise end up in the new image.
  fs::remove_all(root, ec);
  fs::create_directories(root, ec);
  if (ec) {
    error = "test disc: cannot make '" + root.string() + "'";
    return false;
  }
  bool ok = WriteFile((root / contents.programName).string(), contents.program, error);
  for (size_t i = 0; ok && i < contents.files.size(); ++i) {
    fs::path path = root / contents.files[i].path;
    fs::create_directories(path.parent_path(), ec);
    ok = WriteFile(path.string(), contents.files[i].bytes, error);
  }
  ok = ok && WriteFile(bootPath, BootArea(contents.loadAddress, contents.title), error);
  // Plain ISO 9660 as on the console's discs: no Rock Ridge; fixed dates so
  // the same input gives the same image.
  ok = ok && Run({"xorriso", "-as", "mkisofs", "--norock", "-no-pad", "-V", "SKYREND_TEST",
                  "--modification-date=2024010100000000", "--set_all_file_dates", "2024010100000000",
                  "-G", bootPath, "-o", isoPath, root.string()},
                 logPath, error);
  // The staged files go whether or not the image was made, and trouble removing them doesn't
  // change the result. The log stays after a failure.
  fs::remove_all(root, ec);
  fs::remove(bootPath, ec);
  if (ok)
    fs::remove(logPath, ec);
  return ok;
}

bool WriteRawFromIso(const std::string& isoPath, const std::string& rawPath, std::string& error) {
  std::ifstream iso(isoPath, std::ios::binary);
  if (!iso) {
    error = "test disc: cannot open '" + isoPath + "'";
    return false;
  }
  std::ofstream raw(rawPath, std::ios::binary | std::ios::trunc);
  if (!raw) {
    error = "test disc: cannot write '" + rawPath + "'";
    return false;
  }
  uint8_t sector[kUserSectorSize];
  uint8_t encoded[kRawSectorSize];
  // The FAD goes into each encoded sector, so it must advance with the ISO: its first sector gets
  // 150, its second 151.
  for (uint32_t fad = 150;; ++fad) {
    iso.read(reinterpret_cast<char*>(sector), kUserSectorSize);
    // Reading nothing means the ISO ended exactly between sectors; a partial read is an error
    // instead.
    if (iso.gcount() == 0)
      break;
    if (iso.gcount() != kUserSectorSize) {
      error = "test disc: '" + isoPath + "' does not end on a sector boundary";
      return false;
    }
    EncodeMode1Sector(fad, sector, encoded);
    raw.write(reinterpret_cast<const char*>(encoded), kRawSectorSize);
  }
  // Flushing first lets a write failure still held in the buffer count.
  if (!raw.flush()) {
    error = "test disc: cannot write '" + rawPath + "'";
    return false;
  }
  return true;
}

bool WriteCueFromIso(const std::string& isoPath, const std::vector<std::vector<uint8_t>>& audioTracks,
                     const std::string& cuePath, std::vector<std::string>& trackFiles, std::string& error) {
  const fs::path cue(cuePath);
  const std::string stem = cue.stem().string();
  trackFiles.clear();
  auto trackFile = [&](size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, " (Track %02zu).bin", number);
    return stem + name;
  };
  std::string sheet;
  std::string name = trackFile(1);
  // The caller gets the path with its folder, while the sheet gets the bare name, as both lie in
  // the same folder.
  trackFiles.push_back((cue.parent_path() / name).string());
  if (!WriteRawFromIso(isoPath, trackFiles.back(), error))
    return false;
  sheet += "FILE \"" + name + "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  for (size_t i = 0; i < audioTracks.size(); ++i) {
    const std::vector<uint8_t>& pcm = audioTracks[i];
    if (pcm.empty()) {
      error = "test disc: audio track " + std::to_string(i + 2) + " is empty";
      return false;
    }
    // Silence for the pregap, then the samples padded to whole sectors.
    size_t samplesAt = size_t(kPregapSectors) * kRawSectorSize;
    // Rounds up to whole sectors: 2352 bytes take one, 2353 take two, the rest staying zero.
    size_t sectorsOfPcm = (pcm.size() + kRawSectorSize - 1) / kRawSectorSize;
    std::vector<uint8_t> bytes(samplesAt + sectorsOfPcm * kRawSectorSize, 0);
    std::memcpy(bytes.data() + samplesAt, pcm.data(), pcm.size());
    name = trackFile(i + 2);
    trackFiles.push_back((cue.parent_path() / name).string());
    if (!WriteFile(trackFiles.back(), bytes, error))
      return false;
    char track[16];
    std::snprintf(track, sizeof track, "%02zu", i + 2);
    // Both indexes count from the start of this track's file, which holds the pregap itself, so
    // the samples begin at 00:02:00.
    sheet += "FILE \"" + name + "\" BINARY\n  TRACK " + track + " AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 " +
             Msf(kPregapSectors) + "\n";
  }
  // The sheet comes last, once every track file it names has been written.
  return WriteFile(cuePath, std::vector<uint8_t>(sheet.begin(), sheet.end()), error);
}

bool MakeTestDisc(const DiscContents& contents, const std::string& folder, const std::string& stem, DiscPaths& out,
                  std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path base = fs::path(folder) / stem;
  out = {};
  out.iso = base.string() + ".iso";
  out.cue = base.string() + ".cue";
  out.raw = base.string() + ".img";
  return WriteIso(contents, out.iso, error) && WriteRawFromIso(out.iso, out.raw, error) &&
         WriteCueFromIso(out.iso, contents.audioTracks, out.cue, out.trackFiles, error);
}

} // namespace test_disc
