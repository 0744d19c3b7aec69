! The test discs' boot code, as the disc maker writes it at byte 0xE00 of the
! boot area: a jump to the start-up program. Linked here at 0x06004000, the
! long holds that address as the load address.
    .text
    .global _start
_start:
    mov.l   target, r0
    jmp     @r0
    nop
    nop
    .align 2
target:
    .long   0x06004000
