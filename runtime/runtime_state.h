#pragma once
// The runtime's object model: the guest code regions, the entries chained per
// halfword, the per-processor call state and the one runtime record that owns
// them. Attach builds it; the dispatcher, the code checks, the block rules and
// the shut-down reports work on it. Nothing outside the runtime sees it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "generated/blocks.h"
#include "runtime/recomp.h"

namespace vantor {

namespace machine {
class Machine;
}

struct Lift;

// The three guest code regions, in the runtime's order.
constexpr uint32_t kRamHighBase = 0x06000000;
constexpr uint32_t kRamLowBase = 0x00200000;
constexpr uint32_t kRomBase = 0x00000000;
constexpr uint32_t kRamSize = 0x100000;
constexpr uint32_t kRomSize = 0x80000;
enum RegionIndex : uint32_t { kRegionHigh, kRegionLow, kRegionRom, kRegionCount };

// Frame stack and nesting limits per processor.
constexpr size_t kMaxFrames = 256;
constexpr uint32_t kMaxCallDepth = 128;

struct Entry;

// One guest code region over the machine's memory (big-endian guest bytes).
struct Region {
  uint32_t base = 0;
  uint32_t size = 0;
  uint8_t* host = nullptr;
  std::vector<Entry*> heads; // one chain per halfword, size / 2 slots
};

// One way into guest code at one address.
struct Entry {
  const uint8_t* code = nullptr;           // guest bytes from this entry's instruction on
  TranslatedFn handler = nullptr;
  TranslatedFn native = nullptr;
  const FunctionRecord* function = nullptr; // set on function and inner-block entries
  Entry* parent = nullptr;                  // on an inner-block entry: its function's entry
  uint16_t blockIndex = 0;                  // on an inner-block entry: its block in the function
  const Lift* lift = nullptr;
  Entry* next = nullptr;                    // next entry of the same halfword
  uint64_t runs = 0;
  uint64_t comparedEpoch = 0; // code epoch of the last comparison with memory
  bool lastValid = false;     // its verdict
  uint16_t bytes = 0;        // guest bytes from this instruction to the end of its block
  uint8_t offsetInBlock = 0; // 0 = the block's first instruction
  bool singleStep = false;
  bool syncPoint = false;
};

// Idle-loop detection: the processor's registers at the last activity change.
struct IdleSnapshot {
  uint64_t activity = ~uint64_t{0};
  uint32_t r[16] = {};
  uint32_t pc = 0, pr = 0, sr = 0, gbr = 0, vbr = 0, macl = 0, mach = 0;
  uint32_t repeats = 0;
};

// One dispatch remembered while VANTOR_WATCH_PC is set.
struct WatchRecord {
  uint8_t master = 0;
  uint32_t from = 0;
  uint32_t to = 0;
  uint32_t sr = 0, pr = 0, sp = 0;
};

struct Runtime {
  // Where a translated function that made a guest call continues.
  struct Frame {
    Entry* entry = nullptr;
    uint32_t blockIndex = 0;
    uint32_t returnPc = 0;
    // Block index and return address as one word, as they lie side by side
    // in memory.
    uint64_t Place() const { return uint64_t{returnPc} << 32 | blockIndex; }
  };
  // One caller/callee pair of the calls report: first arguments and return address.
  struct Call {
    uint64_t count = 0;
    uint32_t r4 = 0, r5 = 0, r6 = 0, r7 = 0;
    uint32_t pr = 0;
  };
  // What the comparison of one optional rewrite with the game's routine found.
  struct LiftCheck {
    uint64_t calls = 0;
    uint64_t compared = 0;
    uint64_t differed = 0;
    uint64_t ignoredOnly = 0;
    uint64_t notComparable = 0;
    uint64_t gameWrites = 0;
    uint32_t reportsLeft = 0;
    std::vector<bool> reached; // one bit per instruction word of the routine
  };
  // A processor's return frames, oldest first, at most kMaxFrames: a ring,
  // so that a push onto a full stack drops the oldest frame without moving
  // the others, with a count of frames per return-address key, so that the
  // dispatcher sees without a search that no frame returns to an address,
  // and the depth the stack was cut down to while a native call runs, so
  // that the call sees without reading it back that its frame is in place.
  // The ring is allocated at the first push.
  //
  // The frames of native calls still running stand above the ring, in the
  // order the calls were made. Most calls come straight back, and then
  // their frame is never seen: only when one stays behind, when one more
  // might push the oldest frame out, or when the dispatcher looks do they
  // go onto the ring (PlaceOpenCalls), oldest first, exactly as if each had
  // been pushed when its call began. Until then nothing can cut them.
  class FrameStack {
  public:
    // A native call in progress: its frame, and where it stands on the
    // ring once placed (the size right after its push, and the low water
    // mark to restore when the call ends).
    struct OpenCall {
      Frame frame;
      uint32_t pushed = 0;
      uint32_t outer = 0;
    };

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    size_t capacity() const { return ring_ ? kMaxFrames : 0; }
    const Frame& operator[](size_t i) const { return ring_[(first_ + i) % kMaxFrames]; }
    const Frame& front() const { return (*this)[0]; }
    const Frame& back() const { return (*this)[count_ - 1]; }
    // Whether a frame may return to pc; false means none does.
    bool MayReturnTo(uint32_t pc) const { return count_ != 0 && perKey_[Key(pc)] != 0; }

    void push_back(const Frame& frame) {
      if (!ring_)
        ring_ = std::make_unique<Frame[]>(kMaxFrames);
      if (count_ == kMaxFrames) {
        --perKey_[Key(ring_[first_].returnPc)];
        first_ = (first_ + 1) % kMaxFrames;
        --count_;
        lowWater_ = 0; // every frame moved down
      }
      ring_[(first_ + count_) % kMaxFrames] = frame;
      ++count_;
      ++perKey_[Key(frame.returnPc)];
      room_ = kMaxFrames - count_;
    }
    void pop_back() {
      --count_;
      --perKey_[Key(ring_[(first_ + count_) % kMaxFrames].returnPc)];
      lowWater_ = std::min(lowWater_, count_);
      room_ = kMaxFrames - count_;
    }
    // Keeps the oldest n frames (n at most size()).
    void resize(size_t n) {
      for (size_t i = n; i < count_; ++i)
        --perKey_[Key((*this)[i].returnPc)];
      count_ = static_cast<uint32_t>(std::min<size_t>(count_, n));
      lowWater_ = std::min(lowWater_, count_);
      room_ = kMaxFrames - count_;
    }
    // Empties the stack and frees its storage.
    void Release() {
      ring_.reset();
      first_ = count_ = lowWater_ = 0;
      room_ = kMaxFrames;
      perKey_.fill(0);
      open_ = placed_ = 0;
    }

    // A native call begins with its frame (at most kMaxCallDepth at once)
    // in the next slot. Returns true when the frame might drop the oldest
    // one from a full ring: then the caller places it at once, with every
    // open frame below it (placing early changes nothing but the cost).
    bool BeginCall(const Frame& frame) {
      const uint32_t slot = open_;
      // Stored as the call reads it back soon after, so that the reads take
      // the stored values instead of waiting for the stores.
      openEntries_[slot] = frame.entry;
      openPlaces_[slot] = frame.Place();
      open_ = slot + 1;
      return open_ > room_;
    }
    // Whether the call at slot has its frame on the ring.
    bool Placed(uint32_t slot) const { return slot < placed_; }
    Frame FrameAt(uint32_t slot) const {
      const uint64_t place = openPlaces_[slot];
      return {openEntries_[slot], static_cast<uint32_t>(place), static_cast<uint32_t>(place >> 32)};
    }
    OpenCall CallAt(uint32_t slot) const { return {FrameAt(slot), marks_[slot].pushed, marks_[slot].outer}; }
    // The open call at slot ends; every newer one has ended, so it is the
    // innermost.
    void EndCall(uint32_t slot) {
      open_ = slot;
      placed_ = std::min(placed_, slot);
    }
    // The same for a call whose frame never went onto the ring.
    void EndUnplacedCall(uint32_t slot) { open_ = slot; }
    // The slot of the innermost open call.
    uint32_t InnermostCall() const { return open_ - 1; }
    // Puts the frames of the open calls not yet on the ring onto it, oldest
    // first, each pushed and opened as at the start of its call.
    void PlaceOpenCalls() {
      for (; placed_ < open_; ++placed_) {
        push_back(FrameAt(placed_));
        marks_[placed_].pushed = count_;
        marks_[placed_].outer = Open();
      }
    }

    // A native call's view of the stack, bracketing its callee's run: Open
    // right after the call pushed its frame, then Untouched tells whether
    // every frame up to that one is still where it was, then Close.
    uint32_t Open() {
      const uint32_t outer = lowWater_;
      lowWater_ = count_;
      return outer;
    }
    bool Untouched(size_t pushed) const { return lowWater_ >= pushed; }
    void Close(uint32_t outer) { lowWater_ = std::min(lowWater_, outer); }

  private:
    static uint32_t Key(uint32_t pc) { return pc >> 1 & 255; }
    // What every call reads first, together.
    uint32_t first_ = 0, count_ = 0;
    uint32_t room_ = kMaxFrames; // kMaxFrames - count_
    uint32_t open_ = 0;   // calls in progress
    uint32_t placed_ = 0; // how many of them, oldest first, have their frames on the ring
    uint32_t lowWater_ = 0; // the fewest frames since the innermost Open
    std::unique_ptr<Frame[]> ring_;
    std::array<uint16_t, 256> perKey_ = {};
    // The open calls' frames (entry and place apart, so that a slot is an
    // index scaled by 8) and their places on the ring.
    struct Mark {
      uint32_t pushed = 0;
      uint32_t outer = 0;
    };
    std::array<Entry*, kMaxCallDepth> openEntries_;
    std::array<uint64_t, kMaxCallDepth> openPlaces_;
    std::array<Mark, kMaxCallDepth> marks_;
  };
  // The callee a guest call to pc selected, reused while the code epoch is
  // the one it was selected at and no entry was added since (AddBlock forgets
  // every hint): the chain walk would select it again, from cached verdicts
  // only. Kept only while those verdicts are cached (code tracking on, no
  // audit).
  // (Hint records are 32 bytes, so that a slot's address is its index
  // shifted.)
  struct alignas(32) CalleeHint {
    uint32_t pc = 0;
    uint32_t startIndex = 0;
    uint64_t epoch = 0; // below every code epoch: no hint
    Entry* entry = nullptr;
  };
  static constexpr uint32_t kCalleeHints = 64; // per processor, by pc
  // The hint of a guest address in a table of hints: bits 1 to 6 pick it,
  // and give its byte offset with one mask and one shift.
  template <class Hint>
  static Hint& HintOf(std::array<Hint, kCalleeHints>& hints, uint32_t pc) {
    static_assert(sizeof(Hint) == 32);
    return *reinterpret_cast<Hint*>(reinterpret_cast<char*>(hints.data()) + (pc & (kCalleeHints - 1) << 1) * 16);
  }
  // A frame FrameValid found good while verdicts are cached: it stays good
  // (its verdict cached, nothing compared or counted) until the code epoch
  // moves, so a call's straight return checks it again without working out
  // where its code lies.
  struct alignas(32) ReturnHint {
    Frame frame;
    uint64_t epoch = 0; // below every code epoch: no hint
  };
  static constexpr uint32_t kReturnHints = kCalleeHints; // per processor, by return address (HintOf)
  // Per-processor call and resume state; index 0 = master, 1 = slave.
  // What every call reads and writes comes first, on one cache line with
  // the start of the frame stack.
  struct alignas(64) CpuState {
    Entry* resumeEntry = nullptr;
    Entry* current = nullptr; // the entry whose code is running
    uint32_t depth = 0;       // nested native calls
    uint32_t resumeIndex = 0;
    uint32_t resumePc = 0;
    FrameStack frames;
    std::array<CalleeHint, kCalleeHints> hints;
    std::array<ReturnHint, kReturnHints> returnHints;
  };

  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  // runtime_state.cpp: closes the trace file and stops the memory functions
  // from using this runtime's code map.
  ~Runtime();

  uint32_t mode = kModeNative;
  std::string recordBlocksPath; // block database to extend; empty = not recording
  bool stats = false;
  std::vector<uint32_t> syncPoints;
  std::array<Region, kRegionCount> regions; // work RAM high, work RAM low, ROM
  std::deque<Entry> entries;     // a deque so that entry addresses never move
  std::deque<std::vector<uint8_t>> codeStore; // guest bytes copied at run time
  std::vector<uint8_t> codeMap;  // what machine::g_codeMap points at
  bool codeTracking = false;
  bool verifyCode = false;
  uint64_t unnoticedChanges = 0;
  uint64_t validations = 0;
  uint64_t blocksFound = 0;
  uint64_t blocksLoaded = 0;
  uint64_t functionsLoaded = 0;
  bool hleActive = false;
  // Blocks found by static discovery: "%08X " of the address, then the raw bytes.
  std::set<std::string> explored;
  std::array<IdleSnapshot, 2> idle;
  std::array<bool, 2> syncPassed = {};
  std::array<CpuState, 2> cpu;
  bool callsEnabled = false;
  machine::Machine* machine = nullptr;
  uint32_t nestedCalls = 0;
  bool checking = false;
  RuntimeSwitches switches; // the debugging switches, as attach was given them
  bool noRewrites = false;
  uint32_t liftCheckEvery = 0; // 0 = rewrites are never compared
  std::map<const Lift*, LiftCheck> liftChecks;
  uint64_t nativeCalls = 0;
  uint64_t nativeReturns = 0;
  uint64_t framesTaken = 0;
  uint64_t resumesTaken = 0;
  uint64_t callsWithoutReturnBlock = 0;
  uint64_t callsNotMade = 0;
  std::FILE* traceFile = nullptr;
  uint64_t traceFrom = ~uint64_t{0};
  uint64_t traceTo = 0;
  uint64_t dispatchCount = 0;
  uint64_t traceHash = 0;
  uint32_t traceStartPc = 0;
  uint32_t callsLow = 0;
  uint32_t callsHigh = 0; // 0 = no calls report
  std::map<std::pair<uint32_t, uint32_t>, Call> callRecords; // (target, caller)
  uint32_t watchPc = 0xFFFFFFFF;
  uint32_t logPc = 0;
  std::array<WatchRecord, 64> watchRing = {};
  uint32_t watchPos = 0;
};

// The runtime of the process, made by Attach.
extern std::unique_ptr<Runtime> g_rt;
// Nominal cycles of every opcode, indexed by the big-endian opcode.
extern uint8_t g_nominal[65536];

// Routes a guest address to its region (kRegionCount = none) and the offset
// in it. Cache-through mirrors land on the same region. Addresses with bit 0
// set have no region unless evenOnly is false.
inline RegionIndex Route(uint32_t address, uint32_t& offset, bool evenOnly = true) {
  if ((evenOnly && (address & 1)) || (address & 0xC0000000))
    return kRegionCount;
  const uint32_t a = address & 0x07FFFFFF;
  if (a > 0x05FFFFFF) {
    offset = address & (kRamSize - 1);
    return kRegionHigh;
  }
  if (a >> 20 == 2) {
    offset = address & (kRamSize - 1);
    return kRegionLow;
  }
  if (address & 0x07F80000)
    return kRegionCount;
  offset = a;
  return kRegionRom;
}

// recomp.cpp: regions and entries
// Adds a block of count instructions at offset: one entry per instruction
// that is no delay slot (slotMask), each chained behind the halfword's
// rewrite entries. Returns the entry of the first instruction.
Entry* AddBlock(Runtime& rt, Region& region, uint32_t offset, const uint8_t* code, uint32_t count,
                uint64_t slotMask, TranslatedFn handler, TranslatedFn native, bool singleStep);
// Marks the pieces of the code map's lines that [offset, offset + length) of a region
// touches.
void MarkCode(Runtime& rt, const Region& region, int64_t offset, uint32_t length);

// code_validation.cpp: whether translations still match memory
// Compares the entry's guest bytes (and for a function entry those of all its
// blocks) with memory, the entry placed at offset, and caches the verdict
// under the code epoch; with the audit on, reports a cached verdict that the
// fresh comparison contradicts.
bool RecompareCode(Runtime& rt, Entry& entry, const Region& region, uint32_t offset);
// For an inner-block entry at offset: whether its whole function matches,
// placed so that the entry's block lies at offset.
bool InnerBlockMatches(Runtime& rt, const Entry& inner, const Region& region, uint32_t offset);

// The cached path of the comparison: while no marked code line was written
// since the entry's last comparison, its verdict stands.
inline bool CodeMatches(Runtime& rt, Entry& entry, const Region& region, uint32_t offset) {
  if (entry.comparedEpoch == machine::g_codeEpoch && rt.codeTracking && !rt.verifyCode)
    return entry.lastValid;
  return RecompareCode(rt, entry, region, offset);
}

// Whether the translation a frame or resume point names can be taken up: its
// code, placed so that the frame's block starts at its return address,
// matches memory in work RAM (never in the ROM).
inline bool FrameValid(Runtime& rt, const Runtime::Frame& frame) {
  Entry& entry = *frame.entry;
  uint32_t start = frame.returnPc;
  if (entry.function && frame.blockIndex < entry.function->blockCount)
    start -= static_cast<uint32_t>(entry.function->blocks[frame.blockIndex].offset);
  if (start >= 0x40000000)
    return false;
  RegionIndex r;
  if ((start & 0x07FFFFFF) > 0x05FFFFFF)
    r = kRegionHigh;
  else if ((start >> 20 & 0x7F) == 2)
    r = kRegionLow;
  else
    return false;
  return CodeMatches(rt, entry, rt.regions[r], start & (kRamSize - 1));
}

// dispatcher.cpp: the runner both processors call at instruction boundaries
bool Dispatch(machine::SH2& cpu, uint64_t cycleLimit, void* context);

// guest_calls.cpp: running one entry
// Runs the entry from its block startIndex (pc stands at that block's start,
// no interrupt pending): its native code in the native mode, else its blocks
// through the interpreter. Records a resume point when it stops at a block
// start.
void Run(Runtime& rt, machine::SH2& cpu, Entry& entry, uint32_t startIndex, uint64_t cycleLimit);

} // namespace vantor
