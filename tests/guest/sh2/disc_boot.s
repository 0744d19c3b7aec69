! The test discs' boot code, as the disc maker writes it at byte 0xE00 of the
! boot area: a jump to the start-up program. The long holds its own link
! address, which stands for the load address.
    .text
    .global _start
_start:
    mov.l   target, r0
    jmp     @r0
    nop
    nop
    .align 2
target:
    .long   _start
