#pragma once
// A machine with the runtime attached over the hand-written test tables
// (tests/runtime/sets), with the runtime's debugging switches cleared for the
// test and put back afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "generated/blocks.h"
#include "machine/machine.h"
#include "runtime/recomp.h"
#include "runtime/runtime_state.h"

namespace vantor {
extern const BlockRecord g_blocks_0[];
extern const size_t g_blocks_0_count;
extern const BlockRecord g_blocks_1[];
extern const FunctionRecord g_functions_1[];
extern const size_t g_functions_1_count;
} // namespace vantor

namespace attach_test {

using vantor::Entry;
using vantor::Runtime;

// Every switch the runtime reads at attach.
inline const char* const kSwitches[] = {
    "VANTOR_NO_CODE_TRACKING", "VANTOR_VERIFY_CODE", "VANTOR_NO_BLOCKS",      "VANTOR_NO_FUNCTIONS",
    "VANTOR_NO_LIFTS",         "VANTOR_NO_REWRITES", "VANTOR_LIFT_CHECK",     "VANTOR_LOG_PC",
    "VANTOR_WATCH_PC",         "VANTOR_TRACE",       "VANTOR_TRACE_FROM",     "VANTOR_TRACE_START_PC",
    "VANTOR_TRACE_TO",         "VANTOR_CALLS",       "VANTOR_NO_CALLS",
};

// Clears the switches for the test's lifetime and restores what was set.
class Switches {
public:
  Switches() {
    for (const char* name : kSwitches) {
      if (const char* value = std::getenv(name))
        saved_.emplace_back(name, value);
      unsetenv(name);
    }
  }
  ~Switches() {
    for (const char* name : kSwitches)
      unsetenv(name);
    for (const auto& [name, value] : saved_)
      setenv(name.c_str(), value.c_str(), 1);
  }
  Switches(const Switches&) = delete;
  Switches& operator=(const Switches&) = delete;

  void Set(const char* name, const char* value = "1") { setenv(name, value, 1); }

private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

class AttachTest : public ::testing::Test {
protected:
  void TearDown() override { vantor::g_rt.reset(); }

  // Attaches; what attach printed goes to messages.
  Runtime& Attach(const vantor::Options& options = {}) {
    testing::internal::CaptureStderr();
    vantor::Attach(*machine, options);
    messages = testing::internal::GetCapturedStderr();
    return *vantor::g_rt;
  }

  // The chain of entries at a guest address, in lookup order.
  static std::vector<Entry*> Chain(uint32_t address) {
    std::vector<Entry*> chain;
    uint32_t offset = 0;
    const vantor::RegionIndex r = vantor::Route(address, offset);
    if (r == vantor::kRegionCount)
      return chain;
    for (Entry* e = vantor::g_rt->regions[r].heads[offset / 2]; e; e = e->next)
      chain.push_back(e);
    return chain;
  }

  // The only entry at an address that is a function's own entry.
  static Entry* FunctionEntry(uint32_t address) {
    for (Entry* e : Chain(address))
      if (e->function && !e->parent)
        return e;
    return nullptr;
  }

  // Writes guest bytes straight into host memory: no counter, no code test.
  void Poke(uint32_t address, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
      Host(static_cast<uint32_t>(address + i)) = bytes[i];
  }
  uint8_t& Host(uint32_t address) {
    uint32_t offset = 0;
    const vantor::RegionIndex r = vantor::Route(address & ~1u, offset);
    uint8_t* base = r == vantor::kRegionHigh  ? machine->ramHigh
                    : r == vantor::kRegionLow ? machine->ramLow
                                              : machine->rom;
    return base[offset | (address & 1)];
  }

  Switches switches;
  std::string messages;
  std::unique_ptr<vantor::machine::Machine> machine = std::make_unique<vantor::machine::Machine>();
};

} // namespace attach_test
