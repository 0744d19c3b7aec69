! A start-up program written the way the console's C compilers and
! libraries write code: a C start-up that clears the BSS and jumps to main
! with GBR set in the jump's delay slot, functions with stack frames (STS.L PR,@-R15, callee-saved
! registers, a frame pointer) and their constant pools after them, a main
! loop that waits for the vertical blank by reading VDP2's status through
! GBR, a switch through a BRAF jump table, calls through JSR @Rn and a
! function pointer table and through BSRF, 64-bit sums with CLRT/ADDC and
! SETT/SUBC chains, DMULU.L/DMULS.L fixed point, SWAP.W packing, a MAC.W dot
! product loop, flag bytes through AND.B/OR.B/XOR.B/TST.B @(R0,GBR), TAS.B,
! and a V-blank handler that saves GBR, MACH and MACL, counts through GBR
! and returns with RTE. Every frame's work is seeded by the V-blank count,
! which the handler bumps.
    .text
    .global _start
_start:
    mov.l   .Lstack, r15
    mov.l   .Lbss, r1
    mov.l   .Lbss_end, r2
    mov     #0, r0
.Lclear:
    mov.l   r0, @r1
    add     #4, r1
    cmp/hs  r2, r1
    bf      .Lclear
    ! Into main, which never returns, with GBR set in the jump's slot.
    mov.l   .Lmain, r4
    mov.l   .Lgbr, r0
    jmp     @r4
    ldc     r0, gbr
    .align 2
.Lstack:    .long 0x06003F00
.Lbss:      .long bss_start
.Lbss_end:  .long bss_end
.Lmain:     .long main
.Lgbr:      .long state

! The interrupt library: VBR on the vector table, the V-blank-in source
! unmasked in the SCU through GBR, every level accepted.
    .global irq_init
irq_init:
    mov.l   .Lvectors, r0
    ldc     r0, vbr
    stc.l   gbr, @-r15
    mov.l   .Lscu, r0
    ldc     r0, gbr
    mov.l   .Lims, r0
    mov.l   r0, @(0xA0, gbr)    ! IMS
    ldc.l   @r15+, gbr
    stc     sr, r0
    and     #0x0F, r0           ! mask 0
    ldc     r0, sr
    rts
    nop
    .align 2
.Lvectors:  .long scu_vectors - 0x100
.Lscu:      .long 0x25FE0000
.Lims:      .long 0xBFFE

! Waits for the start of the next vertical blank: out of the current one,
! then into the next, reading TVSTAT through GBR.
    .global wait_vblank
wait_vblank:
    stc.l   gbr, @-r15
    mov.l   .Lvdp2, r0
    ldc     r0, gbr
.Lin_blank:
    mov.w   @(4, gbr), r0
    tst     #8, r0
    bf      .Lin_blank
.Lout_blank:
    mov.w   @(4, gbr), r0
    tst     #8, r0
    bt      .Lout_blank
    rts
    ldc.l   @r15+, gbr
    .align 2
.Lvdp2:     .long 0x25F80000

    .global main
main:
    mov.l   r14, @-r15
    mov.l   r13, @-r15
    mov.l   r12, @-r15
    mov.l   r11, @-r15
    sts.l   pr, @-r15
    add     #-8, r15
    mov     r15, r14
    mov.l   .Lirq_init, r1
    jsr     @r1
    nop
    mov.l   .Lstate, r13
    mov.l   .Lobjects, r12
    mov     r12, r4
    mov.l   .Lcount, r5
    mov.l   .Linit, r1
    jsr     @r1
    nop
.Lframe:
    mov.l   .Lwait, r1
    jsr     @r1
    nop
    mov.l   @(0, r13), r11      ! the V-blank count seeds the frame
    mov.l   r11, @(0, r14)
    ! switch (count & 3)
    mov     #3, r1
    and     r11, r1
    add     r1, r1
    mova    .Ljump, r0
    mov.w   @(r0, r1), r1
    braf    r1
    nop
.Ljump_base:
    .align 2
.Ljump:
    .word   .Lcase0 - .Ljump_base, .Lcase1 - .Ljump_base
    .word   .Lcase2 - .Ljump_base, .Lcase3 - .Ljump_base
.Lcase0:
    ! sum += count * 0x9E3779B9, 64 bits, with a CLRT/ADDC chain
    mov.l   .Lgolden, r1
    dmulu.l r11, r1
    sts     macl, r2
    sts     mach, r3
    mov.l   @(12, r13), r4      ! low
    mov.l   @(8, r13), r5       ! high
    clrt
    addc    r2, r4
    addc    r3, r5
    mov.l   r4, @(12, r13)
    bra     .Lswitch_end
    mov.l   r5, @(8, r13)
.Lcase1:
    ! diff -= count, 64 bits, with a SETT/SUBC chain (subtracting one more)
    mov.l   @(20, r13), r4
    mov.l   @(16, r13), r5
    mov     #0, r2
    sett
    subc    r11, r4
    subc    r2, r5
    mov.l   r4, @(20, r13)
    bra     .Lswitch_end
    mov.l   r5, @(16, r13)
.Lcase2:
    ! pack two halves with SWAP.W; flags through GBR
    mov     r11, r2
    swap.w  r2, r2
    mov.l   @(24, r13), r3
    extu.w  r3, r3
    or      r3, r2
    mov.l   r2, @(24, r13)
    stc.l   gbr, @-r15
    ldc     r13, gbr
    mov     #40, r0
    or.b    #0x81, @(r0, gbr)
    xor.b   #0x10, @(r0, gbr)
    tst.b   #0x10, @(r0, gbr)
    movt    r2
    and.b   #0xF3, @(r0, gbr)
    mov.l   r2, @(44, r13)
    bra     .Lswitch_end
    ldc.l   @r15+, gbr
.Lcase3:
    ! a call through the table of handlers: (count >> 2) & 3
    mov     r11, r0
    shlr2   r0
    and     #3, r0
    shll2   r0
    mov.l   .Lhandlers, r1
    mov.l   @(r0, r1), r1
    jsr     @r1
    mov     r11, r4
    mov.l   r0, @(28, r13)
.Lswitch_end:
    ! Every frame: one entry of the second table from the count, the
    ! objects moved, and the dot product of the two tables through a BSRF
    ! to a local routine.
    mov     r11, r0
    and     #127, r0
    add     r0, r0
    mov.l   .Ltable_b, r1
    mov.w   r11, @(r0, r1)
    mov     r12, r4
    mov.l   .Lcount, r5
    mov.l   .Lmove, r1
    jsr     @r1
    mov     r11, r6
    mov.l   r0, @(32, r13)
    mov.l   .Ltable_a, r4
    mov.l   .Ltable_b, r5
    mov.l   .Ldot_length, r6
    mov.l   .Ldot_offset, r1
    bsrf    r1
    nop
.Ldot_back:
    mov.l   r0, @(36, r13)
    ! Lock the frame record with TAS.B and publish the frame's results into
    ! VDP2 RAM.
    mov     r13, r4
    add     #48, r4
    tas.b   @r4
    movt    r1
    mov.l   r1, @(4, r14)
    mov     r13, r4
    mov.l   .Lvram, r5
    mov.l   .Lcopy, r1
    jsr     @r1
    mov     #12, r6
    mov     r13, r4
    add     #48, r4
    mov     #0, r0
    mov.b   r0, @r4
    bra     .Lframe
    nop
    .align 2
.Lirq_init:  .long irq_init
.Linit:      .long init_objects
.Lstate:     .long state
.Lobjects:   .long 0x00210000
.Lwait:      .long wait_vblank
.Lgolden:    .long 0x9E3779B9
.Lhandlers:  .long handlers
.Lcount:     .long 8192
.Lmove:      .long move_objects
.Ltable_a:   .long table_a
.Ltable_b:   .long 0x00230000
.Ldot_offset: .long dot_product - .Ldot_back
.Ldot_length: .long 1024
.Lvram:      .long 0x25E20000
.Lcopy:      .long copy_longs

! int dot_product(const short* a, const short* b, int n): MAC.W over the
! two tables, the 64-bit sum narrowed to 32 bits; MACH and MACL saved the
! way the libraries save them.
dot_product:
    sts.l   mach, @-r15
    sts.l   macl, @-r15
    clrmac
.Ldot_loop:
    mac.w   @r4+, @r5+
    dt      r6
    bf      .Ldot_loop
    sts     macl, r0
    lds.l   @r15+, macl
    rts
    lds.l   @r15+, mach

! void init_objects(object* o, int n): object i at (i, 2i), moving by
! ((i & 7) - 3, (i & 3) - 1).
init_objects:
    mov     #0, r1
.Linit_next:
    mov     r1, r0
    mov.w   r0, @(0, r4)
    shll    r0
    mov.w   r0, @(2, r4)
    mov     r1, r0
    and     #7, r0
    add     #-3, r0
    mov.w   r0, @(4, r4)
    mov     r1, r0
    and     #3, r0
    add     #-1, r0
    mov.w   r0, @(6, r4)
    add     #8, r4
    add     #1, r1
    cmp/eq  r5, r1
    bf      .Linit_next
    rts
    nop

! int move_objects(object* o, int n, int seed): each object is x, y (words)
! and dx, dy (words); it moves, bounces off 0 and 320 (x) or 224 (y), and
! the sum of the new positions comes back.
    .global move_objects
move_objects:
    mov.l   r14, @-r15
    mov.l   r13, @-r15
    sts.l   pr, @-r15
    mov     #0, r13
    mov.w   .Lright, r7
    mov.w   .Lbottom, r14
.Lmove_next:
    mov.w   @(0, r4), r0
    mov     r0, r1
    mov.w   @(4, r4), r0
    add     r0, r1
    cmp/pz  r1
    bf      .Lx_bounce
    cmp/gt  r7, r1
    bf      .Lx_ok
.Lx_bounce:
    neg     r0, r0
    mov.w   r0, @(4, r4)
    add     r0, r1
    add     r0, r1
.Lx_ok:
    mov     r1, r0
    mov.w   r0, @(0, r4)
    add     r1, r13
    mov.w   @(2, r4), r0
    mov     r0, r2
    mov.w   @(6, r4), r0
    add     r0, r2
    cmp/pz  r2
    bf      .Ly_bounce
    cmp/gt  r14, r2
    bf      .Ly_ok
.Ly_bounce:
    neg     r0, r0
    mov.w   r0, @(6, r4)
    add     r0, r2
    add     r0, r2
.Ly_ok:
    mov     r2, r0
    mov.w   r0, @(2, r4)
    add     r2, r13
    add     #8, r4
    dt      r5
    bf      .Lmove_next
    ! The seed scales the sum in 16.16 fixed point.
    dmuls.l r6, r13
    sts     macl, r0
    xtrct   r13, r0
    lds.l   @r15+, pr
    mov.l   @r15+, r13
    rts
    mov.l   @r15+, r14
.Lright:    .word 320
.Lbottom:   .word 224

! void copy_longs(const int* from, int* to, int n)
    .global copy_longs
copy_longs:
    mov.l   @r4+, r0
    mov.l   r0, @r5
    dt      r6
    bf/s    copy_longs
    add     #4, r5
    rts
    nop

! The handlers of case 3: each takes the count in r4.
handler_square:
    rts
    mul.l   r4, r4
handler_mix:
    mov     r4, r0
    rotl    r0
    rts
    xor     r4, r0
handler_average:
    mov     r4, r0
    add     #100, r0
    rts
    shar    r0
handler_negate:
    rts
    neg     r4, r0
    .align 2
handlers:
    .long handler_square, handler_mix, handler_average, handler_negate

! The V-blank-in handler: counts through GBR, calls a routine, masks the
! source again in the SCU and returns with RTE.
vblank:
    mov.l   r0, @-r15
    mov.l   r1, @-r15
    mov.l   r4, @-r15
    sts.l   pr, @-r15
    sts.l   macl, @-r15
    stc.l   gbr, @-r15
    mov.l   .Lh_state, r0
    ldc     r0, gbr
    mov.l   @(0, gbr), r0
    add     #1, r0
    mov.l   r0, @(0, gbr)
    mov     r0, r4
    mov.l   .Lh_hash, r1
    jsr     @r1
    nop
    mov.l   r0, @(52, gbr)
    mov.l   .Lh_scu, r0
    ldc     r0, gbr
    mov.l   .Lh_ims, r0
    mov.l   r0, @(0xA0, gbr)    ! IMS again: taking the interrupt masked it
    ldc.l   @r15+, gbr
    lds.l   @r15+, macl
    lds.l   @r15+, pr
    mov.l   @r15+, r4
    mov.l   @r15+, r1
    mov.l   @r15+, r0
    rte
    nop
    .align 2
.Lh_state:  .long state
.Lh_hash:   .long hash
.Lh_scu:    .long 0x25FE0000
.Lh_ims:    .long 0xBFFE

! int hash(int x): a multiplicative hash through MUL.L.
hash:
    mov.l   .Lhash_k, r0
    mul.l   r4, r0
    sts     macl, r0
    swap.w  r0, r1
    rts
    xor     r1, r0
    .align 2
.Lhash_k:   .long 0x01000193

! Vectors 0x40 (V-blank in) to 0x4D.
    .align 2
scu_vectors:
    .long vblank, unexpected, unexpected, unexpected
    .long unexpected, unexpected, unexpected, unexpected
    .long unexpected, unexpected, unexpected, unexpected
    .long unexpected, unexpected
unexpected:
    mov.l   r0, @-r15
    mov.l   .Lu_state, r0
    mov.l   r1, @-r15
    mov.l   @(56, r0), r1
    add     #1, r1
    mov.l   r1, @(56, r0)
    mov.l   @r15+, r1
    mov.l   @r15+, r0
    rte
    nop
    .align 2
.Lu_state:  .long state

! The second dot product table, here in high work RAM; the first one and the
! objects lie in low work RAM, filled by the C start-up's BSS clear and the
! frames' results.
    .align 2
table_a:
    .rept 512
    .word 0x1234, -0x0567
    .endr

! V-blank count, 64-bit sum (high, low), 64-bit difference (high, low),
! packed halves, last handler result, object sum, dot product, flags byte
! (+40), its test, the lock byte (+48), the handler's hash (+52),
! unexpected interrupts (+56).
    .balign 64
    .global state
state:
    .long 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
bss_start:
    .space 256
bss_end:
