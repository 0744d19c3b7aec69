// Random blocks over every kind the block rules admit, translated at build
// time, each run translated on one machine and interpreted on another from
// the same random state: registers, SR (T, S, Q, M and the mask), MACH and
// MACL, PR, GBR, VBR, the memories, the cycle count and the exit fields must
// agree. A mismatch names the block, lists it and gives the first field
// that differs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "generated/blocks.h"
#include "machine/code_tracking.h"
#include "machine/machine.h"
#include "machine/sh2_decode.h"
#include "runtime/recomp.h"
#include "tests/tools/random_blocks/random_blocks.h"
#include "tests/tools/recomp_compare_support.h"

namespace {

namespace machine = vantor::machine;
namespace rb = random_blocks;
using machine::Machine;
using machine::Op;
using machine::SH2;

constexpr uint32_t kStatesPerBlock = 2;

uint16_t OpcodeAt(const uint8_t* code, uint32_t i) { return static_cast<uint16_t>(code[2 * i] << 8 | code[2 * i + 1]); }

std::vector<const vantor::BlockRecord*> Records() {
  std::vector<const vantor::BlockRecord*> records;
  for (size_t row = 0; row < vantor::g_blockTableCount; ++row)
    for (size_t i = 0; i < vantor::g_blockTables[row].blockCount; ++i)
      records.push_back(&vantor::g_blockTables[row].blocks[i]);
  return records;
}

// The contents every run starts from, filled once.
struct Images {
  std::vector<uint8_t> high, low, rom, vdp2;
  Images() : high(0x100000), low(0x100000), rom(0x80000), vdp2(0x80000) {
    std::mt19937 random(rb::kSeed);
    for (auto* image : {&high, &low, &rom, &vdp2})
      for (uint8_t& byte : *image)
        byte = static_cast<uint8_t>(random());
  }
};

const Images& Pristine() {
  static const Images images;
  return images;
}

// The random state of one run.
struct Start {
  uint32_t r[16];
  uint32_t sr, gbr, vbr, pr, mach, macl;
  uint8_t pendingLevel;
  uint64_t cycles, cycleLimit;
};

Start RandomStart(uint32_t seed) {
  std::mt19937 random(seed);
  Start s{};
  static constexpr uint32_t kEdges[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x0000FFFF, 0xFFFF8000};
  for (uint32_t& value : s.r)
    value = random() % 4 == 0 ? kEdges[random() % std::size(kEdges)] : static_cast<uint32_t>(random());
  // R0 near zero for the R0-indexed forms.
  s.r[0] = static_cast<uint32_t>(static_cast<int32_t>(random() % 256) - 128);
  for (size_t i = 0; i < std::size(rb::kAddressRegisters); ++i) {
    // Mostly aligned, now and then not: words and longs then take the
    // aligned unit on both paths.
    const uint32_t misaligned = random() % 8 == 0 ? random() % 4 : 0;
    s.r[rb::kAddressRegisters[i]] = rb::kAreas[i] + 4 * (random() % 64) + misaligned;
  }
  s.sr = random() & 0x3F3;
  // Nothing pending at the start, as the runtime enters translated code;
  // an SR write that lowers the mask may let the request in.
  const uint32_t mask = s.sr >> 4 & 15;
  s.pendingLevel = static_cast<uint8_t>(random() % (mask + 1));
  s.gbr = rb::kGbrArea + 4 * (random() % 64);
  s.vbr = random();
  s.pr = random();
  s.mach = random();
  s.macl = random();
  s.cycles = 1000 + random() % 1000;
  s.cycleLimit = s.cycles + random() % 400;
  return s;
}

// One machine per side, made once and set back before every run.
struct Side {
  std::unique_ptr<Machine> machine = std::make_unique<Machine>();
  std::vector<uint8_t> codeMap = std::vector<uint8_t>(0x100000 / machine::kCodeLine, 0);
  uint64_t epochRaised = 0;

  Side() {
    machine->Reset(true);
    codeMap[(rb::kMarkedLine & 0xFFFFF) / machine::kCodeLine] = 1;
  }

  SH2& cpu() { return machine->master; }

  void Prepare(const vantor::BlockRecord& record, const Start& s) {
    Machine& m = *machine;
    const Images& images = Pristine();
    std::memcpy(m.ramHigh, images.high.data(), images.high.size());
    std::memcpy(m.ramLow, images.low.data(), images.low.size());
    std::memcpy(m.rom, images.rom.data(), images.rom.size());
    std::memcpy(m.vdp2Ram.data(), images.vdp2.data(), images.vdp2.size());
    std::memcpy(m.ramHigh + (record.address & 0xFFFFF), record.code, 2u * record.instructionCount);
    SH2& c = m.master;
    c.Reset(true);
    std::memset(c.cacheArray, 0, sizeof c.cacheArray);
    std::memcpy(c.r, s.r, sizeof c.r);
    c.pc = record.address;
    c.sr = s.sr;
    c.gbr = s.gbr;
    c.vbr = s.vbr;
    c.pr = s.pr;
    c.mach = s.mach;
    c.macl = s.macl;
    c.pendingLevel = s.pendingLevel;
    c.delayTarget = 0x0BADBAD0;
    c.loadedRegister = 0xEE;
    c.cycles = s.cycles;
    c.timerSync = 0;
  }

  // Points translated code and the code-write test at this machine and runs.
  template <typename Run>
  void Counted(Run run) {
    vantor::g_ramHigh = machine->ramHigh;
    vantor::g_ramLow = machine->ramLow;
    vantor::g_rom = machine->rom;
    machine::g_codeBase = machine->ramHigh;
    machine::g_codeSize = 0x100000;
    machine::g_codeMap = codeMap.data();
    const uint64_t epoch = machine::g_codeEpoch;
    run();
    epochRaised = machine::g_codeEpoch - epoch;
  }
};

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

// The first field in which the two sides differ, or empty.
std::string FirstDifference(Side& translated, Side& interpreted) {
  const SH2& t = translated.cpu();
  const SH2& i = interpreted.cpu();
  auto field = [](const std::string& name, uint64_t a, uint64_t b) {
    return a == b ? std::string() : name + ": translated " + Hex(a) + ", interpreted " + Hex(b);
  };
  for (int reg = 0; reg < 16; ++reg)
    if (std::string d = field("R" + std::to_string(reg), t.r[reg], i.r[reg]); !d.empty())
      return d;
  const std::pair<const char*, std::pair<uint64_t, uint64_t>> fields[] = {
      {"PC", {t.pc, i.pc}},
      {"SR", {t.sr, i.sr}},
      {"MACH", {t.mach, i.mach}},
      {"MACL", {t.macl, i.macl}},
      {"PR", {t.pr, i.pr}},
      {"GBR", {t.gbr, i.gbr}},
      {"VBR", {t.vbr, i.vbr}},
      {"cycles", {t.cycles, i.cycles}},
      {"interruptPending", {t.interruptPending, i.interruptPending}},
      {"interruptAcceptable", {t.interruptAcceptable, i.interruptAcceptable}},
      {"delaySlot", {t.delaySlot, i.delaySlot}},
      {"delayTarget", {t.delayTarget, i.delayTarget}},
      {"resumeBlock", {t.resumeBlock, i.resumeBlock}},
      {"code epoch raised by", {translated.epochRaised, interpreted.epochRaised}},
  };
  for (const auto& [name, values] : fields)
    if (std::string d = field(name, values.first, values.second); !d.empty())
      return d;
  struct Memory {
    const char* name;
    uint32_t base;
    const uint8_t* a;
    const uint8_t* b;
    size_t size;
  } const memories[] = {
      {"high work RAM", 0x06000000, translated.machine->ramHigh, interpreted.machine->ramHigh, 0x100000},
      {"low work RAM", 0x00200000, translated.machine->ramLow, interpreted.machine->ramLow, 0x100000},
      {"VDP2 RAM", 0x25E00000, translated.machine->vdp2Ram.data(), interpreted.machine->vdp2Ram.data(), 0x80000},
      {"cache array", 0xC0000000, t.cacheArray, i.cacheArray, sizeof t.cacheArray},
  };
  for (const Memory& memory : memories) {
    if (std::memcmp(memory.a, memory.b, memory.size) == 0)
      continue;
    size_t at = 0;
    while (memory.a[at] == memory.b[at])
      ++at;
    return std::string(memory.name) + " at " + Hex(memory.base + at) + ": translated " + Hex(memory.a[at]) +
           ", interpreted " + Hex(memory.b[at]);
  }
  return {};
}

std::string Listing(const vantor::BlockRecord& record) {
  std::string text;
  for (uint32_t i = 0; i < record.instructionCount; ++i) {
    const uint16_t op = OpcodeAt(record.code, i);
    char line[80];
    std::snprintf(line, sizeof line, "  +%02X %04X  %s\n", 2 * i, op, machine::kOps[machine::g_opKinds[op]].mnemonic);
    text += line;
  }
  return text;
}

std::string StartText(const Start& s) {
  std::string text = "  start:";
  for (int reg = 0; reg < 16; ++reg)
    text += " R" + std::to_string(reg) + "=" + Hex(s.r[reg]);
  text += " SR=" + Hex(s.sr) + " GBR=" + Hex(s.gbr) + " VBR=" + Hex(s.vbr) + " PR=" + Hex(s.pr) + " MACH=" +
          Hex(s.mach) + " MACL=" + Hex(s.macl) + " level=" + Hex(s.pendingLevel) + " cycles=" + Hex(s.cycles) +
          " limit=" + Hex(s.cycleLimit) + "\n";
  return text;
}

TEST(RecompRandom, EveryBlockAgreesWithTheInterpreter) {
  const std::vector<const vantor::BlockRecord*> records = Records();
  ASSERT_EQ(records.size(), rb::kBlockCount);
  static Side translated, interpreted;
  int failures = 0;
  for (size_t b = 0; b < records.size() && failures < 5; ++b) {
    const vantor::BlockRecord& record = *records[b];
    for (uint32_t k = 0; k < kStatesPerBlock; ++k) {
      const Start start = RandomStart(static_cast<uint32_t>(b * kStatesPerBlock + k + 1));
      translated.Prepare(record, start);
      interpreted.Prepare(record, start);
      vantor::g_callsSeen.clear();
      translated.Counted([&] { record.native(translated.cpu(), start.cycleLimit, 0); });
      interpreted.Counted([&] {
        recomp_compare::InterpretBlock(interpreted.cpu(), record.code, record.address, record.instructionCount,
                                       start.cycleLimit);
      });
      const std::string difference = FirstDifference(translated, interpreted);
      if (!difference.empty()) {
        ADD_FAILURE() << "block " << b << " (record " << Hex(record.address) << " of " << record.instructionCount
                      << " instructions), state " << k << ": " << difference << "\n"
                      << Listing(record) << StartText(start);
        ++failures;
        break;
      }
    }
  }
}

// The generator did its part: every kind the block rules admit stands in
// the blocks, and each one that may stand in a delay slot does so after
// every kind of delayed branch.
TEST(RecompRandom, BlocksHoldEveryAdmittedKindInBodiesAndSlots) {
  std::set<Op> body;
  std::set<std::pair<Op, Op>> slots;
  for (const vantor::BlockRecord* record : Records()) {
    for (uint32_t i = 0; i < record->instructionCount; ++i) {
      const Op kind = machine::g_opKinds[OpcodeAt(record->code, i)];
      body.insert(kind);
      if (machine::HasDelaySlot(kind) && i + 1 < record->instructionCount)
        slots.insert({kind, machine::g_opKinds[OpcodeAt(record->code, i + 1)]});
    }
  }
  for (int k = 0; k < machine::kOpKindCount; ++k) {
    const Op kind = static_cast<Op>(k);
    EXPECT_EQ(body.count(kind), machine::StopsBlock(kind) ? 0u : 1u) << machine::kOps[kind].mnemonic;
    if (!machine::HasDelaySlot(kind))
      continue;
    for (int s = 0; s < machine::kOpKindCount; ++s) {
      const Op slot = static_cast<Op>(s);
      if (!machine::IllegalInSlot(slot) && !machine::StopsBlock(slot)) {
        EXPECT_EQ(slots.count({kind, slot}), 1u) << machine::kOps[kind].mnemonic << " / " << machine::kOps[slot].mnemonic;
      }
    }
  }
}

} // namespace
