#pragma once
// The recompiled-code runtime as the rest of the game program sees it.

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

namespace machine {
class Machine;
}

// What the front end hands the runtime when it attaches it.
struct Options {
  uint32_t mode = 2;            // run mode; 2 = translated code runs natively
  std::string recordBlocksPath; // block database to extend; empty = not recording
  bool stats = false;           // print the statistics at shut-down
  std::vector<uint32_t> syncPoints; // blocks split here, each processor pauses once
};

// Host memories of high and low work RAM and the ROM area, for translated
// code; set by Attach.
extern uint8_t* g_ramHigh;
extern uint8_t* g_ramLow;
extern uint8_t* g_rom;

// recomp.cpp: attaching the runtime
// Builds the runtime over the machine after its reset: indexes every
// translated block and function, marks their code, reads the debugging
// switches and installs the dispatcher in both processors. Replaces a
// runtime attached before.
void Attach(machine::Machine& machine, const Options& options);
// Forgets how often each entry ran; nothing without a runtime.
void ResetRunCounts();

// recomp_stand_in.cpp: state loads and the end of the run
void StateLoaded();
void Finish();

// decode_table.cpp
// Writes the decode table that the build-time translator reads: per opcode
// its instruction kind, its delay-slot handler number and its cycle count.
// False when the file cannot be opened or written.
bool DumpDecodeTable(const std::string& path);

} // namespace vantor
