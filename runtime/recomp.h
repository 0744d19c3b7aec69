#pragma once
// The recompiled-code runtime as the rest of the game program sees it.

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::machine {
class Machine;
}

namespace vantor {

// What the front end hands the runtime when it attaches it.
struct Options {
  uint32_t mode = 2; // 2 = the translated code, free running
  std::string recordBlocksPath;
  bool stats = false;
  std::vector<uint32_t> syncPoints;
};

// decode_table.cpp
// Writes the decode table that the build-time translator reads: per opcode
// its instruction kind, its delay-slot handler number and its cycle count.
// False when the file cannot be opened or written.
bool DumpDecodeTable(const std::string& path);

// recomp_stand_in.cpp: attach, state loads, run counts and the end of the run
void Attach(machine::Machine& machine, const Options& options);
void StateLoaded();
void ResetRunCounts();
void Finish();

} // namespace vantor
