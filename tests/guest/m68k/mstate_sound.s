| The sound CPU's share of the save-state tests: a pseudo-random sequence
| written round a 4 KiB ring in sound RAM, with a count of the passes.
    .include "m68k/m68k_boot.inc"

start:
    move.l #12345, %d0
    lea 0x10000, %a0
    moveq #0, %d2
loop:
    mulu.w #25173, %d0
    add.l #13849, %d0
    move.w %d0, 0(%a0,%d2.w)
    addq.w #2, %d2
    and.w #0x0FFE, %d2
    addq.l #1, passes
    bra.s loop

    .align 2
    .global passes
passes: .long 0
