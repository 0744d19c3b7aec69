// Attach test set 0: block records. Two versions of 0x06010000, a block with
// a conditional delayed branch, records in the low work RAM, the ROM and a
// cache-through mirror, a block at a sync-point test address, and records
// that attach must drop: outside every region, cut short by the block rules,
// running past the end of high work RAM.

#include "generated/blocks.h"

namespace vantor {

template <>
struct BlockSet<0> {
  // Each body differs, so no two share an address.
  static void n06010000_0(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 0; }
  static void n06010000_1(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 1; }
  static void n06010100_2(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 2; }
  static void n46010200_3(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 3; }
  static void n02000000_4(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 4; }
  static void n06010300_5(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 5; }
  static void n00210000_6(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 6; }
  static void n00001100_7(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 7; }
  static void n26010400_8(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 8; }
  static void n060FFFFC_9(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 9; }
  static void n06010500_10(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 10; }
  static void n06010600_11(machine::SH2& cpu, uint64_t, uint32_t) { cpu.r[0] = 11; }
};

namespace {
// mov #1,r0; rts; nop
const uint8_t code_b06010000_0[] = {0xE0, 0x01, 0x00, 0x0B, 0x00, 0x09};
// mov #2,r0; nop; rts; nop
const uint8_t code_b06010000_1[] = {0xE0, 0x02, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09};
// bt/s .+4; nop; rts; nop: the slot of BT/S is a way in, that of RTS is not
const uint8_t code_b06010100_2[] = {0x8D, 0x00, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b46010200_3[] = {0xE0, 0x03, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b02000000_4[] = {0xE0, 0x04, 0x00, 0x0B, 0x00, 0x09};
// nop; sleep; nop: the rules end the block before the SLEEP
const uint8_t code_b06010300_5[] = {0x00, 0x09, 0x00, 0x1B, 0x00, 0x09};
const uint8_t code_b00210000_6[] = {0xE0, 0x06, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b00001100_7[] = {0xE0, 0x07, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b26010400_8[] = {0xE0, 0x08, 0x00, 0x0B, 0x00, 0x09};
const uint8_t code_b060FFFFC_9[] = {0xE0, 0x09, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09};
// nop; nop; rts; nop
const uint8_t code_b06010500_10[] = {0x00, 0x09, 0x00, 0x09, 0x00, 0x0B, 0x00, 0x09};
// nop; rts; nop
const uint8_t code_b06010600_11[] = {0x00, 0x09, 0x00, 0x0B, 0x00, 0x09};
} // namespace

extern const BlockRecord g_blocks_0[] = {
    {0x06010000, 3, code_b06010000_0, nullptr, BlockSet<0>::n06010000_0},
    {0x06010000, 4, code_b06010000_1, nullptr, BlockSet<0>::n06010000_1},
    {0x06010100, 4, code_b06010100_2, nullptr, BlockSet<0>::n06010100_2},
    {0x46010200, 3, code_b46010200_3, nullptr, BlockSet<0>::n46010200_3},
    {0x02000000, 3, code_b02000000_4, nullptr, BlockSet<0>::n02000000_4},
    {0x06010300, 3, code_b06010300_5, nullptr, BlockSet<0>::n06010300_5},
    {0x00210000, 3, code_b00210000_6, nullptr, BlockSet<0>::n00210000_6},
    {0x00001100, 3, code_b00001100_7, nullptr, BlockSet<0>::n00001100_7},
    {0x26010400, 3, code_b26010400_8, nullptr, BlockSet<0>::n26010400_8},
    {0x060FFFFC, 4, code_b060FFFFC_9, nullptr, BlockSet<0>::n060FFFFC_9},
    {0x06010500, 4, code_b06010500_10, nullptr, BlockSet<0>::n06010500_10},
    {0x06010600, 3, code_b06010600_11, nullptr, BlockSet<0>::n06010600_11},
};
extern const size_t g_blocks_0_count = sizeof g_blocks_0 / sizeof g_blocks_0[0];

// The table may be empty, but an array needs an element.
extern const FunctionRecord g_functions_0[] = {{0, nullptr, nullptr, 0}};
extern const size_t g_functions_0_count = 0;

} // namespace vantor
