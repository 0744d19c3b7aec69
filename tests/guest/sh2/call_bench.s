! The guest-call benchmark's loop: the function main calls the leaf routine
! through BSR again and again and counts the calls in r7. Translated, every
! pass is one guest call made as a native call and its straight return.
    .text
    .global _start
_start:
    mov     #0, r7
    .global main
main:
    bsr     leaf
    nop
    bra     main
    add     #1, r7

    .global leaf
leaf:
    rts
    nop
