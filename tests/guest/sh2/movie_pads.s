! Reads both pads once a frame the way a game does (status, then a continue
! request for the pad data) and folds every pad report into a running sum,
! so that the machine's memory depends on each frame's input.
    .include "sh2/smpc_macros.inc"
    .text
    .global _start
_start:
    smpc_registers
    mov.l   sum_address, r8
next_frame:
    smpc_intback_status_and_pads
    mov     #-128, r0
    mov.b   r0, @r11             ! IREG0: continue
    smpc_wait
    ! sum := sum x 31 + byte, over OREG0-OREG7 (both pads' reports)
    mov     r12, r1
    mov     #8, r2
    mov.l   @r8, r3
fold:
    mov.b   @r1, r0
    extu.b  r0, r0
    mov     r3, r4
    shll2   r3
    shll2   r3
    shll    r3
    sub     r4, r3
    add     r0, r3
    dt      r2
    bf/s    fold
    add     #2, r1
    mov.l   r3, @r8
    mov.l   @(4, r8), r0
    add     #1, r0
    bra     next_frame
    mov.l   r0, @(4, r8)

    smpc_register_pool
sum_address:
    .long   sum

    .align 2
    .global sum
sum:
    .long   0
    .global reports
reports:
    .long   0
