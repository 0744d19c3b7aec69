! Code sequences for the block rules: each label starts one case; the test
! scans a block there and checks where it ends and which slots it marks.
    .text
    .global _start
_start:
rts_nop:
    rts
    nop
nop_rts_nop:
    nop
    rts
    nop
bts_rts:
    bt/s 1f
    nop
1:  rts
    nop
bt_bf_rts:
    bt 1f
    bf 1f
    nop
1:  rts
    nop
jmp_lds:
    jmp @r3
    lds.l @r15+, pr
nops_48:
    .rept 48
    nop
    .endr
    rts
    nop
branch_at_47:
    .rept 47
    nop
    .endr
    rts
    nop
branch_at_46:
    .rept 46
    nop
    .endr
    rts
    nop
bts_at_46:
    .rept 46
    nop
    .endr
    bt/s 1f
    nop
1:  rts
    nop
branch_in_slot:
    bra 1f
    bra 1f
1:  nop
sleep_in_slot:
    nop
    rts
    sleep
trapa_in_slot:
    jsr @r1
    trapa #3
bts_rte_slot:
    bt/s 1f
    rte
1:  nop
stop_sleep:
    sleep
stop_trapa:
    trapa #1
stop_illegal:
    .word 0xFFFD
nop_then_sleep:
    nop
    nop
    sleep
nops_10:
    .rept 10
    nop
    .endr
    rts
    nop
    .global rts_end
rts_end:
    rts
