// Comparing an optional native rewrite with the game's own routine: the
// rewrite runs first, then the machine goes back to the state at the call
// and the game's routine runs in the interpreter; the two outcomes are
// compared, the differences reported and the game's outcome kept.

#include "runtime/rewrite_check.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "machine/access.h"
#include "machine/machine.h"
#include "machine/sh2.h"
#include "machine/state.h"
#include "runtime/guest.h"
#include "runtime/lift.h"
#include "runtime/recomp.h"

namespace vantor {

namespace {

// A side that runs longer than this has lost its way back.
constexpr uint32_t kStepBudget = 20000000;
// Whatever both sides did, a checked call costs this much.
constexpr uint64_t kCheckedCallCycles = 100;
// A side has come back at this stack depth: within 4 KiB of the caller's.
constexpr uint32_t kStackSlack = 4096;
// Stack bytes below the caller's R15 that a rewrite need not write alike.
constexpr uint32_t kScratchStack = 0x4000;
// Differing RAM bytes listed in one report.
constexpr unsigned kListedBytes = 4;
// SR bits compared besides T: S, the interrupt mask, Q and M.
constexpr uint32_t kComparedSr = 0x3F2;
constexpr uint32_t kIgnoreT = 1u << 16;

struct Snapshot {
  std::array<uint32_t, 16> r{};
  uint32_t pc = 0, pr = 0, sr = 0, gbr = 0, vbr = 0, macl = 0, mach = 0;
  std::vector<uint8_t> ramHigh;
  std::vector<uint8_t> ramLow;
};

// Reused by every check: the snapshots are two work RAMs each.
struct Buffers {
  Snapshot before;
  Snapshot rewritten;
  std::vector<unsigned char> machineBefore;
  std::vector<machine::HardwareWrite> rewriteWrote;
  std::vector<machine::HardwareWrite> gameWrote;
  std::optional<std::string> pokes; // VANTOR_LIFT_POKE, read at the first check
};

Buffers& TheBuffers() {
  static Buffers buffers;
  return buffers;
}

void Take(Snapshot& s, const machine::SH2& cpu) {
  for (int i = 0; i < 16; ++i)
    s.r[i] = cpu.r[i];
  s.pc = cpu.pc, s.pr = cpu.pr, s.sr = cpu.sr, s.gbr = cpu.gbr;
  s.vbr = cpu.vbr, s.macl = cpu.macl, s.mach = cpu.mach;
  s.ramHigh.assign(g_ramHigh, g_ramHigh + kRamSize);
  s.ramLow.assign(g_ramLow, g_ramLow + kRamSize);
}

void Restore(const Snapshot& s, machine::SH2& cpu) {
  for (int i = 0; i < 16; ++i)
    cpu.r[i] = s.r[i];
  cpu.pc = s.pc, cpu.pr = s.pr, cpu.sr = s.sr, cpu.gbr = s.gbr;
  cpu.vbr = s.vbr, cpu.macl = s.macl, cpu.mach = s.mach;
  std::memcpy(g_ramHigh, s.ramHigh.data(), kRamSize);
  std::memcpy(g_ramLow, s.ramLow.data(), kRamSize);
}

// Back at the caller's return address, at the caller's stack depth, and not
// between a delayed branch and its slot.
bool CameBack(const machine::SH2& cpu, const Snapshot& at) {
  return cpu.pc == at.pr && cpu.r[15] - at.r[15] + kStackSlack <= 2 * kStackSlack && !cpu.delaySlot;
}

// VANTOR_LIFT_POKE: "name:address=value,...;name:..." writes bytes before
// the check, so that both sides start from the poked memory.
void Poke(machine::SH2& cpu, const std::string& pokes, const std::string& name) {
  const std::string prefix = name + ":";
  size_t start = 0;
  while (start <= pokes.size()) {
    size_t end = pokes.find(';', start);
    if (end == std::string::npos)
      end = pokes.size();
    const std::string group = pokes.substr(start, end - start);
    if (group.compare(0, prefix.size(), prefix) == 0) {
      size_t item = prefix.size();
      while (item <= group.size()) {
        size_t comma = group.find(',', item);
        if (comma == std::string::npos)
          comma = group.size();
        unsigned address = 0, value = 0;
        if (std::sscanf(group.substr(item, comma - item).c_str(), "%x=%x", &address, &value) == 2)
          Access::Write8(cpu, address, static_cast<uint8_t>(value));
        item = comma + 1;
      }
    }
    start = end + 1;
  }
}

void Append(std::string& report, const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  report += text;
}

void CompareWrites(const Runtime& rt, std::string& report, const std::vector<machine::HardwareWrite>& game,
                   const std::vector<machine::HardwareWrite>& rewrite) {
  auto same = [](const machine::HardwareWrite& a, const machine::HardwareWrite& b) {
    return a.address == b.address && a.value == b.value && a.size == b.size;
  };
  size_t k = 0;
  while (k < game.size() && k < rewrite.size() && same(game[k], rewrite[k]))
    ++k;
  if (k == game.size() && k == rewrite.size())
    return;
  Append(report, " hardware writes %zu/%zu, the first to differ: no. %zu", game.size(), rewrite.size(), k);
  if (k < game.size())
    Append(report, " [%08X] = %X", game[k].address, game[k].value);
  if (k < rewrite.size())
    Append(report, " / [%08X] = %X", rewrite[k].address, rewrite[k].value);
  if (!rt.switches.liftCheckWrites.set)
    return;
  const size_t longer = game.size() > rewrite.size() ? game.size() : rewrite.size();
  for (size_t j = 0; j < longer; ++j) {
    std::fprintf(stderr, "  %3zu", j);
    if (j < game.size())
      std::fprintf(stderr, "   [%08X] = %-8X", game[j].address, game[j].value);
    if (j < rewrite.size())
      std::fprintf(stderr, "   [%08X] = %-8X", rewrite[j].address, rewrite[j].value);
    std::fputc('\n', stderr);
  }
}

// Whether a high work RAM byte lies in the scratch stack below the caller's
// R15, in the same 1 MiB area.
bool InScratchStack(uint32_t address, uint32_t sp) {
  const uint32_t a = address & 0x7FFFFFF;
  const uint32_t s = sp & 0x7FFFFFF;
  return ((address ^ sp) & 0x7F00000) == 0 && a < s && s - a <= kScratchStack;
}

void CompareRam(std::string& report, const Snapshot& before, const Snapshot& rewritten) {
  unsigned counted = 0;
  auto compare = [&](const uint8_t* game, const std::vector<uint8_t>& rewrite, uint32_t base, bool high) {
    for (uint32_t offset = 0; offset < kRamSize; ++offset) {
      if (game[offset] == rewrite[offset])
        continue;
      const uint32_t address = base + offset;
      if (high && InScratchStack(address, before.r[15]))
        continue;
      if (counted++ < kListedBytes)
        Append(report, " [%08X] %02X/%02X", address, game[offset], rewrite[offset]);
    }
  };
  compare(g_ramHigh, rewritten.ramHigh, kRamHighBase, true);
  compare(g_ramLow, rewritten.ramLow, kRamLowBase, false);
  if (counted > kListedBytes)
    Append(report, " (and %u more bytes)", counted - kListedBytes);
}

} // namespace

bool CheckRewrite(Runtime& rt, machine::SH2& cpu, const Lift& lift, Runtime::LiftCheck& check) {
  Buffers& b = TheBuffers();
  if (!b.pokes) {
    b.pokes = rt.switches.liftPoke.text;
  }
  Poke(cpu, *b.pokes, lift.name);

  b.machineBefore.clear();
  Archive save{&b.machineBefore, 0, true, true};
  rt.machine->Serialize(save);
  Take(b.before, cpu);
  const uint64_t cyclesAtCall = cpu.cycles;

  // The rewrite's side; nested guest calls run the game's code interpreted.
  b.rewriteWrote.clear();
  b.gameWrote.clear();
  machine::g_hardwareWrites = &b.rewriteWrote;
  rt.checking = true;
  Guest guest{cpu};
  if (!lift.run(guest)) {
    machine::g_hardwareWrites = nullptr;
    rt.checking = false;
    return false;
  }
  bool rewriteBack = CameBack(cpu, b.before);
  for (uint32_t n = 0; !rewriteBack && n < kStepBudget; ++n) {
    cpu.interruptPending = 0;
    cpu.cycles += cpu.RecompInterpretNext();
    rewriteBack = CameBack(cpu, b.before);
  }
  machine::g_hardwareWrites = nullptr;
  rt.checking = false;
  Take(b.rewritten, cpu);

  // Back to the call, and the game's own routine from there.
  Archive load{&b.machineBefore, 0, false, true};
  rt.machine->Serialize(load);
  Restore(b.before, cpu);
  cpu.cycles = cyclesAtCall;

  machine::g_hardwareWrites = &b.gameWrote;
  check.reached.resize(lift.bytes / 2, false);
  bool gameBack = CameBack(cpu, b.before);
  for (uint32_t n = 0; !gameBack && n < kStepBudget; ++n) {
    cpu.interruptPending = 0;
    const uint32_t word = (cpu.pc - b.before.pc) / 2;
    if (word < check.reached.size())
      check.reached[word] = true;
    cpu.cycles += cpu.RecompInterpretNext();
    gameBack = CameBack(cpu, b.before);
  }
  machine::g_hardwareWrites = nullptr;
  cpu.RecalcInterrupts();
  cpu.cycles = cyclesAtCall + kCheckedCallCycles;
  ++machine::g_codeEpoch;

  if (!rewriteBack || !gameBack) {
    ++check.notComparable;
    if (check.reportsLeft > 0) {
      --check.reportsLeft;
      std::fprintf(stderr, "rewrite %s: a call cannot be compared (the game's code did not come back)\n", lift.name);
    }
    return true;
  }

  ++check.compared;
  std::string report;
  bool hidden = false;
  CompareWrites(rt, report, b.gameWrote, b.rewriteWrote);
  check.gameWrites += b.gameWrote.size();
  const Snapshot& rw = b.rewritten;
  for (unsigned i = 0; i < 16; ++i) {
    if (cpu.r[i] == rw.r[i])
      continue;
    if (lift.ignore >> i & 1)
      hidden = true;
    else
      Append(report, " r%u %08X/%08X", i, cpu.r[i], rw.r[i]);
  }
  if (cpu.pc != rw.pc || cpu.pr != rw.pr || cpu.gbr != rw.gbr)
    Append(report, " pc %08X/%08X pr %08X/%08X gbr %08X/%08X", cpu.pc, rw.pc, cpu.pr, rw.pr, cpu.gbr, rw.gbr);
  if ((cpu.sr ^ rw.sr) & 1) {
    if (lift.ignore & kIgnoreT)
      hidden = true;
    else
      report += cpu.sr & 1 ? " T 1/0" : " T 0/1";
  }
  if ((cpu.sr ^ rw.sr) & kComparedSr)
    report += " SR";
  CompareRam(report, b.before, rw);

  if (!report.empty()) {
    ++check.differed;
    if (check.reportsLeft > 0) {
      --check.reportsLeft;
      const Snapshot& at = b.before;
      std::fprintf(stderr,
                   "rewrite %s differs (the game's code/the rewrite):%s; called with r4-r7 %08X %08X %08X %08X from "
                   "%08X\n",
                   lift.name, report.c_str(), at.r[4], at.r[5], at.r[6], at.r[7], at.pr);
    }
  } else if (hidden) {
    ++check.ignoredOnly;
  }
  return true;
}

} // namespace vantor
