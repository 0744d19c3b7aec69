#pragma once
// Native rewrites of the routines of the guest program rewrite_routines,
// registered once per process before the first attach, and a machine with
// that program in high work RAM and the runtime attached over no translated
// code. The rewrites of sum3 come in variants, each wrong in its own way;
// all but the one a test makes live decline, so the live one does the work.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "../attach_rig.h"
#include "machine/machine.h"
#include "runtime/guest.h"
#include "runtime/lift.h"
#include "runtime/recomp.h"
#include "runtime/runtime_state.h"
#include "support/guest.h"

namespace rewrite_test {

using vantor::Entry;
using vantor::Guest;
using vantor::Lift;
using vantor::Runtime;
using vantor::machine::Machine;
using vantor::machine::SH2;

constexpr uint32_t kStack = 0x060FFF00;
// A return address outside every code region: the dispatcher stops there.
constexpr uint32_t kOutside = 0x05000000;
constexpr uint32_t kVram = 0x25E00000;

inline const testing_support::GuestProgram& Program() {
  static const testing_support::GuestProgram program = testing_support::LoadGuest("rewrite_routines");
  return program;
}
inline uint32_t Sym(const char* label) { return Program().Symbol(label); }

// How one variant of the sum3 rewrite does the routine's work.
struct Variant {
  const char* name;
  uint32_t ignore = 0;
  bool declines = false;
  uint32_t r0Extra = 0;   // added to the sum in r0 and in memory
  bool noVram = false;    // leaves out the hardware write
  bool keepR1 = false;    // leaves r1 as it was
  bool flipT = false;     // turns the T flag over
  bool scribble = false;  // writes g_scribbleCount bytes 0x5A from g_scribbleAt
};

inline constexpr std::array kVariants = {
    Variant{"sum3"},
    Variant{"sum3_wrong", 0, false, 1, true},
    Variant{"sum3_r1", 1u << 1, false, 0, false, true},
    Variant{"sum3_r1_seen", 0, false, 0, false, true},
    Variant{"sum3_t", 1u << 16, false, 0, false, false, true},
    Variant{"sum3_t_seen", 0, false, 0, false, false, true},
    Variant{"sum3_scribble", 0, false, 0, false, false, false, true},
    Variant{"sum3_declines", 0, true},
    Variant{"sum3_poked"},
};

// The variant that does not decline; the rest pass the call on.
inline std::string g_live = "sum3";
inline uint32_t g_scribbleAt = 0;
inline uint32_t g_scribbleCount = 0;

template <size_t I>
bool RunSum3(Guest& g) {
  const Variant& v = kVariants[I];
  if (g_live != v.name || v.declines)
    return false;
  const uint32_t sum = g.R(4) + g.R(5) + g.R(6) + v.r0Extra;
  if (!v.noVram)
    g.Write32(kVram, sum);
  g.Write32(Sym("sum_out"), sum);
  g.R(0) = sum;
  if (!v.keepR1)
    g.R(1) = Sym("sum_out");
  if (v.flipT)
    g.cpu.sr ^= 1;
  if (v.scribble)
    for (uint32_t i = 0; i < g_scribbleCount; ++i)
      g.Write8(g_scribbleAt + i, 0x5A);
  g.Return(9);
  return true;
}

// scale: twice r4, plus one, with twice called as the game's routine.
inline bool RunScale(Guest& g) {
  g.R(1) = Sym("twice");
  if (!g.Call(Sym("twice")))
    return false;
  g.R(0) += 1;
  g.Return(8);
  return true;
}

// pick cannot set T through the guest view, so T is not compared.
inline bool RunPick(Guest& g) {
  g.R(0) = g.R(4) != 0 ? 1 : 0;
  g.Return(4);
  return true;
}

// spin never returns; its rewrite pretends it did.
inline bool RunSpin(Guest& g) {
  g.Return(2);
  return true;
}

inline Lift Over(const char* name, const char* start, const char* end, bool (*run)(Guest&), uint32_t ignore) {
  const uint32_t from = Sym(start);
  const uint32_t bytes = Sym(end) - from;
  const uint8_t* code = Program().At(from);
  return Lift{name, from, bytes, vantor::LiftHash(code, bytes), run, 1, ignore};
}

template <size_t... I>
void RegisterSum3(std::index_sequence<I...>) {
  const Lift lifts[] = {Over(kVariants[I].name, "sum3", "sum3_end", RunSum3<I>, kVariants[I].ignore)...};
  vantor::RegisterLifts(lifts, sizeof...(I));
}

// Every rewrite of the test program, once per process.
inline void RegisterOnce() {
  static const bool done = [] {
    RegisterSum3(std::make_index_sequence<kVariants.size()>());
    const Lift more[] = {
        Over("scale", "scale", "scale_end", RunScale, 0),
        Over("pick", "pick", "pick_end", RunPick, 1u << 16),
        Over("spin", "spin", "spin_end", RunSpin, 0),
    };
    vantor::RegisterLifts(more, 3);
    return true;
  }();
  (void)done;
}

class RewriteTest : public attach_test::AttachTest {
protected:
  RewriteTest() {
    RegisterOnce();
    g_live = "sum3";
    g_scribbleAt = g_scribbleCount = 0;
  }

  // A machine after its reset with the program loaded, and the runtime.
  Runtime& Boot(const vantor::Options& options = {}) {
    machine = std::make_unique<Machine>();
    machine->Reset(true);
    Program().PlaceIn(*machine);
    return Attach(options);
  }

  // The master at a routine, returning to kOutside, with arguments.
  SH2& At(const char* label, uint32_t r4 = 0, uint32_t r5 = 0, uint32_t r6 = 0) {
    SH2& cpu = machine->master;
    cpu.pc = Sym(label);
    cpu.pr = kOutside;
    cpu.r[15] = kStack;
    cpu.r[1] = 0;
    cpu.r[4] = r4, cpu.r[5] = r5, cpu.r[6] = r6, cpu.r[7] = 0;
    cpu.sr &= ~1u;
    return cpu;
  }

  // One dispatch at the master's pc; what it printed goes to printed.
  void Dispatch(uint64_t cycles = 100000) {
    SH2& cpu = machine->master;
    testing::internal::CaptureStderr();
    vantor::Dispatch(cpu, cpu.cycles + cycles, vantor::g_rt.get());
    printed = testing::internal::GetCapturedStderr();
  }

  uint32_t Word(uint32_t address) const {
    const uint8_t* p = address >> 24 == 0x25 ? machine->vdp2Ram.data() + (address & 0x7FFFF)
                       : (address & 0x0F000000) == 0x06000000 ? machine->ramHigh + (address & 0xFFFFF)
                                                              : machine->ramLow + (address & 0xFFFFF);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }

  // The check record of the rewrite of that name (null before its first use).
  static Runtime::LiftCheck* CheckOf(const char* name) {
    for (auto& [lift, check] : vantor::g_rt->liftChecks)
      if (std::string(lift->name) == name)
        return &check;
    return nullptr;
  }
  // The entry of the rewrite of that name.
  static Entry* RewriteEntry(const char* name) {
    for (const char* routine : {"sum3", "scale", "pick", "spin"})
      for (Entry* e : Chain(Sym(routine)))
        if (e->lift && std::string(e->lift->name) == name)
          return e;
    return nullptr;
  }

  std::string printed;
};

} // namespace rewrite_test
