! The front end's start-up program: a known pattern in both work RAMs, then
! a counter that goes up for as long as the machine runs.
    .include "sh2/bios_macros.inc"

    .text
    .global _start
_start:
    li 0x06010000, r1
    li 0x5A5A0000, r2
    mov #64, r3
fill:
    mov.l r2, @r1
    add #1, r2
    add #4, r1
    dt r3
    bf fill
    li 0x00210000, r1
    li 0xC0DEF00D, r2
    mov.l r2, @r1
    li 0x06010100, r1
    .global loop
loop:
    mov.l @r1, r0
    add #1, r0
    mov.l r0, @r1
    bra loop
    nop
    .global loop_end
loop_end:
