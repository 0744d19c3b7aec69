// Running one entry, natively or block by block through the interpreter;
// guest subroutine calls made as nested native calls with return frames; and
// forgetting all of that when memory changes behind the runtime's back.

#include <vector>

#include "machine/sh2.h"
#include "machine/sh2_decode.h"
#include "runtime/block_rules.h"
#include "runtime/recomp.h"
#include "runtime/runtime_state.h"

namespace vantor {

using machine::Op;

namespace {

// The blocks of an entry as the interpreted path walks them: a function's
// block list, or the entry's own bytes as one block.
struct BlockList {
  const FunctionBlock* blocks;
  uint32_t count;
  FunctionBlock single;
};

BlockList BlocksOf(const Entry& entry) {
  if (entry.function)
    return {entry.function->blocks, entry.function->blockCount, {}};
  return {nullptr, 1, {0, entry.bytes, entry.code}};
}

const FunctionBlock& BlockAt(const BlockList& list, uint32_t index) {
  return list.blocks ? list.blocks[index] : list.single;
}

// Index of the first block at offset from the entry, or -1.
int FindBlock(const BlockList& list, int32_t offset) {
  for (uint32_t k = 0; k < list.count; ++k)
    if (BlockAt(list, k).offset == offset)
      return static_cast<int>(k);
  return -1;
}

bool IsCall(Op kind) { return machine::kOps[kind].flow == machine::OpFlow::kCall; }

// Interprets the entry's blocks with the block structure and the nominal
// cycles of translated code, so that both leave the same state: loops only
// at block starts, the cycle limit tested at backward edges, calls through
// Call, and a resume point where it stops at a block start.
[[gnu::noinline]] void Interpret(machine::SH2& cpu, const Entry& entry, uint32_t startIndex, uint64_t limit) {
  const BlockList list = BlocksOf(entry);
  uint32_t current = startIndex < list.count ? startIndex : 0;
  const uint32_t base = cpu.pc - static_cast<uint32_t>(BlockAt(list, current).offset);

  for (;;) {
    const FunctionBlock& block = BlockAt(list, current);
    const uint32_t start = cpu.pc;
    const uint32_t count = block.byteLength / 2u;
    enum { kFallThrough, kBranch, kCall, kLeave } how = kFallThrough;
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t opcode = OpcodeAt(block.code, i);
      const Op kind = machine::g_opKinds[opcode];
      cpu.RecompInterpretNext();
      cpu.cycles += g_nominal[opcode];
      if (cpu.delaySlot) {
        // The block rules keep every slot inside its block; without it the
        // interpreter runs the slot once the dispatcher has returned.
        if (i + 1 >= count)
          return;
        cpu.RecompInterpretNext();
        cpu.cycles += g_nominal[OpcodeAt(block.code, i + 1)];
        if (cpu.delaySlot)
          return;
        if (kind == Op::BFS_disp || kind == Op::BTS_disp || kind == Op::BRA_disp)
          how = kBranch;
        else if (IsCall(kind) && i + 2 == count)
          how = kCall;
        else
          how = kLeave;
        break;
      }
      if (cpu.interruptPending)
        return;
      if (cpu.pc == start + 2 * (i + 1))
        continue;
      how = kind == Op::BF_disp || kind == Op::BT_disp ? kBranch : kLeave;
      break;
    }
    if (how == kLeave)
      return;

    if (how == kCall) {
      const int32_t back = block.offset + block.byteLength;
      const int k = entry.function ? FindBlock(list, back) : -1;
      if (k < 0) {
        Call(cpu, limit, -1, base + static_cast<uint32_t>(back));
        return;
      }
      if (!Call(cpu, limit, k, base + static_cast<uint32_t>(back)))
        return;
      current = static_cast<uint32_t>(k);
      continue;
    }

    // A branch (or the run off the block's end) that stays in the entry.
    const auto target = static_cast<int32_t>(cpu.pc - base);
    int k;
    if (entry.function)
      k = FindBlock(list, target);
    else
      k = target == 0 && !entry.syncPoint ? 0 : -1;
    if (k < 0)
      return;
    const bool backward = target <= block.offset;
    if (cpu.interruptPending || (backward && cpu.cycles >= limit)) {
      cpu.resumeBlock = static_cast<uint32_t>(k) + 1;
      return;
    }
    current = static_cast<uint32_t>(k);
  }
}

// The first entry whose code matches memory at offset of the region, with
// the block to start at; null when none does or a rewrite stands there.
Entry* SelectCallee(Runtime& rt, Region& region, uint32_t offset, uint32_t& startIndex, bool& rewrite) {
  for (Entry* e = region.heads[offset / 2]; e; e = e->next) {
    if (e->lift) {
      rewrite = true;
      return nullptr;
    }
    if (e->offsetInBlock)
      continue;
    if (e->parent) {
      if (int64_t{offset} < e->function->blocks[e->blockIndex].offset)
        continue;
      if (InnerBlockMatches(rt, *e, region, offset)) {
        startIndex = e->blockIndex;
        return e->parent;
      }
      continue;
    }
    if (CodeMatches(rt, *e, region, offset)) {
      startIndex = 0;
      return e;
    }
  }
  return nullptr;
}

bool SameFrame(const Runtime::Frame& a, const Runtime::Frame& b) {
  return a.entry == b.entry && a.Place() == b.Place();
}

// The callee a guest call to pc runs natively, with its block to start at,
// remembered in the hint; null when the call is not made natively.
[[gnu::noinline]] Entry* SelectNativeCallee(Runtime& rt, Runtime::CalleeHint& hint, uint32_t pc,
                                            uint32_t& startIndex) {
  if (!rt.callsEnabled)
    return nullptr;
  uint32_t offset = 0;
  const RegionIndex r = Route(pc, offset);
  // BIOS code is never called natively: its stubs are the dispatcher's.
  if (r != kRegionHigh && r != kRegionLow)
    return nullptr;
  bool rewrite = false;
  Entry* callee = SelectCallee(rt, rt.regions[r], offset, startIndex, rewrite);
  // A rewrite at the callee is the dispatcher's to run.
  if (rewrite)
    return nullptr;
  if (!callee || !callee->native || callee->singleStep || callee->syncPoint) {
    ++rt.callsNotMade;
    return nullptr;
  }
  if (rt.codeTracking && !rt.verifyCode)
    hint = {pc, startIndex, machine::g_codeEpoch, callee};
  return callee;
}

// Where a run that stopped at the start of its block resumeBlock - 1
// continues.
void RecordResumePoint(Runtime::CpuState& state, machine::SH2& cpu, Entry& entry) {
  state.resumeEntry = &entry;
  state.resumeIndex = cpu.resumeBlock - 1;
  state.resumePc = cpu.pc;
  cpu.resumeBlock = 0;
}

// The same for the run of the current entry (out of line, as it is rare).
[[gnu::noinline]] void RecordCurrentResumePoint(Runtime::CpuState& state, machine::SH2& cpu) {
  RecordResumePoint(state, cpu, *state.current);
}

// Run, for the processor's own call state.
inline void RunEntry(Runtime& rt, Runtime::CpuState& state, machine::SH2& cpu, Entry& entry, uint32_t startIndex,
                     uint64_t cycleLimit) {
  Entry* const outer = state.current;
  state.current = &entry;
  cpu.resumeBlock = 0;
  if (entry.native && rt.mode == kModeNative)
    entry.native(cpu, cycleLimit, startIndex);
  else
    Interpret(cpu, entry, startIndex, cycleLimit);
  state.current = outer;
  if (cpu.resumeBlock) [[unlikely]]
    RecordResumePoint(state, cpu, entry);
}

// Whether the return hint holds the frame at the current code epoch, so
// that FrameValid would accept it with nothing compared or counted.
inline bool ReturnHinted(Runtime::CpuState& state, const Runtime::Frame& frame) {
  const Runtime::ReturnHint& hint = Runtime::HintOf(state.returnHints, frame.returnPc);
  return hint.epoch == machine::g_codeEpoch && SameFrame(hint.frame, frame);
}

// FrameValid, answered from the return hint while it holds.
bool ReturnValid(Runtime& rt, Runtime::CpuState& state, const Runtime::Frame& frame) {
  if (ReturnHinted(state, frame))
    return true;
  if (!FrameValid(rt, frame))
    return false;
  if (rt.codeTracking && !rt.verifyCode)
    Runtime::HintOf(state.returnHints, frame.returnPc) = {frame, machine::g_codeEpoch};
  return true;
}

// A call that leaves no frame: without a block to return to, or made from
// outside translated code. Its caller goes back to the dispatcher.
[[gnu::noinline]] bool CallWithoutFrame(Runtime& rt, Runtime::CpuState& state, machine::SH2& cpu, Entry& callee,
                                        uint32_t startIndex, uint64_t cycleLimit) {
  ++state.depth;
  RunEntry(rt, state, cpu, callee, startIndex, cycleLimit);
  --state.depth;
  return false;
}

// The end of a call whose frame went onto the ring while it ran: the frame
// counts only where the call put it, and it goes (with every newer one)
// when the callee came straight back.
bool EndPlacedCall(Runtime& rt, Runtime::FrameStack& frames, uint32_t slot, bool straight) {
  const Runtime::FrameStack::OpenCall call = frames.CallAt(slot);
  frames.EndCall(slot);
  // The frame is still in place when nothing cut the ring below it (or,
  // after a cut, when the frame in its place is the same).
  const bool inPlace = frames.size() >= call.pushed &&
                       (frames.Untouched(call.pushed) || SameFrame(frames[call.pushed - 1], call.frame));
  frames.Close(call.outer);
  if (!straight || !inPlace || !FrameValid(rt, call.frame))
    return false; // the frame stays
  if (frames.size() == call.pushed)
    frames.pop_back();
  else
    frames.resize(call.pushed - 1);
  ++rt.nativeReturns;
  return true;
}

// Whether the callee came straight back to the frame's return address, with
// nothing that stops its caller. Each flag on its own: the callee has just
// stored them a byte at a time.
inline bool Straight(const Runtime::CpuState& state, const machine::SH2& cpu, uint64_t cycleLimit,
                     const Runtime::Frame& frame) {
  return !state.resumeEntry && !machine::Flag(cpu.delaySlot) && !machine::Flag(cpu.interruptPending) &&
         cpu.cycles < cycleLimit && cpu.pc == frame.returnPc;
}

// The end of the innermost open call when it is not a straight return
// through the return hint with its frame off the ring. A frame that never
// went onto the ring was never cut; when the call did not come straight
// back, or its caller's code no longer stands, the frame stays, with the
// open ones below it, so that the dispatcher takes the caller up at its
// return address.
[[gnu::noinline]] bool EndCallOutOfLine(Runtime& rt, Runtime::CpuState& state, const machine::SH2& cpu,
                                        uint64_t cycleLimit) {
  Runtime::FrameStack& frames = state.frames;
  const uint32_t slot = frames.InnermostCall();
  const bool straight = Straight(state, cpu, cycleLimit, frames.FrameAt(slot));
  if (frames.Placed(slot))
    return EndPlacedCall(rt, frames, slot, straight);
  if (!straight || !ReturnValid(rt, state, frames.FrameAt(slot))) {
    frames.PlaceOpenCalls();
    frames.Close(frames.CallAt(slot).outer);
    frames.EndCall(slot);
    return false;
  }
  frames.EndUnplacedCall(slot);
  ++rt.nativeReturns;
  return true;
}

// A call with its frame open: runs the callee and ends the call. Only the
// processor, the cycle limit and the call state are kept across the run:
// every nested call has ended and every nested run put current back, so
// this call is the innermost open one and current is still the callee.
[[gnu::always_inline]] inline bool RunOpenCall(Runtime& rt, Runtime::CpuState& state, machine::SH2& cpu, Entry& callee,
                        uint32_t startIndex, uint64_t cycleLimit) {
  ++state.depth;
  state.current = &callee;
  cpu.resumeBlock = 0;
  if (rt.mode == kModeNative) [[likely]] // the selected callee has native code
    callee.native(cpu, cycleLimit, startIndex);
  else
    Interpret(cpu, callee, startIndex, cycleLimit);

  if (cpu.resumeBlock) [[unlikely]]
    RecordCurrentResumePoint(state, cpu);
  Runtime::FrameStack& frames = state.frames;
  const uint32_t slot = frames.InnermostCall();
  const Runtime::Frame frame = frames.FrameAt(slot);
  state.current = frame.entry;
  --state.depth;

  Runtime& after = *g_rt; // the same runtime, read again
  // Never on the ring, so nothing cut it: a straight return leaves the
  // ring as it found it.
  if (!Straight(state, cpu, cycleLimit, frame) || frames.Placed(slot) || !ReturnHinted(state, frame)) [[unlikely]]
    return EndCallOutOfLine(after, state, cpu, cycleLimit);
  frames.EndUnplacedCall(slot);
  ++after.nativeReturns;
  return true;
}

// RunOpenCall for a frame that might drop the oldest one from a full ring:
// the open frames go onto it first.
[[gnu::noinline]] bool PlaceAndRunOpenCall(Runtime& rt, Runtime::CpuState& state, machine::SH2& cpu,
                                           Entry& callee, uint32_t startIndex, uint64_t cycleLimit) {
  state.frames.PlaceOpenCalls();
  return RunOpenCall(rt, state, cpu, callee, startIndex, cycleLimit);
}

// A call to the selected callee: counted, then made with a frame to return
// to when there is a block to return to in translated code.
[[gnu::always_inline]] inline bool CallSelected(Runtime& rt, Runtime::CpuState& state, machine::SH2& cpu, uint64_t cycleLimit,
                         int returnBlockIndex, uint32_t returnPc, Entry& callee, uint32_t startIndex) {
  ++callee.runs;
  ++rt.nativeCalls;
  Entry* const caller = state.current;
  if (returnBlockIndex < 0 || !caller) [[unlikely]] {
    if (returnBlockIndex < 0)
      ++rt.callsWithoutReturnBlock;
    return CallWithoutFrame(rt, state, cpu, callee, startIndex, cycleLimit);
  }
  if (state.frames.BeginCall({caller, static_cast<uint32_t>(returnBlockIndex), returnPc})) [[unlikely]]
    return PlaceAndRunOpenCall(rt, state, cpu, callee, startIndex, cycleLimit);
  return RunOpenCall(rt, state, cpu, callee, startIndex, cycleLimit);
}

// A call whose callee hint does not hold: the callee is selected (and
// hinted) first.
[[gnu::noinline]] bool CallSelecting(Runtime& rt, Runtime::CpuState& state, machine::SH2& cpu, uint64_t cycleLimit,
                                     int returnBlockIndex, uint32_t returnPc) {
  const uint32_t pc = cpu.pc;
  uint32_t startIndex = 0;
  Entry* const callee =
      SelectNativeCallee(rt, Runtime::HintOf(state.hints, pc), pc, startIndex);
  if (!callee)
    return false;
  return CallSelected(rt, state, cpu, cycleLimit, returnBlockIndex, returnPc, *callee, startIndex);
}

} // namespace

void Run(Runtime& rt, machine::SH2& cpu, Entry& entry, uint32_t startIndex, uint64_t cycleLimit) {
  RunEntry(rt, rt.cpu[cpu.master ^ 1], cpu, entry, startIndex, cycleLimit);
}

bool Call(machine::SH2& cpu, uint64_t cycleLimit, int returnBlockIndex, uint32_t returnPc) {
  Runtime* const rt = g_rt.get();
  // With native calls switched off no hint is ever kept, so the selection
  // tells.
  if (!rt || cpu.interruptPending || cpu.cycles >= cycleLimit)
    return false;
  // (Chosen rather than indexed, so that the compiler keeps the address.)
  Runtime::CpuState& state = cpu.master ? rt->cpu[0] : rt->cpu[1];
  if (state.depth >= kMaxCallDepth)
    return false;
  const uint32_t pc = cpu.pc;
  const Runtime::CalleeHint& hint = Runtime::HintOf(state.hints, pc);
  if (hint.pc != pc || hint.epoch != machine::g_codeEpoch) [[unlikely]]
    return CallSelecting(*rt, state, cpu, cycleLimit, returnBlockIndex, returnPc);
  return CallSelected(*rt, state, cpu, cycleLimit, returnBlockIndex, returnPc, *hint.entry, hint.startIndex);
}

void StateLoaded() {
  Runtime* rt = g_rt.get();
  if (!rt)
    return;
  for (int c = 0; c < 2; ++c) {
    Runtime::CpuState& state = rt->cpu[c];
    state.frames.Release();
    state.resumeEntry = nullptr;
    state.resumeIndex = 0;
    state.resumePc = 0;
    state.current = nullptr;
    state.depth = 0;
    rt->idle[c] = IdleSnapshot{};
    rt->syncPassed[c] = false;
  }
  CodeChanged();
}

void CodeChanged() { ++machine::g_codeEpoch; }

} // namespace vantor
