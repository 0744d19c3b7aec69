! Interrupt acceptance. main spins while the tests raise requests; each
! vector has its own handler label, so the entered handler names the request
! that won. accept_forms holds every control-register move, each followed by
! a NOP, plus one plain move as the control case.
    .include "sh2/interp_macros.inc"
    .text
    .global _start
_start:
main:
    add #1, r8
    add #1, r8
    add #1, r8
    bra main
    nop

lower_mask:
    mov #0x40, r0
    ldc r0, sr               ! mask 4: a level-5 request becomes pending
    nop                      ! ...but is taken only after this one
    nop
    bra end
    nop

sleep_at:
    sleep
after_sleep:
    add #1, r8
    finish

branch_at:
    bra branch_target
    add #1, r8
    add #16, r8              ! skipped
branch_target:
    bra end
    nop

accept_forms:
    ldc r2, gbr
    nop
    ldc r2, sr
    nop
    ldc r2, vbr
    nop
    lds r2, mach
    nop
    lds r2, macl
    nop
    lds r2, pr
    nop
    stc gbr, r4
    nop
    stc sr, r4
    nop
    stc vbr, r4
    nop
    sts mach, r4
    nop
    sts macl, r4
    nop
    sts pr, r4
    nop
    ldc.l @r3+, gbr
    nop
    ldc.l @r3+, sr
    nop
    ldc.l @r3+, vbr
    nop
    lds.l @r3+, mach
    nop
    lds.l @r3+, macl
    nop
    lds.l @r3+, pr
    nop
    stc.l gbr, @-r5
    nop
    stc.l sr, @-r5
    nop
    stc.l vbr, @-r5
    nop
    sts.l mach, @-r5
    nop
    sts.l macl, @-r5
    nop
    sts.l pr, @-r5
    nop
accept_plain:
    mov r2, r4
    nop

! Returns to the interrupted code, counting entries in r9.
h_return:
    add #1, r9
    rte
    nop
h_nmi:
    bra h_nmi
    nop
h_external_a:
    bra h_external_a
    nop
h_external_b:
    bra h_external_b
    nop
h_divider:
    bra h_divider
    nop
h_dma0:
    bra h_dma0
    nop
h_dma1:
    bra h_dma1
    nop
h_capture:
    bra h_capture
    nop
h_compare:
    bra h_compare
    nop
h_overflow:
    bra h_overflow
    nop
h_none:
    bra h_none
    nop

    .align 2
scratch:
    .space 32

    .balign 1024
vectors:
    .rept 11
    .long h_none
    .endr
    .long h_nmi              ! 11
    .rept 64 - 12
    .long h_none
    .endr
    .long h_external_a       ! 64
    .long h_external_b       ! 65
    .long h_return           ! 66
    .long h_none             ! 67
    .long h_none             ! 68
    .long h_none             ! 69
    .long h_divider          ! 70
    .long h_dma0             ! 71
    .long h_dma1             ! 72
    .long h_capture          ! 73
    .long h_compare          ! 74
    .long h_overflow         ! 75
