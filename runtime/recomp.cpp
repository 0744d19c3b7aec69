// Attaching the runtime to a machine: the regions, the entries of every
// translated block, function and rewrite, the code map, the debugging
// switches and the dispatcher as both processors' runner.

#include "runtime/recomp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "machine/hle_bios.h"
#include "machine/machine.h"
#include "machine/sh2_decode.h"
#include "runtime/block_rules.h"
#include "runtime/game.h"
#include "runtime/lift.h"
#include "runtime/runtime_state.h"

namespace vantor {

uint8_t* g_ramHigh = nullptr;
uint8_t* g_ramLow = nullptr;
uint8_t* g_rom = nullptr;
std::unique_ptr<Runtime> g_rt;
uint8_t g_nominal[65536];

namespace {

// The registered rewrites. A deque, so that the entries' pointers stay good
// even if a record is registered after attach (such a record is never used).
std::deque<Lift> g_lifts;

// The code window may cover at most this much host memory.
constexpr uint64_t kMaxCodeWindow = 0x4000000;

bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

uint32_t HexSwitch(const char* name, uint32_t unset) {
  const char* value = std::getenv(name);
  return value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 16)) : unset;
}

uint64_t DecimalSwitch(const char* name, uint64_t unset) {
  const char* value = std::getenv(name);
  return value ? std::strtoull(value, nullptr, 10) : unset;
}

void PushFront(Region& region, uint32_t half, Entry& entry) {
  entry.next = region.heads[half];
  region.heads[half] = &entry;
}

// Rewrites keep the head of their chain; everything else goes in front of
// what was there before.
void InsertBehindLifts(Region& region, uint32_t half, Entry& entry) {
  Entry** link = &region.heads[half];
  while (*link && (*link)->lift)
    link = &(*link)->next;
  entry.next = *link;
  *link = &entry;
}

void ReportMismatch(uint32_t address) {
  std::fprintf(stderr, "vantor: generated block %08X doesn't match this runtime's block rules\n", address);
}

void BuildCodeMap(Runtime& rt, const machine::Machine& console) {
  const auto high = reinterpret_cast<uintptr_t>(console.ramHigh);
  const auto low = reinterpret_cast<uintptr_t>(console.ramLow);
  const uintptr_t first = std::min(high, low);
  const uint64_t span = std::max(high, low) - first + kRamSize;
  if (span <= kMaxCodeWindow && !IsSet("VANTOR_NO_CODE_TRACKING")) {
    rt.codeMap.assign((span + machine::kCodeLine - 1) / machine::kCodeLine, 0);
    rt.codeTracking = true;
    rt.verifyCode = IsSet("VANTOR_VERIFY_CODE");
    machine::g_codeBase = reinterpret_cast<uint8_t*>(first);
    machine::g_codeSize = span;
    machine::g_codeMap = rt.codeMap.data();
  } else {
    // Nothing watched: every use of an entry compares its bytes.
    machine::g_codeBase = nullptr;
    machine::g_codeSize = 0;
    machine::g_codeMap = nullptr;
  }
}

void FillNominal() {
  for (uint32_t opcode = 0; opcode < 65536; ++opcode)
    g_nominal[opcode] = machine::kOps[machine::g_opKinds[opcode]].cycles;
}

void LoadBlocks(Runtime& rt) {
  for (size_t t = 0; t < g_blockTableCount; ++t) {
    const BlockTable& table = g_blockTables[t];
    for (size_t i = 0; i < table.blockCount; ++i) {
      const BlockRecord& record = table.blocks[i];
      const uint32_t count = record.instructionCount;
      uint32_t offset = 0;
      const RegionIndex r = Route(record.address, offset, false);
      uint64_t mask = 0;
      // A block running past the end of its region could never match memory
      // there, and its entries would lie outside the region's chains.
      if (r == kRegionCount || uint64_t{offset} + 2 * count > rt.regions[r].size ||
          ScanBlock(record.code, 2 * count, mask, record.address, &rt.syncPoints) != count) {
        ReportMismatch(record.address);
        continue;
      }
      AddBlock(rt, rt.regions[r], offset, record.code, count, mask, record.handler, record.native, false);
      ++rt.blocksLoaded;
    }
  }
}

// A sync point pauses the processor where it stands, which only the
// dispatcher can do; a function runs from block to block without it. So a
// function with a sync point at any of its block starts, its entry
// included, or inside any block is left out, and its blocks run as blocks.
bool HoldsSyncPoint(const Runtime& rt, const FunctionRecord& function) {
  for (uint32_t k = 0; k < function.blockCount; ++k) {
    const FunctionBlock& block = function.blocks[k];
    const uint32_t address = function.address + static_cast<uint32_t>(block.offset);
    uint64_t mask = 0;
    if (IsSyncPoint(rt.syncPoints, address) ||
        ScanBlock(block.code, block.byteLength, mask, address, &rt.syncPoints) != block.byteLength / 2u)
      return true;
  }
  return false;
}

void LoadFunctions(Runtime& rt) {
  for (size_t t = 0; t < g_blockTableCount; ++t) {
    const BlockTable& table = g_blockTables[t];
    for (size_t i = 0; i < table.functionCount; ++i) {
      const FunctionRecord& function = table.functions[i];
      uint32_t offset = 0;
      const RegionIndex r = Route(function.address, offset, false);
      if (r == kRegionCount || function.blockCount == 0)
        continue;
      Region& region = rt.regions[r];
      const FunctionBlock& entryBlock = function.blocks[0];
      uint64_t mask = 0;
      if (ScanBlock(entryBlock.code, entryBlock.byteLength, mask, function.address, &rt.syncPoints) !=
              entryBlock.byteLength / 2u ||
          (!rt.syncPoints.empty() && HoldsSyncPoint(rt, function)))
        continue;

      Entry& entry = rt.entries.emplace_back();
      entry.code = entryBlock.code;
      entry.bytes = entryBlock.byteLength;
      entry.native = function.native;
      entry.function = &function;
      for (uint32_t k = 0; k < function.blockCount; ++k)
        MarkCode(rt, region, int64_t{offset} + function.blocks[k].offset, function.blocks[k].byteLength);
      PushFront(region, offset / 2, entry);
      ++rt.functionsLoaded;

      // A recording run enters functions only at their entry, so that every
      // other block reached shows up in the database as a block of its own.
      if (!rt.recordBlocksPath.empty())
        continue;
      for (uint32_t k = 1; k < function.blockCount; ++k) {
        const FunctionBlock& block = function.blocks[k];
        const int64_t start = int64_t{offset} + block.offset;
        if (start < 0 || start + block.byteLength > region.size)
          continue;
        Entry& inner = rt.entries.emplace_back();
        inner.code = block.code;
        inner.bytes = block.byteLength;
        inner.native = function.native;
        inner.function = &function;
        inner.parent = &entry;
        inner.blockIndex = static_cast<uint16_t>(k);
        PushFront(region, static_cast<uint32_t>(start / 2), inner);
      }
    }
  }
}

void LoadLifts(Runtime& rt) {
  for (const Lift& lift : g_lifts) {
    uint32_t offset = 0;
    const RegionIndex r = Route(lift.address, offset);
    if (r == kRegionCount)
      continue;
    Entry& entry = rt.entries.emplace_back();
    entry.lift = &lift;
    entry.bytes = static_cast<uint16_t>(lift.bytes);
    PushFront(rt.regions[r], offset / 2, entry);
  }
}

void ReadSwitches(Runtime& rt) {
  rt.noRewrites = IsSet("VANTOR_NO_REWRITES");
  if (const char* every = std::getenv("VANTOR_LIFT_CHECK")) {
    const long long n = std::strtoll(every, nullptr, 10);
    rt.liftCheckEvery = n < 1 ? 1 : static_cast<uint32_t>(std::min<long long>(n, UINT32_MAX));
  }
  rt.logPc = HexSwitch("VANTOR_LOG_PC", 0);
  rt.watchPc = HexSwitch("VANTOR_WATCH_PC", 0xFFFFFFFF);
  if (const char* path = std::getenv("VANTOR_TRACE")) {
    rt.traceFile = std::fopen(path, "w");
    if (rt.traceFile) {
      rt.traceFrom = DecimalSwitch("VANTOR_TRACE_FROM", rt.traceFrom);
      if (IsSet("VANTOR_TRACE_START_PC")) {
        rt.traceStartPc = HexSwitch("VANTOR_TRACE_START_PC", 0);
        rt.traceFrom = ~uint64_t{0};
      }
      rt.traceTo = DecimalSwitch("VANTOR_TRACE_TO", rt.traceTo);
    }
  }
  if (const char* range = std::getenv("VANTOR_CALLS")) {
    unsigned low = 0, high = 0;
    if (std::sscanf(range, "%x-%x", &low, &high) == 2) {
      rt.callsLow = low;
      rt.callsHigh = high;
    }
  }
  // Every debugging aid that watches dispatches needs each guest call to go
  // through the dispatcher, and so does recording blocks.
  rt.callsEnabled = (rt.mode == kModeNative || rt.mode == kModeFree) && rt.recordBlocksPath.empty() &&
                    !rt.traceFile && rt.watchPc == 0xFFFFFFFF && rt.logPc == 0 && rt.callsHigh == 0 &&
                    !IsSet("VANTOR_NO_CALLS");
}

} // namespace

RegionIndex Route(uint32_t address, uint32_t& offset, bool evenOnly) {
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

void MarkCode(Runtime& rt, const Region& region, int64_t offset, uint32_t length) {
  if (!rt.codeTracking || length == 0 || offset < 0 || offset + length > region.size)
    return;
  const auto start = reinterpret_cast<uintptr_t>(region.host) + static_cast<uint64_t>(offset);
  const auto base = reinterpret_cast<uintptr_t>(machine::g_codeBase);
  if (start < base)
    return;
  const uint64_t first = (start - base) / machine::kCodeLine;
  const uint64_t last = (start + length - 1 - base) / machine::kCodeLine;
  for (uint64_t line = first; line <= last && line < rt.codeMap.size(); ++line)
    rt.codeMap[line] = 1;
}

Entry* AddBlock(Runtime& rt, Region& region, uint32_t offset, const uint8_t* code, uint32_t count,
                uint64_t slotMask, TranslatedFn handler, TranslatedFn native, bool singleStep) {
  Entry* first = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    // No way in at a delay slot: the branch before it always runs first.
    if (slotMask >> i & 1)
      continue;
    Entry& entry = rt.entries.emplace_back();
    entry.offsetInBlock = static_cast<uint8_t>(i);
    entry.code = code + 2 * i;
    entry.bytes = static_cast<uint16_t>(2 * (count - i));
    entry.handler = handler;
    entry.native = i == 0 ? native : nullptr;
    entry.singleStep = singleStep;
    entry.syncPoint = IsSyncPoint(rt.syncPoints, region.base + offset + 2 * i);
    if (i == 0) {
      first = &entry;
      MarkCode(rt, region, offset, 2 * count);
    }
    InsertBehindLifts(region, offset / 2 + i, entry);
  }
  return first;
}

void RegisterLifts(const Lift* lifts, size_t count) { g_lifts.insert(g_lifts.end(), lifts, lifts + count); }

uint64_t LiftHash(const uint8_t* bytes, size_t length) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < length; ++i)
    hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

void Attach(machine::Machine& console, const Options& options) {
  if (g_lifts.empty())
    RegisterGame();
  g_rt = std::make_unique<Runtime>();
  Runtime& rt = *g_rt;
  rt.machine = &console;
  rt.mode = options.mode;
  rt.recordBlocksPath = options.recordBlocksPath;
  rt.stats = options.stats;
  rt.syncPoints = options.syncPoints;

  rt.regions[kRegionHigh] = {kRamHighBase, kRamSize, console.ramHigh, std::vector<Entry*>(kRamSize / 2)};
  rt.regions[kRegionLow] = {kRamLowBase, kRamSize, console.ramLow, std::vector<Entry*>(kRamSize / 2)};
  rt.regions[kRegionRom] = {kRomBase, kRomSize, console.rom, std::vector<Entry*>(kRomSize / 2)};

  rt.hleActive = hle::Active();
  g_ramHigh = console.ramHigh;
  g_ramLow = console.ramLow;
  g_rom = console.rom;

  BuildCodeMap(rt, console);
  FillNominal();
  const bool noBlocks = IsSet("VANTOR_NO_BLOCKS");
  if (!noBlocks)
    LoadBlocks(rt);
  ReadSwitches(rt);
  if (!noBlocks && !IsSet("VANTOR_NO_FUNCTIONS"))
    LoadFunctions(rt);
  if (!IsSet("VANTOR_NO_LIFTS"))
    LoadLifts(rt);

  for (machine::SH2* cpu : {&console.master, &console.slave}) {
    cpu->runner = Dispatch;
    cpu->runnerContext = &rt;
  }
}

void ResetRunCounts() {
  if (!g_rt)
    return;
  for (Entry& entry : g_rt->entries)
    entry.runs = 0;
}

} // namespace vantor
