#pragma once
// The recompiled-code runtime as the rest of the game program sees it.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/sh2.h"

namespace vantor {

namespace machine {
class Machine;
struct SH2;
} // namespace machine

// Run modes. Only kModeNative runs translated code; the others are
// reference modes for comparing with it.
enum RunMode : uint32_t {
  kModeRecomp = 0, // no resume points, frames, native calls or rewrites; handlers only
  kModeInterp = 1, // as kModeRecomp, every entry interpreted instruction by instruction
  kModeNative = 2,
  kModeFree = 3, // as kModeNative, but entries are interpreted block by block
};

// What the front end hands the runtime when it attaches it.
struct Options {
  uint32_t mode = kModeNative;  // run mode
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

// guest_calls.cpp: guest calls and invalidation
// Called by translated code after a guest BSR or JSR, with pc = the callee
// and pr set: runs the callee's translation as a nested native call. True
// when the callee came straight back to returnPc with the caller's code
// unchanged, so that the caller goes on with its block returnBlockIndex (-1:
// the caller has no block there); false sends the caller back to the
// dispatcher, which continues at pc.
bool Call(machine::SH2& cpu, uint64_t cycleLimit, int returnBlockIndex, uint32_t returnPc);
// After a save state was loaded: drops every frame, resume point and idle
// snapshot and redoes every code check. Nothing without a runtime.
void StateLoaded();
// After code was written behind the code map: redoes every code check.
void CodeChanged();

// shutdown.cpp
// Prints the reports the debugging switches and the statistics flag asked
// for, writes the block database and the rewrite coverage file, and frees
// the runtime. Nothing without a runtime. The processors keep the
// dispatcher as their runner, so the machine must not run afterwards.
void Finish();

// decode_table.cpp
// Writes the decode table that the build-time translator reads: per opcode
// its instruction kind, its delay-slot handler number and its cycle count.
// False when the file cannot be opened or written.
bool DumpDecodeTable(const std::string& path);

} // namespace vantor
