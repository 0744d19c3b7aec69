! Loads a code overlay the way the game does: copies three halfwords of
! code (mov #1,r0; rts; nop) over the translated code at 0x06010000 with
! ordinary word stores, then waits at done.
    .text
    .global _start
_start:
    mov.l target, r1
    mova overlay, r0
    mov r0, r2
    mov #3, r3
1:  mov.w @r2+, r0
    mov.w r0, @r1
    dt r3
    bf/s 1b
    add #2, r1
done:
    bra done
    nop

    .align 2
target:
    .long 0x06010000
overlay:
    .word 0xE001, 0x000B, 0x0009
