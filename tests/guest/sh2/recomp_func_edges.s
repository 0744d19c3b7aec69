! Functions for the translator: every label named blk_ starts one block,
! cut by the block rules, and the translator groups them into functions.
! The test runs each function translated and interpreted from the same
! state and compares the two. Away from the link address, so that these
! blocks share no address with the other translator guests.
    .text
    .global _start
_start:
    .org 0x2000

! Block 0 at +0 and block 1 at +10 inside it: the BF/S at +16 goes back to
! +10, forward from block 0 and backward from block 1.
blk_fe_entry:
    mov #0, r0
    mov #3, r1
    add r5, r6
    add r7, r6
    nop
blk_fe_loop:
    add #1, r0
    dt r4
    mov r0, r2
    bf/s blk_fe_loop
    add r0, r1
    rts
    nop

! Blocks at -44, -14, the entry and +44: edges between them both ways.
    .align 2
blk_fn_low:                  ! entry - 44
    add #1, r8
    add r8, r9
    shll r9
    xor r1, r9
    tst r3, r3
    bf 1f                    ! inside the function, no block start: leaves
    add #2, r8
    add #3, r8
    add #4, r8
    add #5, r8
    add #6, r8
    add #7, r8
    add #8, r8
    bra blk_fn_high          ! forward, from -44 to +44
    mov r8, r10
blk_fn_mid:                  ! entry - 14
    add #1, r11
1:  add r11, r12
    mov r12, r13
    add #9, r13
    not r13, r14
    bra blk_fn_high          ! forward, from -14 to +44
    add #1, r0
blk_fn_entry:
    tst r1, r1
    bt blk_fn_low            ! backward: -44 is below the entry
    tst r2, r2
    bt blk_fn_mid            ! backward: -14
    add #1, r5
    add r5, r6
    add r6, r7
    add r7, r5
    mov r5, r10
    mov r6, r11
    mov r7, r12
    add #1, r13
    add #2, r14
    add #3, r13
    add #4, r14
    add #5, r13
    add #6, r14
    add #7, r13
    add #8, r14
    add #9, r13
    bra blk_fn_high
    add #10, r14
blk_fn_high:                 ! entry + 44
    dt r4
    bf blk_fn_low            ! backward: from +44 to -44
    mov r0, r2
    rts
    add r8, r2

! A block of 48 instructions without a branch runs straight into the next
! block of its function; another one ends where no block starts unless its
! last instruction, a BT, goes back.
    .align 2
blk_ff_entry:
    tst r1, r1
    bt blk_ff_tail
    .rept 46
    add r3, r4
    .endr
blk_ff_next:
    add r4, r5
    rts
    nop
    .align 2
blk_ff_tail:
    .rept 47
    add #1, r6
    .endr
    bt blk_ff_next           ! the 48th: taken, back to the block at +96
    mov r6, r7
    rts
    nop

! RTS, JMP and BRAF leave even when their target starts a block of the
! same function.
    .align 2
blk_fj_entry:
    tst r1, r1
    bt blk_fj_one
    tst r2, r2
    bt blk_fj_two
    jmp @r3
    add #1, r5
blk_fj_one:
    add #2, r5
    braf r6
    nop
blk_fj_two:
    add #3, r5
    rts
    nop

! A copy loop through memory: loads, stores on the fast and slow paths and
! the interrupt test inside an edge.
    .align 2
blk_fm_entry:
    mov r4, r7
blk_fm_loop:
    mov.l @r1+, r3
    mov.l r3, @r2
    add #4, r2
    dt r7
    bf blk_fm_loop
    rts
    mov r3, r0

! A loop whose SR write lets a pending interrupt in.
    .align 2
blk_fs_entry:
    mov #0, r0
blk_fs_loop:
    add #1, r0
    ldc r1, sr
    cmp/hs r4, r0
    bf blk_fs_loop
    rts
    nop

! A loop back to the entry block itself.
    .align 2
blk_fb_entry:
    add #1, r0
    cmp/hs r4, r0
    bf blk_fb_entry
    tst r1, r1
    bt blk_fb_two
    rts
    nop
blk_fb_two:
    rts
    add #1, r1
