// Stands in for save states and the reset point until the machine's state
// section exists: nothing is saved, every load fails with a clear message,
// and the command line refuses the options that need them.

#include "frontend/frontend_sdl.h"

#include <filesystem>

namespace port {

namespace {

const char kNoStates[] = "Save states are not available in this build.";

} // namespace

void Port::SaveStateData(std::vector<uint8_t>& blob) { blob.clear(); }

bool Port::LoadStateData(const std::vector<uint8_t>&, std::string& message) {
  message = kNoStates;
  return false;
}

bool Port::SaveState(const std::string&, std::string& message) {
  message = kNoStates;
  return false;
}

bool Port::LoadState(const std::string&, std::string& message) {
  message = kNoStates;
  return false;
}

std::string Port::StatePath(int slot) const {
  const std::filesystem::path folder = std::filesystem::path(options.backup).parent_path();
  return (folder / ("state" + std::to_string(slot) + ".bin")).string();
}

bool Port::SetResetPoint(std::string&) {
  SaveStateData(resetPoint);
  return true;
}

bool Port::GoToResetPoint(std::string& message) {
  if (resetPoint.empty()) {
    message = "No reset point has been set.";
    return false;
  }
  return LoadStateData(resetPoint, message);
}

} // namespace port
