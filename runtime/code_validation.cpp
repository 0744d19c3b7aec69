// Whether a translation still matches memory. The game loads code overlays,
// so one address may hold different routines over time; a translation runs
// only while the guest bytes it was made from are in memory. Comparisons are
// cached per entry under the code epoch, which every write into a piece of
// memory marked as holding code raises.

#include <cstdio>
#include <cstring>

#include "runtime/runtime_state.h"

namespace vantor {

namespace {

// Audit disagreements printed per run; the rest are only counted.
constexpr uint64_t kReportedChanges = 8;

bool SameAsMemory(const Region& region, int64_t offset, const uint8_t* code, uint32_t length) {
  if (offset < 0 || offset + length > region.size)
    return false;
  return std::memcmp(region.host + offset, code, length) == 0;
}

bool FullComparison(Runtime& rt, const Entry& entry, const Region& region, uint32_t offset) {
  ++rt.validations;
  if (!SameAsMemory(region, offset, entry.code, entry.bytes))
    return false;
  // A function is only good while every one of its blocks is.
  if (const FunctionRecord* function = entry.function) {
    for (uint32_t k = 1; k < function->blockCount; ++k) {
      const FunctionBlock& block = function->blocks[k];
      if (!SameAsMemory(region, int64_t{offset} + block.offset, block.code, block.byteLength))
        return false;
    }
  }
  return true;
}

} // namespace

bool RecompareCode(Runtime& rt, Entry& entry, const Region& region, uint32_t offset) {
  const uint64_t epoch = machine::g_codeEpoch;
  const bool cached = entry.comparedEpoch == epoch && rt.codeTracking;
  const bool valid = FullComparison(rt, entry, region, offset);
  // Only reached with a current verdict when the audit is on: a different
  // fresh answer means memory changed behind the code map.
  if (cached && rt.verifyCode && valid != entry.lastValid) {
    if (rt.unnoticedChanges < kReportedChanges)
      std::fprintf(stderr, "vantor: code at %08X changed without a write being noticed\n", region.base + offset);
    ++rt.unnoticedChanges;
  }
  entry.comparedEpoch = epoch;
  entry.lastValid = valid;
  return valid;
}

bool InnerBlockMatches(Runtime& rt, const Entry& inner, const Region& region, uint32_t offset) {
  const int64_t start = int64_t{offset} - inner.function->blocks[inner.blockIndex].offset;
  if (start < 0)
    return false;
  return CodeMatches(rt, *inner.parent, region, static_cast<uint32_t>(start));
}

} // namespace vantor
