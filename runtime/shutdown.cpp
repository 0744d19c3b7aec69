// Ending the runtime: the reports the debugging switches and --stats asked
// for, the block database, the rewrite coverage file, and freeing it all.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/block_database.h"
#include "runtime/lift.h"
#include "runtime/recomp.h"
#include "runtime/runtime_state.h"

namespace vantor {

namespace {

using ull = unsigned long long;

// Interpreted entries named in the statistics.
constexpr size_t kInterpretedListed = 8;

// Visits the entries region by region, in ascending address order within a region. A region has
// one chain head for each 2-byte step, so head 3 of a region based at 0x1000 stands for address
// 0x1006. Entries chained under one head are all visited with the same address, so a visitor can
// see an address more than once.
template <typename Visit>
void ForEachChained(const Runtime& rt, Visit visit) {
  for (const Region& region : rt.regions)
    for (uint32_t half = 0; half < region.heads.size(); ++half)
      for (const Entry* e = region.heads[half]; e; e = e->next)
        visit(region.base + 2 * half, *e);
}

void CallsReport(const Runtime& rt) {
  for (const auto& [key, call] : rt.callRecords)
    std::fprintf(stderr, "call %08X from block %08X (pr %08X): %llu times, first r4-r7 %08X %08X %08X %08X\n",
                 key.first, key.second, call.pr, static_cast<ull>(call.count), call.r4, call.r5, call.r6, call.r7);
}

// The rewrites that have check counters, in registration order (their
// entries were made in that order).
std::vector<std::pair<const Lift*, Runtime::LiftCheck*>> CheckedRewrites(Runtime& rt) {
  std::vector<std::pair<const Lift*, Runtime::LiftCheck*>> list;
  // Several entries can share one rewrite, so a rewrite already in the list is passed over and
  // keeps the place of its first entry. The list points into rt.liftChecks, so it holds only while
  // those records stay where they are.
  for (const Entry& e : rt.entries) {
    if (!e.lift)
      continue;
    auto it = rt.liftChecks.find(e.lift);
    if (it != rt.liftChecks.end() &&
        std::none_of(list.begin(), list.end(), [&](const auto& p) { return p.first == e.lift; }))
      list.emplace_back(e.lift, &it->second);
  }
  return list;
}

// Merges the words each rewrite check reached in this run with those of
// earlier runs in the coverage file and writes the file anew.
void UpdateCoverage(const std::string& path, const std::vector<std::pair<const Lift*, Runtime::LiftCheck*>>& checks) {
  std::map<std::string, std::string> bits;
  std::map<std::string, uint32_t> addresses;
  if (std::FILE* in = std::fopen(path.c_str(), "r")) {
    char name[128];
    unsigned address = 0;
    static char reached[8192];
    // The leading blank in the format skips the line break left by the record before, and the name
    // runs up to the tab, so it may contain spaces. The widths are one less than the buffers to
    // leave room for the terminator. Reading stops at the first record that does not yield all
    // three fields.
    while (std::fscanf(in, " %127[^\t]\t%x\t%8191s", name, &address, reached) == 3) {
      bits[name] = reached;
      addresses[name] = address;
    }
    std::fclose(in);
  }
  for (const auto& [lift, check] : checks) {
    // One flag for each 2-byte word of the game's routine, the same scale as the digits in the
    // file.
    check->reached.resize(lift->bytes / 2, false);
    // A rewrite the file does not know gets an empty string here, which counts as nothing reached
    // earlier. This is a reference into the map, so the result is built in a separate string and
    // stored only after the loop has read the old digits.
    const std::string& old = bits[lift->name];
    std::string merged(check->reached.size(), '0');
    for (size_t i = 0; i < merged.size(); ++i) {
      // The earlier digits also go into the live flags, not just the file, so the report printed
      // afterwards covers all runs. With "1100" in the file and words 1 and 3 reached now, both
      // become 1101.
      if (i < old.size() && old[i] == '1')
        check->reached[i] = true;
      merged[i] = check->reached[i] ? '1' : '0';
    }
    bits[lift->name] = merged;
    addresses[lift->name] = lift->address;
  }
  // Opening for writing empties the file, so its old content must already be in the maps. If it
  // cannot be opened, the flags merged above still serve the report.
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out)
    return;
  // This goes over the names, not the checks, so records of rewrites that were not checked in this
  // run are written back with the digits they had.
  for (const auto& [name, reached] : bits) {
    const auto address = addresses.find(name);
    std::fprintf(out, "%s\t%08X\t%s\n", name.c_str(), address == addresses.end() ? 0u : address->second,
                 reached.c_str());
  }
  std::fclose(out);
}

// The coverage merge has to come before the printing: it changes the flags from which the
// unreached ranges are worked out. Without a coverage file those ranges describe this run alone.
void RewriteReports(Runtime& rt) {
  const auto checks = CheckedRewrites(rt);
  const char* coverage = rt.switches.liftCoverage.Text();
  if (coverage && *coverage)
    UpdateCoverage(coverage, checks);
  for (const auto& [lift, check] : checks) {
    std::fprintf(stderr,
                 "rewrite %s: %llu calls, %llu compared with the game's code: %llu differ; %llu could not be compared; "
                 "in %llu only registers no caller reads differ; %llu writes to hardware compared\n",
                 lift->name, static_cast<ull>(check->calls), static_cast<ull>(check->compared),
                 static_cast<ull>(check->differed), static_cast<ull>(check->notComparable),
                 static_cast<ull>(check->ignoredOnly), static_cast<ull>(check->gameWrites));
    std::string runs;
    size_t missing = 0;
    const std::vector<bool>& reached = check->reached;
    // Gathers neighbouring unreached words into ranges whose two ends are the addresses of the
    // first and last such word. For a routine at 0x1000 with flags 1, 0, 0, 1, s stops at 1 and e
    // moves to 2, which prints 00001002-00001004 and adds 2 to the missing words.
    for (size_t s = 0; s < reached.size();) {
      if (reached[s]) {
        ++s;
        continue;
      }
      size_t e = s;
      while (e + 1 < reached.size() && !reached[e + 1])
        ++e;
      char text[32];
      std::snprintf(text, sizeof text, " %08X-%08X", static_cast<uint32_t>(lift->address + 2 * s),
                    static_cast<uint32_t>(lift->address + 2 * e));
      runs += text;
      missing += e - s + 1;
      s = e + 1;
    }
    if (missing)
      std::fprintf(stderr, "    not reached in the game's routine%s (%zu of %zu words):%s\n",
                   coverage ? " in any run so far" : "", missing, reached.size(), runs.c_str());
  }
}

// Lists entries below the limit, the limit itself excluded, that ran at least once and sit at the
// start of their block.
void RunList(const Runtime& rt, uint32_t limit) {
  ForEachChained(rt, [limit](uint32_t address, const Entry& e) {
    if (address < limit && e.runs && e.offsetInBlock == 0)
      std::fprintf(stderr, "ran %08X x %llu (%u bytes)%s\n", address, static_cast<ull>(e.runs), e.bytes,
                   e.function && !e.parent ? " function" : "");
  });
}

// A total of zero gives 0 instead of dividing by it; 1 of 4 gives 25.
double Share(uint64_t part, uint64_t total) { return total ? 100.0 * static_cast<double>(part) / total : 0.0; }

void Statistics(const Runtime& rt) {
  uint64_t recompiled = 0, interpreted = 0, singleStepped = 0, lifted = 0;
  std::vector<std::pair<uint64_t, uint32_t>> ranInterpreted;
  ForEachChained(rt, [&](uint32_t address, const Entry& e) {
    // A translation counts only if it is the kind the current mode runs: a handler in recomp mode,
    // native code in native mode. An entry that has just the other kind is tallied as interpreted.
    const bool translated = (e.handler && rt.mode == kModeRecomp) || (e.native && rt.mode == kModeNative);
    // The order of the tests decides where an entry with several traits is counted:
    // single-stepping comes before a rewrite, and a rewrite before a translation. Each entry's
    // runs thus land in exactly one sum.
    if (e.singleStep)
      singleStepped += e.runs;
    else if (e.lift)
      lifted += e.runs;
    else if (translated)
      recompiled += e.runs;
    else
      interpreted += e.runs;
    if (e.runs && !e.lift && (e.singleStep || !translated))
      ranInterpreted.emplace_back(e.runs, address);
  });
  // The run count is the first of the pair, so the busiest entries come first, and equal counts
  // are ordered by descending address.
  std::sort(ranInterpreted.begin(), ranInterpreted.end(), std::greater<>());
  for (size_t i = 0; i < ranInterpreted.size() && i < kInterpretedListed; ++i)
    std::fprintf(stderr, "vantor: interpreted: %08X x %llu\n", ranInterpreted[i].second,
                 static_cast<ull>(ranInterpreted[i].first));

  const char* audit = !rt.verifyCode            ? ""
                      : rt.unnoticedChanges != 0 ? " (AUDIT: changes went unnoticed)"
                                                 : " (audit: none went unnoticed)";
  // Lifted runs stay out of the total, while single-stepped ones are in it without a percentage of
  // their own. With 90 recompiled, 5 interpreted and 5 single-stepped runs the line shows 90% and
  // 5%.
  const uint64_t total = recompiled + interpreted + singleStepped;
  std::fprintf(stderr,
               "vantor: calls made as calls %llu (%llu came straight back to their caller, %llu callers taken up "
               "later; %llu from code with no block of its own function to come back to), %llu not: no translation "
               "to call; functions taken up where they stopped %llu\n"
               "vantor: code compared with memory %llu times; code memory written %llu times%s\n"
               "vantor: blocks in build %llu (and %llu functions of several blocks), found this run %llu\n"
               "vantor: block runs: recompiled %llu (%.2f%%), interpreted %llu (%.2f%%), single-stepped %llu, "
               "lifted routines run %llu times\n",
               static_cast<ull>(rt.nativeCalls), static_cast<ull>(rt.nativeReturns), static_cast<ull>(rt.framesTaken),
               static_cast<ull>(rt.callsWithoutReturnBlock), static_cast<ull>(rt.callsNotMade),
               static_cast<ull>(rt.resumesTaken), static_cast<ull>(rt.validations),
               static_cast<ull>(machine::g_codeEpoch - 1), audit, static_cast<ull>(rt.blocksLoaded),
               static_cast<ull>(rt.functionsLoaded), static_cast<ull>(rt.blocksFound), static_cast<ull>(recompiled),
               Share(recompiled, total), static_cast<ull>(interpreted), Share(interpreted, total),
               static_cast<ull>(singleStepped), static_cast<ull>(lifted));
}

} // namespace

// Without a runtime there is nothing to end and the answer is true, which also makes a second call
// harmless. Otherwise the result tells only whether the block database was saved; the reports do
// not affect it.
bool Finish() {
  if (!g_rt)
    return true;
  Runtime& rt = *g_rt;
  if (rt.callsHigh)
    CallsReport(rt);
  if (rt.liftCheckEvery)
    RewriteReports(rt);
  // The switch's text is read as a hexadecimal limit. Text that does not start with a hexadecimal
  // number gives 0, and then nothing is listed.
  if (const char* below = rt.switches.listBelow.Text())
    RunList(rt, static_cast<uint32_t>(std::strtoul(below, nullptr, 16)));
  // The result is kept in a local because the runtime is gone by the time it is returned.
  // Everything that reads rt has to run before the reset below, which leaves the reference
  // dangling.
  const bool saved = SaveBlockDatabase(rt);
  if (rt.stats)
    Statistics(rt);
  // The trace file closes with the runtime.
  g_rt.reset();
  return saved;
}

} // namespace vantor
