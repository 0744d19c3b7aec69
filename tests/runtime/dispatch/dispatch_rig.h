#pragma once
// A machine with the native BIOS installed and the guest program
// dispatch_calls in high work RAM, run either through the runtime (over the
// hand-written translations of sets/blocks_000.cpp) or through the
// interpreter alone, with only the BIOS stubs served.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "../attach_rig.h"
#include "machine/hle_bios.h"
#include "machine/machine.h"
#include "runtime/recomp.h"
#include "runtime/runtime_state.h"
#include "support/guest.h"
#include "tools/test_disc.h"

namespace dispatch_test {

using vantor::Entry;
using vantor::Runtime;
using vantor::machine::Machine;
using vantor::machine::SH2;

constexpr uint32_t kStack = 0x060FFF00;

// The interpreter-only runner: BIOS stubs and nothing else.
inline bool ServeBios(SH2& cpu, uint64_t, void*) {
  if (cpu.interruptPending || (cpu.pc & 0x07FFFFFF) >= 0x00100000 || !vantor::hle::Run(cpu, cpu.pc & 0x07FFFFFF))
    return false;
  ++vantor::machine::g_activity;
  cpu.idle = 0;
  return true;
}

// What a run leaves behind that two runs of the program must agree on.
struct Outcome {
  std::array<uint32_t, 16> r{};
  uint32_t pc = 0, pr = 0, sr = 0, gbr = 0, vbr = 0, mach = 0, macl = 0;
  uint64_t cycles = 0;
  std::array<uint32_t, 5> results{};
};

class DispatchTest : public attach_test::AttachTest {
protected:
  // A machine after its reset with the BIOS installed and the program
  // loaded, the master standing at _start.
  std::unique_ptr<Machine> Boot() {
    auto console = std::make_unique<Machine>();
    vantor::hle::BootImage image;
    image.ip = test_disc::BootArea(program.loadAddress, "DISPATCH");
    image.program = program.bytes;
    image.loadAddress = program.loadAddress;
    vantor::hle::Install(*console, image);
    vantor::hle::OpenBackup("");
    console->Reset(true);
    program.PlaceIn(*console);
    SH2& cpu = console->master;
    cpu.pc = program.Symbol("_start");
    cpu.r[15] = kStack;
    return console;
  }

  // Boots and attaches the runtime; what attach printed goes to messages.
  Runtime& Attach(const vantor::Options& options = {}) {
    machine = Boot();
    return AttachTest::Attach(options);
  }

  // Runs the master in slices until it stands at done; cycles accumulate.
  static bool RunToDone(Machine& console, uint32_t done, uint64_t slice) {
    SH2& cpu = console.master;
    uint64_t total = cpu.cycles;
    for (int i = 0; i < 200000; ++i) {
      if (cpu.pc == done && !cpu.delaySlot)
        return true;
      total = cpu.Advance(total + slice, total);
    }
    return false;
  }

  Outcome Read(Machine& console) const {
    const SH2& cpu = console.master;
    Outcome o;
    for (int i = 0; i < 16; ++i)
      o.r[i] = cpu.r[i];
    o.pc = cpu.pc, o.pr = cpu.pr, o.sr = cpu.sr, o.gbr = cpu.gbr, o.vbr = cpu.vbr;
    o.mach = cpu.mach, o.macl = cpu.macl, o.cycles = cpu.cycles;
    const uint32_t results = program.Symbol("result_area") & 0xFFFFF;
    for (size_t i = 0; i < o.results.size(); ++i) {
      const uint8_t* p = console.ramHigh + results + 4 * i;
      o.results[i] = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    return o;
  }

  // The program run by the interpreter alone, one instruction per slice.
  Outcome Reference() {
    std::unique_ptr<Machine> console = Boot();
    console->master.runner = ServeBios;
    EXPECT_TRUE(RunToDone(*console, Done(), 1));
    return Read(*console);
  }

  uint32_t Done() const { return program.Symbol("done"); }

  // The entry attach made from a translation at an address.
  static Entry* Translated(uint32_t address) {
    for (Entry* e : Chain(address))
      if (e->native && !e->parent)
        return e;
    return nullptr;
  }

  Runtime::CpuState& Master() { return vantor::g_rt->cpu[0]; }

  testing_support::GuestProgram program = testing_support::LoadGuest("dispatch_calls");
};

} // namespace dispatch_test
