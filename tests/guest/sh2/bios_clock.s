! The system-clock change: the caller's SR (mask 3, T set) comes back when
! the NMI that ends the change returns to it.
    .include "sh2/bios_macros.inc"
    .text
    .global _start
_start:
    li results, r14
    mov #0x31, r0
    ldc r0, sr
    mov #1, r4
    bios 0x06000320
changed:
    stc sr, r1
    put r1
    li 0x06000324, r1
    mov.l @r1, r2
    put r2
    finish

    .align 2
results:
    .space 16
