! Logic and shifts: AND, OR, XOR and TST in register, immediate and
! byte-in-memory forms, NOT, TAS, the rotates and the shifts with their T.
    .include "sh2/interp_macros.inc"
    .text
    .global _start
_start:
    mov.l results_at, r14
    mov.l bits_a, r1         ! 0xF0F0A5A5
    mov.l bits_b, r2         ! 0x0FF0FF00

    mov r1, r3
    and r2, r3
    put r3
    mov r1, r3
    or r2, r3
    put r3
    mov r1, r3
    xor r2, r3
    put r3
    not r1, r3
    put r3
    mov r1, r0
    and #0x3C, r0            ! immediates are zero-extended
    put r0
    mov r1, r0
    or #0x80, r0
    put r0
    mov r1, r0
    xor #0xFF, r0
    put r0

    ! Byte forms at GBR + R0.
    mov.l bytes_at, r4
    ldc r4, gbr
    mov #0, r0
    and.b #0x0F, @(r0,gbr)
    mov #1, r0
    or.b #0x81, @(r0,gbr)
    mov #2, r0
    xor.b #0xFF, @(r0,gbr)
    mov #3, r0
    tst.b #0x10, @(r0,gbr)   ! byte 0x10: not zero
    movt r5
    put r5
    tst.b #0x01, @(r0,gbr)
    movt r5
    put r5

    ! TST leaves its operands.
    tst r1, r2
    movt r5
    put r5
    mov #0x0F, r6
    mov.l bits_c, r7         ! 0xF0
    tst r6, r7
    movt r5
    put r5
    mov #0x5A, r0
    tst #0xA5, r0
    movt r5
    put r5

    ! TAS: T from the old byte, bit 7 set afterwards.
    mov r4, r6
    add #4, r6
    tas.b @r6
    movt r5
    put r5
    add #1, r6
    tas.b @r6
    movt r5
    put r5

    ! Rotates and shifts, T after each. T is first set against the T each
    ! must produce, so one that leaves T alone shows: all of them give 1
    ! from 0x80000001 with T clear, and 0 from 0x7FFFFFFE with T set.
    .irp insn, rotcl, rotcr, rotl, rotr, shal, shar, shll, shlr
    mov.l bits_d, r3
    clrt
    \insn r3
    movt r5
    put r3
    put r5
    .endr
    .irp insn, rotcl, rotcr, rotl, rotr, shal, shar, shll, shlr
    mov.l bits_e, r3
    sett
    \insn r3
    movt r5
    put r3
    put r5
    .endr
    ! The multi-bit shifts leave T alone.
    sett
    mov.l bits_a, r3
    shll2 r3
    put r3
    mov.l bits_a, r3
    shll8 r3
    put r3
    mov.l bits_a, r3
    shll16 r3
    put r3
    mov.l bits_a, r3
    shlr2 r3
    put r3
    mov.l bits_a, r3
    shlr8 r3
    put r3
    mov.l bits_a, r3
    shlr16 r3
    put r3
    movt r5
    put r5
    finish

    .align 2
results_at: .long results
bytes_at:   .long bytes
bits_a:     .long 0xF0F0A5A5
bits_b:     .long 0x0FF0FF00
bits_c:     .long 0xF0
bits_d:     .long 0x80000001
bits_e:     .long 0x7FFFFFFE
bytes:
    .byte 0xAB, 0x10, 0x3C, 0x10, 0x00, 0x42, 0, 0
results:
    .space 256
