! Functions that call guest subroutines: calls whose return address starts
! a block of the caller, calls that leave it, and recursion. The callees
! have no blk_ label, so they are interpreted wherever they run.
    .text
    .global _start
_start:
    .org 0x3000

! JSR through a literal, then BSR, each coming back into the function;
! the loop after them goes back to the block after the JSR.
blk_fc_entry:
    sts.l pr, @-r15
    mov.l fc_add_ptr, r3
    jsr @r3
    mov #1, r5
blk_fc_ret1:
    add r0, r5
    bsr fc_add
    add #1, r5
blk_fc_ret2:
    dt r4
    bf blk_fc_ret1
    lds.l @r15+, pr
    rts
    nop
    .align 2
fc_add_ptr:
    .long fc_add

fc_add:
    add #7, r0
    mov.l r0, @r9
    rts
    add r0, r6

! A call whose return address starts no block of the function.
    .align 2
blk_ft_entry:
    tst r1, r1
    bt blk_ft_two
    bsr fc_add
    add #2, r6
    rts
    nop
blk_ft_two:
    add #3, r6
    jsr @r3
    mov r6, r8
    rts
    nop

! Recursion: BSR to the function's own entry comes back into block 1.
    .align 2
blk_fr_entry:
    sts.l pr, @-r15
    dt r4
    bt blk_fr_out
    bsr blk_fr_entry
    add #1, r1
blk_fr_back:
    add #2, r1
blk_fr_out:
    lds.l @r15+, pr
    rts
    add #4, r2
