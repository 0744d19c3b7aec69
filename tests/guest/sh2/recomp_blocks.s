! Blocks for the translator: every label named blk_ starts one block, cut
! by the block rules. The test runs each block translated and interpreted
! from the same state and compares the two.
    .text
    .global _start
_start:
! At the link address: BSR with the largest forward displacement.
blk_bsr_far:
    .word 0xB7FF             ! bsr +0x1002
    nop
blk_bsr_back:
    .word 0xB800             ! bsr -0xFFC
    add #1, r1

! Moves, extensions, swaps, arithmetic and logic.
blk_arith:
    mov r1, r2
    mov #-1, r3
    mov #100, r4
    add r5, r6
    add #-16, r15
    addc r7, r8
    addc r9, r9
    neg r10, r11
    sub r12, r13
    subc r3, r3
    subc r14, r1
    dt r2
    extu.b r5, r6
    extu.w r7, r8
    exts.b r9, r10
    exts.w r11, r12
    swap.b r13, r14
    xtrct r1, r2
    xtrct r0, r0
    movt r3
    mova arith_pool, r0
    and r4, r5
    and #0x0F, r0
    not r6, r7
    or r8, r9
    or #0x81, r0
    xor r10, r11
    xor #0xFF, r0
    mov r0, r4
    rts
    nop
    .align 2
arith_pool:
    .long 0

! Shifts, rotations, multiplication and the system registers.
blk_shift:
    rotcl r1
    rotcr r2
    rotl r3
    rotr r4
    shar r5
    shll r6
    shlr r7
    shll2 r8
    shll8 r9
    shll16 r10
    shlr2 r11
    shlr8 r12
    shlr16 r13
    rotcl r14
    rotcr r1
    mul.l r1, r2
    sts macl, r3
    muls.w r4, r5
    sts macl, r6
    mulu.w r7, r8
    sts macl, r9
    dmuls.l r10, r11
    sts mach, r12
    sts macl, r13
    lds r1, mach
    lds r2, macl
    lds r3, pr
    sts pr, r4
    sts mach, r5
    stc sr, r6
    movt r7
    rts
    nop

! Comparisons and tests, each result kept with MOVT.
blk_compare:
    cmp/eq #1, r0
    movt r14
    cmp/eq r2, r3
    addc r14, r14
    mov r2, r4
    cmp/eq r2, r4
    addc r14, r14
    cmp/ge r5, r6
    addc r14, r14
    cmp/gt r5, r6
    addc r14, r14
    cmp/hi r7, r8
    addc r14, r14
    cmp/hs r7, r8
    addc r14, r14
    cmp/hs r7, r7
    addc r14, r14
    cmp/pl r9
    addc r14, r14
    cmp/pz r9
    addc r14, r14
    cmp/str r10, r11
    addc r14, r14
    tst r12, r13
    addc r14, r14
    tst #0x40, r0
    addc r14, r14
    div0s r1, r2
    stc sr, r13
    div0u
    movt r12
    rts
    nop

! Division: DIV0U, then 32 steps of ROTCL R1 and DIV1 R4,R3, then a last
! ROTCL R1: the first block holds the first 48 instructions and runs off
! its end into the second.
blk_div_a:
    div0u
    .rept 23
    rotcl r1
    div1 r4, r3
    .endr
    rotcl r1
blk_div_b:
    div1 r4, r3
    .rept 8
    rotcl r1
    div1 r4, r3
    .endr
    rotcl r1
    rts
    nop

! Signed division steps.
blk_div_signed:
    div0s r2, r1
    .rept 10
    rotcl r1
    div1 r2, r3
    .endr
    rotcl r1
    div1 r3, r3
    rts
    nop

! Loads from high and low work RAM, the ROM, a device area and a mirror.
blk_load:
    mov.b @r1, r6
    mov.w @r1, r7
    mov.l @r1, r8
    mov.b @(r0, r1), r9
    mov.w @(r0, r1), r10
    mov.l @(r0, r1), r11
    mov.l @(12, r2), r12
    mov.b @r2+, r13
    mov.w @r2+, r14
    mov.l @r2+, r6
    mov.l @r3+, r7
    mov.w @r3, r8
    mov.b @r3, r9
    mov.l @r4, r10
    mov.w @r4, r11
    mov.l @r5+, r12
    mov.w load_word, r13
    mov.l load_long, r14
    lds.l @r15+, mach
    lds.l @r15+, macl
    lds.l @r15+, pr
    mov.b @(3, r1), r0
    mov.w @(6, r2), r0
    mov.l @r1+, r1
    rts
    nop
    .align 2
load_long:
    .long 0x89ABCDEF
load_word:
    .word 0x8000

! Stores to the same areas, the pre-decrement forms with n = m included.
blk_store:
    mov.b r6, @r1
    mov.w r7, @(r0, r1)
    mov.l r8, @(8, r1)
    mov.b r9, @-r2
    mov.w r10, @-r2
    mov.l r11, @-r2
    mov.b r12, @(r0, r2)
    mov.l r13, @(r0, r2)
    mov.w r14, @r5
    mov.l r6, @r4
    mov.w r7, @r4
    mov.b r8, @r4
    mov.l r9, @r3
    sts.l mach, @-r15
    sts.l macl, @-r15
    sts.l pr, @-r15
    mov.l r15, @-r15
    mov.b r0, @(1, r1)
    mov.w r0, @(2, r2)
    mov.l r1, @r1
    mov.l @r15+, r15
    rts
    nop

! The free-running timer read through the slow path: its value shows the
! cycle count the memory function was given.
blk_timer:
    nop
    mov.b @r7, r8
    mov.b @(1, r7), r0
    mov r0, r9
    add r1, r2
    add r1, r2
    add r1, r2
    mov.b @r7, r8
    mov.b @(1, r7), r0
    mov r0, r10
    mov.l r1, @r3
    mov.b @r7, r8
    mov.b @(1, r7), r0
    rts
    nop

! A store at the third instruction raises an interrupt (the divider's
! control register); nothing after it runs.
blk_irq_store:
    nop
    add #1, r1
    mov.l r5, @r6
    add #1, r2
    rts
    nop

! One access entered with an interrupt already pending.
blk_pop_r14:
    mov.l @r15+, r14
    add #1, r1
    rts
    nop
blk_pop_pr:
    lds.l @r15+, pr
    add #1, r1
    rts
    nop
blk_pop_macl:
    lds.l @r15+, macl
    add #1, r1
    rts
    nop
blk_push_pr:
    sts.l pr, @-r15
    add #1, r1
    rts
    nop
blk_store_pending:
    mov.l r1, @r2
    add #1, r1
    rts
    nop

! Writing SR: stops when the new mask lets the pending interrupt in.
blk_ldc_sr:
    ldc r1, sr
    add #1, r2
    rts
    nop

! Branches and their slots.
blk_bra_far:
    bra 1f
    nop
    .rept 14
    nop
    .endr
1:  nop

blk_bfs:
    tst r6, r6
    bf/s 1f
    mov r4, r7
    rts
    mov #0, r0
1:  nop

blk_bt_mid:
    tst r1, r1
    bt 1f
    add #1, r2
1:  add #2, r3
    rts
    nop

blk_dt_loop:
    dt r4
    bf blk_dt_loop
    rts
    nop

blk_bra_self:
    nop
    bra blk_bra_self
    nop

blk_bt_loop:
    add #-1, r4
    cmp/pl r4
    bt blk_bt_loop
    rts
    nop

blk_bfs_loop:
    dt r4
    bf/s blk_bfs_loop
    add #1, r5
    rts
    nop

blk_bsr_call:
    mov #5, r0
    bsr blk_bra_far
    add #1, r0

blk_jsr_sts:
    mul.l r5, r6
    jsr @r2
    sts macl, r4

blk_jmp_lds:
    jmp @r3
    lds.l @r15+, pr

blk_jmp_load:
    jmp @r3
    mov.l @(r0, r2), r3

blk_rts_pop:
    rts
    mov.l @r15+, r14

blk_bra_lds:
    bra 1f
    lds.l @r15+, pr
1:  nop

blk_braf:
    braf r0
    nop

blk_bts_store:
    bt/s 1f
    mov.l r5, @r6
    rts
    nop
1:  nop

! PC-relative operands in the slot of a taken branch start from the
! target + 2.
blk_slot_literal:
    bra 1f
    mov.l slot_pool, r1
    nop
    .align 2
slot_pool:
    .long 0x12345678
    .align 2
1:  nop
    nop
    .long 0xCAFEF00D
blk_slot_mova:
    bra 1f
    mova mova_pool, r0
1:  nop
    .align 2
mova_pool:
    .long 0

! A block of 48 instructions ending with STS MACL,R5, and one of 47 that
! the rules end before a delayed branch.
blk_48_sts:
    .rept 47
    add #1, r1
    .endr
    sts macl, r5
    rts
    nop
blk_47:
    .rept 47
    add #3, r2
    .endr
    rts
    nop

! The kinds that compiled code and the console's libraries add: T set and
! cleared around carry chains, overflow arithmetic, SWAP.W, DMULU.L, MAC
! clearing and the control registers.
blk_flags:
    clrt
    addc r1, r2
    sett
    addc r3, r4
    addv r5, r6
    addv r7, r7
    subv r8, r9
    negc r10, r11
    negc r12, r12
    shal r13
    swap.w r14, r1
    swap.w r2, r2
    dmulu.l r3, r4
    sts mach, r5
    clrmac
    sts macl, r6
    ldc r7, gbr
    stc gbr, r8
    ldc r9, vbr
    stc vbr, r10
    stc sr, r11
    rts
    nop

! GBR-relative loads and stores and the byte forms at GBR + R0, here in
! high work RAM, then on a device through the memory functions.
blk_gbr:
    mov.b @(3, gbr), r0
    mov r0, r6
    mov.w @(6, gbr), r0
    mov r0, r7
    mov.l @(8, gbr), r0
    mov r0, r8
    mov.b r0, @(1, gbr)
    mov.w r0, @(10, gbr)
    mov.l r0, @(12, gbr)
    mov #5, r0
    and.b #0xF0, @(r0, gbr)
    or.b #0x81, @(r0, gbr)
    xor.b #0x3C, @(r0, gbr)
    tst.b #0x10, @(r0, gbr)
    movt r9
    tas.b @r1
    movt r10
    tas.b @r4
    rts
    nop
blk_gbr_io:
    ldc r4, gbr
    mov.l @(4, gbr), r0
    mov r0, r6
    mov.w r0, @(8, gbr)
    mov #2, r0
    or.b #0x40, @(r0, gbr)
    tst.b #0x40, @(r0, gbr)
    rts
    movt r7

! The control registers through the stack.
blk_control_stack:
    stc.l gbr, @-r15
    stc.l vbr, @-r15
    stc.l sr, @-r15
    ldc.l @r15+, sr
    ldc.l @r15+, vbr
    ldc.l @r15+, gbr
    ldc.l @r1+, gbr
    rts
    ldc.l @r2+, vbr

! Multiply and accumulate from every region, the same register twice too.
blk_mac:
    clrmac
    mac.w @r1+, @r2+
    mac.w @r1+, @r2+
    mac.l @r1+, @r2+
    mac.w @r3+, @r3+
    mac.l @r5+, @r5+
    mac.w @r4+, @r1+
    sts mach, r6
    sts macl, r7
    rts
    nop

! Return from an exception, the slot running under the restored SR; and
! a call through BSRF.
blk_rte:
    add #1, r1
    rte
    mov.l r1, @-r15
blk_bsrf:
    bsrf r0
    add #2, r1
