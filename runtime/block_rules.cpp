#include "runtime/block_rules.h"

#include <algorithm>
#include <cstdio>

#include "machine/big_endian.h"
#include "machine/sh2_decode.h"

namespace vantor {

using machine::Op;

namespace {

Op KindAt(const uint8_t* code, uint32_t index) { return machine::g_opKinds[OpcodeAt(code, index)]; }

// Offsets below this are the vector table and system area of high work RAM,
// never game code.
constexpr uint32_t kFirstCodeOffset = 0x2000;

} // namespace

bool IsSyncPoint(const std::vector<uint32_t>& syncPoints, uint32_t address) {
  return std::find(syncPoints.begin(), syncPoints.end(), address) != syncPoints.end();
}

uint32_t ScanBlock(const uint8_t* code, uint32_t length, uint64_t& slotMask, uint32_t address,
                   const std::vector<uint32_t>* syncPoints) {
  slotMask = 0;
  uint32_t i = 0;
  while (true) {
    if (length < 2 * (i + 1))
      return i;
    // A sync point always starts a block of its own.
    if (i > 0 && syncPoints && IsSyncPoint(*syncPoints, address + 2 * i))
      return i;
    const Op kind = KindAt(code, i);
    if (machine::StopsBlock(kind))
      return i;
    if (machine::HasDelaySlot(kind)) {
      // The branch and its slot must both fit in the block.
      if (i == kMaxBlockInstructions - 1)
        return i;
      if (length < 2 * i + 4)
        return i;
      const Op slot = KindAt(code, i + 1);
      if (machine::IllegalInSlot(slot) || machine::StopsBlock(slot))
        return i;
      if (machine::AlwaysBranches(kind)) {
        slotMask |= uint64_t{1} << (i + 1);
        return i + 2;
      }
      // The slot of BF/S and BT/S is also the fall-through path: no mark.
      i += 2;
      if (i == kMaxBlockInstructions)
        return i;
      continue;
    }
    if (i + 1 == kMaxBlockInstructions)
      return i + 1;
    ++i;
  }
}

void Explore(Runtime& rt, Region& region, uint32_t offset) {
  if (region.base != kRamHighBase)
    return;
  std::vector<uint32_t> pending{offset};
  while (!pending.empty()) {
    const uint32_t o = pending.back();
    pending.pop_back();
    // 64-bit sum: an offset that wrapped below the region start is skipped.
    if (o < kFirstCodeOffset || (o & 1) || uint64_t{o} + 2 > region.size)
      continue;
    const uint8_t* code = region.host + o;
    uint64_t mask = 0;
    const uint32_t n = ScanBlock(code, region.size - o, mask, region.base + o, &rt.syncPoints);
    if (n == 0)
      continue;
    // Filled memory (the same halfword throughout) is data, not code.
    if (n >= 3) {
      uint32_t same = 1;
      while (same < n && OpcodeAt(code, same) == OpcodeAt(code, 0))
        ++same;
      if (same == n)
        continue;
    }
    // Only blocks that end where the translator would cut them: after the
    // slot of an unconditional branch, or at the length limit.
    if (n != kMaxBlockInstructions && !(mask >> (n - 1) & 1))
      continue;
    char head[16];
    std::snprintf(head, sizeof head, "%08X ", region.base + o);
    std::string key(head);
    key.append(reinterpret_cast<const char*>(code), 2 * n);
    if (!rt.explored.insert(std::move(key)).second)
      continue;

    bool fallsThrough = true;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t pc = o + 2 * i;
      const uint16_t opcode = OpcodeAt(code, i);
      const Op kind = machine::g_opKinds[opcode];
      switch (kind) {
      case Op::BF_disp:
      case Op::BFS_disp:
      case Op::BT_disp:
      case Op::BTS_disp:
        pending.push_back(pc + 4 + 2 * machine::SImm8(opcode));
        break;
      case Op::BRA_disp:
      case Op::BSR_disp:
        pending.push_back(pc + 4 + 2 * machine::SImm12(opcode));
        fallsThrough = kind == Op::BSR_disp;
        break;
      case Op::BRAF_Rm:
      case Op::RTE:
      case Op::RTS:
        fallsThrough = false;
        break;
      case Op::BSRF_Rm:
        fallsThrough = true;
        break;
      case Op::JMP_AtRm:
      case Op::JSR_AtRm: {
        // Follow a jump through a register that the block loaded from a
        // literal: the usual "mov.l @(disp,pc),rn; jsr @rn" pair.
        const uint32_t reg = opcode >> 8 & 15;
        for (uint32_t j = i; j-- > 0;) {
          const uint16_t load = OpcodeAt(code, j);
          if ((load >> 8 & 15) != reg)
            continue;
          if ((load & 0xF000) == 0xD000) {
            const uint64_t literal = ((o + 2 * j) & ~uint64_t{3}) + 4 + 4 * uint64_t{load & 0xFFu};
            if (literal + 4 <= region.size) {
              const uint32_t target = machine::GetLong(region.host + literal);
              if ((target & 0xC6000001) == 0x06000000)
                pending.push_back(target & 0xFFFFF);
            }
          }
          break;
        }
        fallsThrough = kind == Op::JSR_AtRm;
        break;
      }
      default:
        break;
      }
    }
    if (fallsThrough)
      pending.push_back(o + 2 * n);
  }
}

} // namespace vantor
