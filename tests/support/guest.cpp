#include "support/guest.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace testing_support {

std::string GuestPath(const std::string& file) {
  return std::string(SKYREND_GUEST_DIR) + "/" + file;
}

uint32_t GuestProgram::Symbol(const std::string& name) const {
  auto it = symbols.find(name);
  if (it == symbols.end()) {
    ADD_FAILURE() << "guest symbol not found: " << name;
    return 0;
  }
  return it->second;
}

GuestProgram LoadGuest(const std::string& name) {
  GuestProgram program;
  std::ifstream bin(GuestPath(name + ".bin"), std::ios::binary);
  if (!bin) {
    ADD_FAILURE() << "guest program not built: " << name;
    return program;
  }
  program.bytes.assign(std::istreambuf_iterator<char>(bin), std::istreambuf_iterator<char>());
  std::ifstream sym(GuestPath(name + ".sym"));
  std::string line;
  while (std::getline(sym, line)) {
    std::istringstream fields(line);
    std::string address, type, label;
    if (fields >> address >> type >> label)
      program.symbols[label] = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
  }
  return program;
}

} // namespace testing_support
