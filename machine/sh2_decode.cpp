#include "machine/sh2_decode.h"

namespace vantor::machine {

namespace {

// Fills every opcode each pattern covers by walking the pattern's free bits,
// patterns in row order so the first that fits decides (the rows never have
// two that fit). Walking the free bits instead of testing all 65,536 opcodes
// against all patterns keeps this within the compiler's constexpr budget.
constexpr std::array<Op, 65536> BuildKinds() {
  std::array<Op, 65536> kinds{};
  kinds.fill(ILLEGAL);
  for (const OpPattern& pattern : kOpPatterns) {
    const uint16_t free = static_cast<uint16_t>(~pattern.mask);
    uint16_t bits = free;
    while (true) {
      const uint16_t opcode = static_cast<uint16_t>(pattern.match | bits);
      if (kinds[opcode] == ILLEGAL)
        kinds[opcode] = pattern.kind;
      if (bits == 0)
        break;
      bits = static_cast<uint16_t>((bits - 1) & free);
    }
  }
  return kinds;
}

constexpr std::array<Op, 65536> kKinds = BuildKinds();

constexpr std::array<uint8_t, 65536> BuildCycles() {
  std::array<uint8_t, 65536> cycles{};
  for (uint32_t opcode = 0; opcode < 65536; ++opcode)
    cycles[opcode] = kOps[kKinds[opcode]].cycles;
  return cycles;
}

constexpr bool RowsInOrder() {
  for (int i = 0; i < kOpKindCount; ++i)
    if (kOps[i].kind != i || (kOps[i].match & ~kOps[i].mask) != 0)
      return false;
  return true;
}
static_assert(RowsInOrder(), "row i must describe kind i, its match within its mask");

// Kinds 0 to 58 take one cycle; only the later kinds have counts of their own.
constexpr bool FirstKindsTakeOneCycle() {
  for (int i = 0; i < LDC_L_AtRmInc_GBR; ++i)
    if (kOps[i].cycles != 1)
      return false;
  return kOps[ILLEGAL].cycles == 1;
}
static_assert(FirstKindsTakeOneCycle());

constexpr int CountIllegal() {
  int count = 0;
  for (Op kind : kKinds)
    count += kind == ILLEGAL;
  return count;
}
static_assert(CountIllegal() == 11784, "the patterns leave 11,784 opcodes undefined");

} // namespace

constinit const std::array<Op, 65536> g_opKinds = kKinds;
constinit const std::array<uint8_t, 65536> g_opCycles = BuildCycles();

} // namespace vantor::machine
