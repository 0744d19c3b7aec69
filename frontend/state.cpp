// Stands in for save states and the reset point until the machine's state
// section exists: nothing is saved, every load fails with a clear message,
// and the command line refuses the options that need them.

#include "frontend/frontend_sdl.h"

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

} // namespace port
