// Test block set 0: two versions of 0x06004000 of different lengths, and the
// first version of 0x06004100 (its second version is the first record of
// set 1).

#include "tests/generated/sets/test_set.h"

namespace vantor {

template <>
struct BlockSet<0> {
  static void n06004000_0(machine::SH2& cpu, uint64_t, uint32_t) { test_set::MovRtsNop(cpu, 1); }
  static void n06004000_1(machine::SH2& cpu, uint64_t, uint32_t) { test_set::MovRtsNop(cpu, 2, 1); }
  static void n06004100_2(machine::SH2& cpu, uint64_t, uint32_t) { test_set::MovRtsNop(cpu, 3); }
};

namespace {
const uint8_t code_b06004000_0[] = {0xE0, 0x01, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b06004000_1[] = {0xE0, 0x02, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b06004100_2[] = {0xE0, 0x03, 0x00, 0x0B, 0x00, 0x09};
} // namespace

extern const BlockRecord g_blocks_0[] = {
    {0x06004000, 3, code_b06004000_0, nullptr, BlockSet<0>::n06004000_0},
    {0x06004000, 4, code_b06004000_1, nullptr, BlockSet<0>::n06004000_1},
    {0x06004100, 3, code_b06004100_2, nullptr, BlockSet<0>::n06004100_2},
};
extern const size_t g_blocks_0_count = sizeof g_blocks_0 / sizeof g_blocks_0[0];

// The table may be empty, but an array needs an element.
extern const FunctionRecord g_functions_0[] = {{0, nullptr, nullptr, 0}};
extern const size_t g_functions_0_count = 0;

} // namespace vantor
