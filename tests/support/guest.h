#pragma once
// Loading the guest programs that the build assembles from tests/guest/.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct GuestProgram {
  std::vector<uint8_t> bytes;              // flat image, starts at its link address
  std::map<std::string, uint32_t> symbols; // label -> address
  uint32_t Symbol(const std::string& name) const; // fails the test when missing
};

// Loads <name>.bin and <name>.sym from the guest output folder; fails the
// running test (and returns an empty program) when they are missing.
GuestProgram LoadGuest(const std::string& name);

// Absolute path of a file in the guest output folder.
std::string GuestPath(const std::string& file);

} // namespace testing_support
