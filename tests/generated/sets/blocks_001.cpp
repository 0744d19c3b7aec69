// Test block set 1: the second version of 0x06004100, a function at
// 0x06004200 with one block below its entry and one above, and a record at
// 0x06004300 that the block rules cut shorter than it claims.

#include "tests/generated/sets/test_set.h"

namespace vantor {

template <>
struct BlockSet<1> {
  static void n06004100_0(machine::SH2& cpu, uint64_t, uint32_t) { test_set::MovRtsNop(cpu, 4); }
  static void n060041F8_1(machine::SH2& cpu, uint64_t, uint32_t) { test_set::MovRtsNop(cpu, 6); }
  static void n06004200_2(machine::SH2& cpu, uint64_t, uint32_t) { test_set::MovRtsNop(cpu, 5); }
  static void n06004208_3(machine::SH2& cpu, uint64_t, uint32_t) { test_set::MovRtsNop(cpu, 7); }
  static void n06004300_4(machine::SH2& cpu, uint64_t, uint32_t) { cpu.pc += 2; }

  static void f06004200_2(machine::SH2& cpu, uint64_t, uint32_t startIndex) {
    // Block k of the list: 0 the entry, 1 below it, 2 above it.
    static constexpr int8_t kImmediate[] = {5, 6, 7};
    test_set::MovRtsNop(cpu, kImmediate[startIndex]);
  }
};

namespace {
const uint8_t code_b06004100_0[] = {0xE0, 0x04, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b060041F8_1[] = {0xE0, 0x06, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b06004200_2[] = {0xE0, 0x05, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b06004208_3[] = {0xE0, 0x07, 0x00, 0x0B, 0x00, 0x09};
// nop; sleep; nop: the rules end this block before the SLEEP.
const uint8_t code_b06004300_4[] = {0x00, 0x09, 0x00, 0x1B, 0x00, 0x09};

const uint8_t fcode_b06004200_2_1[] = {0xE0, 0x06, 0x00, 0x0B, 0x00, 0x09};
const uint8_t fcode_b06004200_2_2[] = {0xE0, 0x07, 0x00, 0x0B, 0x00, 0x09};

const FunctionBlock fblocks_b06004200_2[] = {
    {0, 6, code_b06004200_2},
    {-8, 6, fcode_b06004200_2_1},
    {8, 6, fcode_b06004200_2_2},
};
} // namespace

extern const BlockRecord g_blocks_1[] = {
    {0x06004100, 3, code_b06004100_0, nullptr, BlockSet<1>::n06004100_0},
    {0x060041F8, 3, code_b060041F8_1, nullptr, BlockSet<1>::n060041F8_1},
    {0x06004200, 3, code_b06004200_2, nullptr, BlockSet<1>::n06004200_2},
    {0x06004208, 3, code_b06004208_3, nullptr, BlockSet<1>::n06004208_3},
    {0x06004300, 3, code_b06004300_4, nullptr, BlockSet<1>::n06004300_4},
};
extern const size_t g_blocks_1_count = sizeof g_blocks_1 / sizeof g_blocks_1[0];

extern const FunctionRecord g_functions_1[] = {
    {0x06004200, BlockSet<1>::f06004200_2, fblocks_b06004200_2, 3},
};
extern const size_t g_functions_1_count = sizeof g_functions_1 / sizeof g_functions_1[0];

} // namespace vantor
