// The runner of both processors: for the current pc it serves a native BIOS
// service, takes a stopped translation up again, runs a native rewrite, a
// translated function or block whose guest bytes still match memory, or a
// newly discovered block, and hands the rest to the interpreter. Around that
// it spots idle loops, pauses once at sync points and carries the debugging
// aids that the VANTOR_ switches turn on.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/hle_bios.h"
#include "machine/sh2.h"
#include "runtime/block_rules.h"
#include "runtime/guest.h"
#include "runtime/lift.h"
#include "runtime/rewrite_check.h"
#include "runtime/runtime_state.h"

namespace vantor {

namespace {

// Cycles a processor gives up when it pauses at a sync point.
constexpr uint64_t kSyncPause = 256;
// Dispatches at one loop head with unchanged registers before the idle
// snapshot is taken anew.
constexpr uint32_t kIdleRepeats = 256;
// Checkpoint distance of the trace's running hash.
constexpr uint64_t kTraceCheckpoint = 1000000;
// Reports of a rewrite check before they go quiet.
constexpr uint32_t kCheckReports = 6;

// Multiplier of the trace's running hash.
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

bool NativeModes(const Runtime& rt) { return rt.mode == kModeNative || rt.mode == kModeFree; }

// Every way out that leaves the next instruction to the interpreter counts
// as activity, so that an idle verdict never outlives it.
bool Stop(machine::SH2& cpu, bool ran) {
  ++machine::g_activity;
  cpu.idle = 0;
  return ran;
}

void PrintRegisters(const machine::SH2& cpu) {
  std::fprintf(stderr, "PC=%08X PR=%08X SR=%03X GBR=%08X R:", cpu.pc, cpu.pr, cpu.sr, cpu.gbr);
  for (uint32_t value : cpu.r)
    std::fprintf(stderr, " %08X", value);
  std::fputc('\n', stderr);
}

[[noreturn]] void WatchReport(const Runtime& rt, const machine::SH2& cpu) {
  for (uint32_t i = 0; i < rt.watchRing.size(); ++i) {
    const WatchRecord& w = rt.watchRing[(rt.watchPos + i) % rt.watchRing.size()];
    std::fprintf(stderr, "%c %08X -> %08X sr=%03X pr=%08X sp=%08X\n", w.master ? 'M' : 'S', w.from, w.to, w.sr, w.pr,
                 w.sp);
  }
  std::fprintf(stderr, "watch: %c reached %08X\n", cpu.master ? 'M' : 'S', cpu.pc);
  PrintRegisters(cpu);
  if (const char* path = rt.switches.watchDump.Text()) {
    if (std::FILE* dump = std::fopen(path, "wb")) {
      std::fwrite(rt.regions[kRegionHigh].host, 1, kRamSize, dump);
      std::fclose(dump);
    }
  }
  std::exit(3);
}

// Whether the registers stand exactly as in the snapshot.
bool SameState(const IdleSnapshot& s, const machine::SH2& cpu) {
  return std::memcmp(s.r, cpu.r, sizeof s.r) == 0 && s.pc == cpu.pc && s.pr == cpu.pr && s.sr == cpu.sr &&
         s.gbr == cpu.gbr && s.vbr == cpu.vbr && s.macl == cpu.macl && s.mach == cpu.mach;
}

void TakeSnapshot(IdleSnapshot& s, const machine::SH2& cpu) {
  std::memcpy(s.r, cpu.r, sizeof s.r);
  s.pc = cpu.pc;
  s.pr = cpu.pr;
  s.sr = cpu.sr;
  s.gbr = cpu.gbr;
  s.vbr = cpu.vbr;
  s.macl = cpu.macl;
  s.mach = cpu.mach;
}

// A processor that comes back to the same registers without anything
// observable having happened since is spinning; the scheduler lets it idle.
void DetectIdle(IdleSnapshot& snapshot, machine::SH2& cpu) {
  if (snapshot.activity == machine::g_activity) {
    if (SameState(snapshot, cpu)) {
      cpu.idle = 1;
    } else if (++snapshot.repeats > kIdleRepeats) {
      snapshot.repeats = 0;
      TakeSnapshot(snapshot, cpu);
    }
    return;
  }
  snapshot.activity = machine::g_activity;
  snapshot.repeats = 0;
  TakeSnapshot(snapshot, cpu);
  cpu.idle = 0;
}

// Whether an optional rewrite is switched off by VANTOR_NO_REWRITES or by
// name in VANTOR_LIFT_SKIP (a comma-separated list).
bool RewriteSkipped(const Runtime& rt, const Lift& lift) {
  if (rt.noRewrites)
    return true;
  const std::string& skip = rt.switches.liftSkip.text;
  if (skip.empty())
    return false;
  return ("," + skip + ",").find("," + std::string(lift.name) + ",") != std::string::npos;
}

// Runs the rewrite at a chain entry if the routine's bytes are in memory and
// it is not switched off; true when it did the routine's work.
bool RunRewrite(Runtime& rt, machine::SH2& cpu, Entry& entry, const Region& region, uint32_t offset) {
  const Lift& lift = *entry.lift;
  if (uint64_t{offset} + entry.bytes > region.size)
    return false;
  const uint8_t* memory = region.host + offset;
  if (!entry.code) {
    // The routine's bytes are kept once they carry the registered hash; from
    // then on they are compared in full at every use.
    if (LiftHash(memory, entry.bytes) != lift.hash)
      return false;
    entry.code = rt.codeStore.emplace_back(memory, memory + entry.bytes).data();
  }
  if (std::memcmp(entry.code, memory, entry.bytes) != 0)
    return false;
  bool checked = false;
  if (lift.rewrite) {
    if (RewriteSkipped(rt, lift))
      return false;
    auto [it, fresh] = rt.liftChecks.try_emplace(&lift);
    if (fresh)
      it->second.reportsLeft = kCheckReports;
    Runtime::LiftCheck& check = it->second;
    if (rt.liftCheckEvery) {
      const uint64_t n = check.calls++;
      if (n % rt.liftCheckEvery == 0) {
        if (!CheckRewrite(rt, cpu, lift, check))
          return false;
        checked = true;
      }
    }
  }
  if (!checked) {
    Guest guest{cpu};
    if (!lift.run(guest))
      return false;
  }
  cpu.idle = 0;
  ++machine::g_activity;
  ++entry.runs;
  return true;
}

// What the chain walk of one address settled on.
struct Choice {
  Entry* entry = nullptr;  // to run
  uint32_t startIndex = 0; // its block to start at
  bool rewriteRan = false; // a rewrite did the work instead
};

Choice Lookup(Runtime& rt, machine::SH2& cpu, Region& region, uint32_t offset) {
  const bool native = NativeModes(rt);
  for (Entry* e = region.heads[offset / 2]; e; e = e->next) {
    if (e->lift) {
      if (native && RunRewrite(rt, cpu, *e, region, offset))
        return {nullptr, 0, true};
      continue;
    }
    // The native modes enter blocks only at their starts; the reference
    // modes enter anywhere but never run functions.
    if (native ? e->offsetInBlock != 0 : e->function != nullptr)
      continue;
    if (!e->parent) {
      if (CodeMatches(rt, *e, region, offset))
        return {e, 0, false};
      continue;
    }
    // An inner block runs its whole function, and only while all of it matches.
    if (int64_t{offset} < e->function->blocks[e->blockIndex].offset)
      continue;
    if (InnerBlockMatches(rt, *e, region, offset))
      return {e->parent, e->blockIndex, false};
  }
  return {};
}

// Makes a block of the code at offset; one that cannot start a block (SLEEP,
// TRAPA, an undefined opcode, a branch without a usable slot) becomes a
// single-step entry for the interpreter. Null at the region's very end.
Entry* Discover(Runtime& rt, Region& region, uint32_t offset) {
  const uint32_t left = region.size - offset;
  uint64_t mask = 0;
  uint32_t count = ScanBlock(region.host + offset, left, mask, region.base + offset, &rt.syncPoints);
  const bool singleStep = count == 0;
  if (singleStep) {
    if (left < 2)
      return nullptr;
    count = 1;
    mask = 0;
  }
  const uint8_t* code = region.host + offset;
  const std::vector<uint8_t>& copy = rt.codeStore.emplace_back(code, code + 2 * count);
  ++rt.blocksFound;
  return AddBlock(rt, region, offset, copy.data(), count, mask, nullptr, nullptr, singleStep);
}

// Takes up a resume point or a return frame at pc (native modes only).
Choice PickUp(Runtime& rt, Runtime::CpuState& state, uint32_t pc) {
  if (Entry* resume = state.resumeEntry) {
    state.resumeEntry = nullptr;
    if (state.resumePc == pc && FrameValid(rt, {resume, state.resumeIndex, pc})) {
      ++rt.resumesTaken;
      return {resume, state.resumeIndex, false};
    }
  }
  // Frames of native calls still running count too (none while the
  // dispatcher runs at the top level).
  state.frames.PlaceOpenCalls();
  if (!state.frames.MayReturnTo(pc))
    return {};
  for (size_t i = state.frames.size(); i-- > 0;) {
    if (state.frames[i].returnPc != pc)
      continue;
    const Runtime::Frame frame = state.frames[i];
    // The frame goes whether or not it is still good, and every newer one
    // with it: their callers can no longer be returned to.
    state.frames.resize(i);
    if (FrameValid(rt, frame)) {
      ++rt.framesTaken;
      return {frame.entry, frame.blockIndex, false};
    }
    break;
  }
  return {};
}

// Modes 0 and 1: an entry's range through the interpreter, one instruction
// at a time, or its handler.
void RunReference(Runtime& rt, machine::SH2& cpu, const Entry& entry, uint64_t cycleLimit) {
  if (entry.handler && rt.mode == kModeRecomp) {
    entry.handler(cpu, cycleLimit, entry.offsetInBlock);
    return;
  }
  uint32_t p = cpu.pc;
  const uint32_t end = p + entry.bytes;
  for (;;) {
    cpu.cycles += cpu.RecompInterpretNext();
    if (cpu.cycles >= cycleLimit)
      return;
    p += 2;
    if (!cpu.delaySlot && (cpu.pc != p || p >= end || cpu.interruptPending))
      return;
  }
}

void NoteCall(Runtime& rt, const machine::SH2& cpu, uint32_t dispatched) {
  const uint32_t to = cpu.pc & 0x07FFFFFF;
  const uint32_t from = dispatched & 0x07FFFFFF;
  const bool toInside = to >= rt.callsLow && to < rt.callsHigh;
  const bool fromInside = from >= rt.callsLow && from < rt.callsHigh;
  if (!toInside || fromInside)
    return;
  auto [it, fresh] = rt.callRecords.try_emplace({to, from});
  Runtime::Call& call = it->second;
  if (fresh) {
    call.r4 = cpu.r[4];
    call.r5 = cpu.r[5];
    call.r6 = cpu.r[6];
    call.r7 = cpu.r[7];
    call.pr = cpu.pr;
  }
  ++call.count;
}

void Trace(Runtime& rt, const machine::SH2& cpu, uint32_t dispatched) {
  const uint64_t n = rt.dispatchCount++;
  if (rt.traceStartPc && rt.traceStartPc == (dispatched & 0x07FFFFFF)) {
    rt.traceStartPc = 0;
    rt.traceFrom = n;
    rt.traceTo += n;
  }
  auto mix = [&rt](uint64_t v) { rt.traceHash = (rt.traceHash ^ v) * kFnvPrime; };
  mix(cpu.pc);
  mix(cpu.cycles);
  mix(cpu.sr);
  for (uint32_t value : cpu.r)
    mix(value);
  if (n >= rt.traceFrom && n < rt.traceTo) {
    std::fprintf(rt.traceFile, "%llu %c blk=%08X pc=%08X cyc=%llu sr=%03X pr=%08X intr=%d%d ds=%d",
                 static_cast<unsigned long long>(n), cpu.master ? 'M' : 'S', dispatched, cpu.pc,
                 static_cast<unsigned long long>(cpu.cycles), cpu.sr, cpu.pr, cpu.interruptPending,
                 cpu.interruptAcceptable, cpu.delaySlot);
    for (uint32_t value : cpu.r)
      std::fprintf(rt.traceFile, " %08X", value);
    std::fputc('\n', rt.traceFile);
  }
  if (n % kTraceCheckpoint == 0)
    std::fprintf(rt.traceFile, "# %llu %016llx\n", static_cast<unsigned long long>(n),
                 static_cast<unsigned long long>(rt.traceHash));
}

// The debugging aids that look at each dispatch after it ran.
void AfterRun(Runtime& rt, const machine::SH2& cpu, uint32_t dispatched) {
  if (rt.callsHigh)
    NoteCall(rt, cpu, dispatched);
  if (rt.watchPc != 0xFFFFFFFF) {
    rt.watchRing[rt.watchPos % rt.watchRing.size()] = {static_cast<uint8_t>(cpu.master), dispatched, cpu.pc,
                                                       cpu.sr, cpu.pr, cpu.r[15]};
    ++rt.watchPos;
  }
  if (rt.traceFile)
    Trace(rt, cpu, dispatched);
}

} // namespace

bool Dispatch(machine::SH2& cpu, uint64_t cycleLimit, void* context) {
  Runtime& rt = *static_cast<Runtime*>(context);
  const unsigned c = cpu.master ^ 1;
  const bool native = NativeModes(rt);
  bool ran = false;
  if (cpu.interruptPending)
    return Stop(cpu, ran);

  for (;;) {
    const uint32_t pc = cpu.pc;
    uint32_t offset = 0;
    const RegionIndex r = Route(pc, offset);
    // The return address of a routine a rewrite called lies in a mirror of
    // high work RAM: reaching it ends the call, whatever memory holds there.
    if (r == kRegionCount || (pc == kGuestCallReturn && rt.nestedCalls))
      return Stop(cpu, ran);
    Region& region = rt.regions[r];

    bool served = false;
    if (r == kRegionRom && rt.hleActive && hle::Run(cpu, offset)) {
      ++machine::g_activity;
      cpu.idle = 0;
      served = true;
    }

    if (!served) {
      Choice choice;
      if (native)
        choice = PickUp(rt, rt.cpu[c], pc);
      if (!choice.entry)
        choice = Lookup(rt, cpu, region, offset);
      served = choice.rewriteRan;
      if (!served) {
        Entry* entry = choice.entry;
        if (!entry && !(entry = Discover(rt, region, offset)))
          return Stop(cpu, ran);

        const bool firstRun = entry->runs++ == 0;
        if (firstRun && !rt.recordBlocksPath.empty() && entry->offsetInBlock == 0 && choice.startIndex == 0) {
          Explore(rt, region, offset);
          if (const FunctionRecord* function = entry->function)
            for (uint32_t k = 1; k < function->blockCount; ++k)
              Explore(rt, region, static_cast<uint32_t>(offset + function->blocks[k].offset));
        }
        if (native)
          DetectIdle(rt.idle[c], cpu);
        if (rt.logPc && rt.logPc == (pc & 0x07FFFFFF))
          PrintRegisters(cpu);
        if (rt.watchPc != 0xFFFFFFFF && rt.watchPc == (pc & 0x07FFFFFF))
          WatchReport(rt, cpu);
        if (entry->singleStep)
          return Stop(cpu, ran);

        if (native) {
          if (entry->syncPoint) {
            // Each processor pauses once on arriving, then runs the block
            // when it comes back: both meet here in the same order.
            if (!rt.syncPassed[c]) {
              rt.syncPassed[c] = true;
              cpu.cycles += kSyncPause;
              cpu.stopRequest = 1;
              return true;
            }
            rt.syncPassed[c] = false;
          }
          Run(rt, cpu, *entry, choice.startIndex, cycleLimit);
        } else {
          RunReference(rt, cpu, *entry, cycleLimit);
        }
        AfterRun(rt, cpu, pc);
        if (cpu.delaySlot)
          return true;
      }
    }

    if (cpu.cycles >= cycleLimit)
      return true;
    ran = true;
    if (cpu.interruptPending)
      return Stop(cpu, ran);
  }
}

} // namespace vantor
