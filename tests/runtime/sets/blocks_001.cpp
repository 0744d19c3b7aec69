// Attach test set 1: functions. One with a block below its entry and one
// above (and a block record at its entry), one near the start of high work
// RAM whose lower block would lie before the region, one whose entry block
// the rules cut short, one at a sync-point test address, and one outside
// every region.

#include "generated/blocks.h"

namespace vantor {

template <>
struct BlockSet<1> {
  static void n06010800_0(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[1] = 0; }
  static void f06010800_0(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[1] = 1; }
  static void f06000004_1(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[1] = 2; }
  static void f06010900_2(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[1] = 3; }
  static void f06010A00_3(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[1] = 4; }
  static void f02000100_4(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[1] = 5; }
};

namespace {
const uint8_t code_b06010800_0[] = {0xE0, 0x08, 0x00, 0x0B, 0x00, 0x09};
const uint8_t fcode_b06010800_0_1[] = {0xE0, 0x09, 0x00, 0x0B, 0x00, 0x09};
const uint8_t fcode_b06010800_0_2[] = {0xE0, 0x0A, 0x00, 0x0B, 0x00, 0x09};
const FunctionBlock fblocks_b06010800_0[] = {
    {0, 6, code_b06010800_0},
    {-8, 6, fcode_b06010800_0_1},
    {8, 6, fcode_b06010800_0_2},
};

const uint8_t code_b06000004_1[] = {0x00, 0x0B, 0x00, 0x09};
const uint8_t fcode_b06000004_1_1[] = {0x00, 0x0B, 0x00, 0x09};
const FunctionBlock fblocks_b06000004_1[] = {
    {0, 4, code_b06000004_1},
    {-8, 4, fcode_b06000004_1_1},
};

// nop; sleep; nop
const uint8_t code_b06010900_2[] = {0x00, 0x09, 0x00, 0x1B, 0x00, 0x09};
const uint8_t fcode_b06010900_2_1[] = {0x00, 0x0B, 0x00, 0x09};
const FunctionBlock fblocks_b06010900_2[] = {
    {0, 6, code_b06010900_2},
    {8, 4, fcode_b06010900_2_1},
};

// nop; nop; rts; nop
const uint8_t code_b06010A00_3[] = {0x00, 0x09, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09};
const uint8_t fcode_b06010A00_3_1[] = {0x00, 0x0B, 0x00, 0x09};
const FunctionBlock fblocks_b06010A00_3[] = {
    {0, 8, code_b06010A00_3},
    {8, 4, fcode_b06010A00_3_1},
};

const uint8_t code_b02000100_4[] = {0x00, 0x0B, 0x00, 0x09};
const uint8_t fcode_b02000100_4_1[] = {0x00, 0x0B, 0x00, 0x09};
const FunctionBlock fblocks_b02000100_4[] = {
    {0, 4, code_b02000100_4},
    {8, 4, fcode_b02000100_4_1},
};
} // namespace

extern const BlockRecord g_blocks_1[] = {
    {0x06010800, 3, code_b06010800_0, nullptr, BlockSet<1>::n06010800_0},
};
extern const size_t g_blocks_1_count = sizeof g_blocks_1 / sizeof g_blocks_1[0];

extern const FunctionRecord g_functions_1[] = {
    {0x06010800, BlockSet<1>::f06010800_0, fblocks_b06010800_0, 3},
    {0x06000004, BlockSet<1>::f06000004_1, fblocks_b06000004_1, 2},
    {0x06010900, BlockSet<1>::f06010900_2, fblocks_b06010900_2, 2},
    {0x06010A00, BlockSet<1>::f06010A00_3, fblocks_b06010A00_3, 2},
    {0x02000100, BlockSet<1>::f02000100_4, fblocks_b02000100_4, 2},
};
extern const size_t g_functions_1_count = sizeof g_functions_1 / sizeof g_functions_1[0];

} // namespace vantor
