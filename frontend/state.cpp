// Save states: the whole emulated system as one blob (header, the archive
// sections, the audio hash, an end tag), kept in slot files, in files the
// command line names, or in memory as the reset point. Loading is all or
// nothing: a blob that fails part-way is undone from a snapshot.

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "frontend/frontend_sdl.h"
#include "frontend/movie.h"
#include "machine/hle_bios.h"
#include "machine/music.h"
#include "machine/state.h"
#include "runtime/game.h"
#include "runtime/recomp.h"
#include "settings/player_file.h"

namespace port {

namespace {

constexpr uint32_t kMagic = 0x53525354; // "TSRS" in file order
constexpr uint32_t kVersion = 8;
constexpr size_t kGameIdBytes = 32;
constexpr size_t kHeaderBytes = 8 + kGameIdBytes;
const char kGameId[] = "skyrend";

const char kNoState[] = "There is no state in this slot.";
const char kOtherVersion[] = "This state is from another version of the game program.";
const char kNotWritten[] = "The state could not be written.";
const char kNoResetPoint[] = "No reset point has been set.";

void PutLittle32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

bool HeaderMatches(const std::vector<uint8_t>& blob) {
  if (blob.size() < 8 || Little32(blob, 0) != kMagic || Little32(blob, 4) != kVersion || blob.size() < kHeaderBytes)
    return false;
  // The id is text up to its first zero byte; what follows that is not read.
  const char* id = reinterpret_cast<const char*>(blob.data() + 8);
  return strnlen(id, kGameIdBytes) == sizeof kGameId - 1 && std::memcmp(id, kGameId, sizeof kGameId - 1) == 0;
}

} // namespace

void Port::SerializeBody(vantor::Archive& archive) {
  machine->Serialize(archive);
  vantor::hle::Serialize(archive);
  vantor::music::Serialize(archive);
  if (vantor::TheGame().serialize != nullptr)
    vantor::TheGame().serialize(archive);
  archive.Value(audioHash);
  archive.Tag(vantor::kTagStateEnd);
}

void Port::SaveStateData(std::vector<uint8_t>& blob) {
  blob.clear();
  PutLittle32(blob, kMagic);
  PutLittle32(blob, kVersion);
  blob.insert(blob.end(), kGameId, kGameId + sizeof kGameId - 1);
  blob.resize(kHeaderBytes, 0);
  vantor::Archive archive{&blob, 0, true, true};
  SerializeBody(archive);
}

bool Port::LoadStateData(const std::vector<uint8_t>& blob, std::string& message) {
  if (HeaderMatches(blob)) {
    std::vector<uint8_t> snapshot;
    vantor::Archive keep{&snapshot, 0, true, true};
    SerializeBody(keep);

    std::vector<uint8_t> body(blob.begin() + kHeaderBytes, blob.end());
    vantor::Archive read{&body, 0, false, true};
    SerializeBody(read);
    if (read.ok) {
      vantor::StateLoaded();
      return true;
    }
    // Sections read before the failing one already changed the system.
    vantor::Archive restore{&snapshot, 0, false, true};
    SerializeBody(restore);
  }
  message = kOtherVersion;
  return false;
}

bool Port::SaveState(const std::string& path, std::string& message) {
  std::vector<uint8_t> blob;
  SaveStateData(blob);
  std::string reason;
  if (!recomp::ReplaceFile(path, blob, reason)) {
    std::fprintf(stderr, "state: %s\n", reason.c_str());
    message = kNotWritten;
    return false;
  }
  return true;
}

bool Port::LoadState(const std::string& path, std::string& message) {
  std::vector<uint8_t> blob;
  std::string reason;
  if (!recomp::ReadFile(path, kLargestState, blob, reason)) {
    // Nothing there is the usual empty slot; anything else is said.
    if (!reason.empty())
      std::fprintf(stderr, "state: %s\n", reason.c_str());
    message = kNoState;
    return false;
  }
  return LoadStateData(blob, message);
}

std::string Port::StatePath(int slot) const {
  const std::filesystem::path name = "state" + std::to_string(slot) + ".bin";
  return (std::filesystem::path(options.backup).parent_path() / name).string();
}

bool Port::SetResetPoint(std::string&) {
  SaveStateData(resetPoint);
  return true;
}

bool Port::GoToResetPoint(std::string& message) {
  if (resetPoint.empty()) {
    message = kNoResetPoint;
    return false;
  }
  return LoadStateData(resetPoint, message);
}

} // namespace port
