! Data transfer: every MOV addressing form, PC-relative loads, MOVA, MOVT,
! SWAP and XTRCT, and the register pairs where n = m. Loaded values go to
! the result list; stores land in the scratch area.
    .include "sh2/interp_macros.inc"
    .text
    .global _start
_start:
    mov.l results_at, r14
    mov.l data_at, r1
    mov.l scratch_at, r5

    ! Loads sign-extend bytes and words.
    mov.b @r1, r2
    put r2
    mov.w @r1, r2
    put r2
    mov.l @r1, r2
    put r2
    mov #4, r0
    mov.b @(r0,r1), r2
    put r2
    mov.w @(r0,r1), r2
    put r2
    mov.l @(r0,r1), r2
    put r2
    mov.b @(3,r1), r0
    put r0
    mov.w @(6,r1), r0
    put r0
    mov.l @(8,r1), r3
    put r3
    ldc r1, gbr
    mov.b @(5,gbr), r0
    put r0
    mov.w @(10,gbr), r0
    put r0
    mov.l @(12,gbr), r0
    put r0

    ! Post-increment: the address register steps by the size.
    mov r1, r6
    mov.b @r6+, r2
    mov.w @r6+, r3
    mov.l @r6+, r4
    put r6
    ! With n = m the register holds the loaded value, not incremented.
    mov r1, r3
    add #8, r3
    mov.l @r3+, r3
    put r3

    ! Stores of every form into the scratch area.
    mov.l pattern, r2
    mov.b r2, @r5
    mov r5, r6
    add #2, r6
    mov.w r2, @r6
    mov r5, r6
    add #4, r6
    mov.l r2, @r6
    mov #8, r0
    mov.b r2, @(r0,r5)
    mov #10, r0
    mov.w r2, @(r0,r5)
    mov #44, r0
    mov.l r2, @(r0,r5)
    mov r2, r0
    mov.b r0, @(15,r5)
    mov.w r0, @(18,r5)
    mov.l r2, @(20,r5)
    ldc r5, gbr
    mov.b r0, @(24,gbr)
    mov.w r0, @(26,gbr)
    mov.l r0, @(28,gbr)
    ! Pre-decrement, including n = m: the stored value is the old register.
    mov r5, r6
    add #40, r6
    mov.l r2, @-r6
    mov.w r2, @-r6
    mov.b r2, @-r6
    put r6
    mov r5, r3
    add #44, r3
    mov.l r3, @-r3
    put r3

    ! Immediates, PC-relative loads and MOVA.
    mov #-2, r2
    put r2
    mov #127, r2
    put r2
    mov.w word_literal, r2
    put r2
    mov.l long_literal, r2
    put r2
    mova long_literal, r0
    put r0

    ! MOVT, SWAP, XTRCT.
    sett
    movt r2
    put r2
    clrt
    movt r2
    put r2
    mov.l pattern, r3
    swap.b r3, r2
    put r2
    swap.w r3, r2
    put r2
    mov.l other, r2
    xtrct r3, r2
    put r2
    mov r3, r4
    put r4
    finish

    .align 2
results_at: .long results
data_at:    .long data
scratch_at: .long scratch
pattern:    .long 0x12345678
other:      .long 0xAABBCCDD
long_literal: .long 0xCAFEF00D
word_literal: .word 0x8001
    .align 2
data:
    .byte 0x80, 0x81, 0x82, 0x83, 0x04, 0x85, 0x06, 0x87
    .byte 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88
scratch:
    .space 48
results:
    .space 256
