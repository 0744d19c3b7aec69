| One instruction per label for the cycle table; the test sets A0 and A1
| to scratch memory, and D0 and D1 per case, then runs a single step.
    .text
    .global _start
_start:
c_nop:          nop
c_move_rr:      move.l %d0,%d1
c_move_ind:     move.w (%a0),%d1
c_move_post_l:  move.l (%a0)+,%d1
c_move_pre:     move.w -(%a0),%d1
c_move_disp_b:  move.b 2(%a0),%d1
c_move_index:   move.w 2(%a0,%d0.w),%d1
c_move_absw:    move.w (0x2000).w,%d1
c_move_absl_l:  move.l (0x2000).l,%d1
c_move_pc:      move.w (c_nop,%pc),%d1
c_move_pcidx:   move.w (c_nop,%pc,%d0.w),%d1
c_move_imm_l:   move.l #0x12345678,%d1
c_move_to_ind:  move.w %d0,(%a0)
c_move_mm_l:    move.l (%a0),(%a1)
c_move_to_pre:  move.w %d0,-(%a0)
c_movea_w:      movea.w (%a0),%a2
c_moveq:        moveq #-1,%d0
c_add_rr_l:     add.l %d1,%d0
c_add_ind_w:    add.w (%a0),%d0
c_add_ind_l:    add.l (%a0),%d0
c_add_to_mem_w: add.w %d0,(%a0)
c_add_imm_l:    .word 0xd0bc        | add.l #5,%d0 (the assembler would pick ADDQ)
                .long 5
c_adda_w:       adda.w %d0,%a0
c_adda_l:       adda.l %d0,%a0
c_addi_l:       addi.l #1,%d0
c_addi_mem_w:   addi.w #1,(%a0)
c_cmpi_l:       cmpi.l #1,%d0
c_cmpi_mem_l:   cmpi.l #1,(%a0)
c_ori_ccr:      ori.b #1,%ccr
c_addq_a:       addq.l #1,%a0
c_addq_w:       addq.w #1,%d0
c_addq_mem_l:   addq.l #1,(%a0)
c_lea_disp:     lea 4(%a0),%a1
c_lea_absl:     lea (0x2000).l,%a1
c_pea:          pea (%a0)
c_jmp:          jmp (%a0)
c_jsr_absl:     jsr (0x2000).l
c_bra_s:        bra.s c_jsr_absl
c_bra_w:        bra.w c_jsr_absl
c_beq_s:        beq.s c_jsr_absl
c_beq_w:        beq.w c_jsr_absl
c_bsr:          bsr.w c_jsr_absl
c_dbra:         dbra %d0,c_jsr_absl
c_dbeq:         dbeq %d0,c_jsr_absl
c_rts:          rts
c_rte:          rte
c_movem_to_pre: movem.l %d0-%d3,-(%a0)
c_movem_post_w: movem.w (%a0)+,%d0-%d1
c_movem_ind_l:  movem.l (%a0),%d0-%d2/%a3
c_lsl_imm_l:    lsl.l #4,%d0
c_asr_reg_w:    asr.w %d1,%d0
c_mulu:         mulu.w %d1,%d0
c_muls:         muls.w %d1,%d0
c_divu:         divu.w %d1,%d0
c_divs:         divs.w %d1,%d0
c_btst_imm:     btst #3,%d0
c_bset_reg:     bset %d1,%d0
c_bclr_mem:     bclr %d1,(%a0)
c_btst_mem_s:   btst #1,(%a0)
c_exg:          exg %d0,%a0
c_swap:         swap %d0
c_clr_l:        clr.l %d0
c_clr_mem_w:    clr.w (%a0)
c_neg_mem_l:    neg.l (%a0)
c_st:           st %d0
c_sf:           sf %d0
c_link:         link %a6,#-8
c_unlk:         unlk %a6
c_abcd_mem:     abcd -(%a1),-(%a0)
c_addx_mem_l:   addx.l -(%a1),-(%a0)
c_cmpm_w:       cmpm.w (%a1)+,(%a0)+
c_move_to_sr:   move.w %d0,%sr
c_movep_l:      movep.l 0(%a0),%d0
c_tst_ind_l:    tst.l (%a0)
c_reset:        reset
c_stop:         stop #0x2700
