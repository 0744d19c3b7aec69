// Cycle counts of single instructions across the addressing modes: the
// effective-address tables plus each family's own cost.

#include "m68k_harness.h"

namespace m68k_test {
namespace {

// One row: a label in the test program, the cycles its instruction must take, and the register and
// flag values it starts with. The inputs default to zero and matter only where the count depends
// on data, as with c_beq_s: 8 cycles with Z clear, 10 with Z set and the branch taken.
struct CycleCase {
  const char* label;
  unsigned cycles;
  uint32_t d0 = 0, d1 = 0;
  uint8_t ccr = 0;
};

// Rows that repeat a label cover the data-dependent counts. MULU takes 38 cycles plus 2 for each
// set bit of the multiplier: 0x0101 has two, giving 42, and 0xFFFF has sixteen, giving 70. MULS
// counts changes between neighbouring bits instead, with a 0 appended below bit 0, so 0xFFFF has
// one change (40) and 0x5555 has sixteen (70).
TEST(M68KCycles, RepresentativeInstructions) {
  const CycleCase cases[] = {
      {"c_nop", 4},
      {"c_move_rr", 4},
      {"c_move_ind", 8},
      {"c_move_post_l", 12},
      {"c_move_pre", 10},
      {"c_move_disp_b", 12},
      {"c_move_index", 14},
      {"c_move_absw", 12},
      {"c_move_absl_l", 20},
      {"c_move_pc", 12},
      {"c_move_pcidx", 14},
      {"c_move_imm_l", 12},
      {"c_move_to_ind", 8},
      {"c_move_mm_l", 20},
      {"c_move_to_pre", 10},
      {"c_movea_w", 8},
      {"c_moveq", 4},
      {"c_add_rr_l", 8},
      {"c_add_ind_w", 8},
      {"c_add_ind_l", 14},
      {"c_add_to_mem_w", 12},
      {"c_add_imm_l", 16},
      {"c_adda_w", 8},
      {"c_adda_l", 8},
      {"c_addi_l", 16},
      {"c_addi_mem_w", 16},
      {"c_cmpi_l", 14},
      {"c_cmpi_mem_l", 20},
      {"c_ori_ccr", 20},
      {"c_addq_a", 8},
      {"c_addq_w", 4},
      {"c_addq_mem_l", 20},
      {"c_lea_disp", 8},
      {"c_lea_absl", 12},
      {"c_pea", 12},
      {"c_jmp", 8},
      {"c_jsr_absl", 20},
      {"c_bra_s", 10},
      {"c_bra_w", 10},
      {"c_beq_s", 8},
      {"c_beq_s", 10, 0, 0, kZ},
      {"c_beq_w", 12},
      {"c_beq_w", 10, 0, 0, kZ},
      {"c_bsr", 18},
      {"c_dbra", 10, 1},
      {"c_dbra", 14, 0},
      {"c_dbeq", 12, 0, 0, kZ},
      {"c_rts", 16},
      {"c_rte", 20},
      {"c_movem_to_pre", 40},
      {"c_movem_post_w", 20},
      {"c_movem_ind_l", 48},
      {"c_lsl_imm_l", 16},
      {"c_asr_reg_w", 12, 0, 3},
      {"c_mulu", 70, 0, 0xFFFF},
      {"c_mulu", 38, 0, 0},
      {"c_mulu", 42, 0, 0x0101},
      {"c_muls", 70, 0, 0x5555},
      {"c_muls", 40, 0, 0xFFFF},
      {"c_divu", 140, 100, 7},
      {"c_divs", 158, 100, 7},
      {"c_btst_imm", 10},
      {"c_bset_reg", 8},
      {"c_bclr_mem", 12},
      {"c_btst_mem_s", 12},
      {"c_exg", 6},
      {"c_swap", 4},
      {"c_clr_l", 6},
      {"c_clr_mem_w", 12},
      {"c_neg_mem_l", 20},
      {"c_st", 6},
      {"c_sf", 4},
      {"c_link", 16},
      {"c_unlk", 12},
      {"c_abcd_mem", 18},
      {"c_addx_mem_l", 30},
      {"c_cmpm_w", 12},
      {"c_move_to_sr", 12, 0x2700},
      {"c_movep_l", 24},
      {"c_tst_ind_l", 12},
      {"c_reset", 132},
      {"c_stop", 4},
  };
  for (const CycleCase& test : cases) {
    // A new rig for each row keeps one instruction's register, memory or stop state out of the
    // next count.
    Rig rig("m68k_cycles");
    // MOVE to SR, RTE, RESET and STOP are privileged; in user mode they would be timed as
    // exceptions.
    rig.cpu.s = 1;
    rig.cpu.a[0] = 0x2000;
    rig.cpu.a[1] = 0x2100;
    rig.cpu.a[6] = 0x7000;
    rig.cpu.a[7] = 0x8000;
    rig.cpu.d[0] = test.d0;
    rig.cpu.d[1] = test.d1;
    rig.cpu.SetCCR(test.ccr);
    rig.cpu.pc = rig.At(test.label);
    EXPECT_EQ(rig.cpu.Step(), test.cycles) << test.label;
    // The running total equals the single step because the rig is new and has run nothing else.
    EXPECT_EQ(rig.cpu.cycleCount, test.cycles) << test.label;
  }
}

TEST(M68KCycles, StoppedAndInterruptSteps) {
  Rig rig("m68k_cycles");
  rig.cpu.s = 1;
  rig.cpu.mask = 7;
  rig.cpu.a[7] = 0x8000;
  rig.cpu.pc = rig.At("c_stop");
  // This step runs STOP itself; the next one is an idle step of the stopped CPU, which still has
  // to use up 4 cycles.
  rig.cpu.Step();
  EXPECT_EQ(rig.cpu.Step(), 4u);
  // Level 7 gets through whatever the mask, so the 44 cycles of interrupt entry do not depend on
  // the mask in force after STOP.
  rig.cpu.pendingLevel = 7;
  EXPECT_EQ(rig.cpu.Step(), 44u);
}

} // namespace
} // namespace m68k_test
