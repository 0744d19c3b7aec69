! A program that asks the SMPC for a clock change over and over, without
! waiting: each change resets the video timing to line 0 about 117 lines
! after the last, so the frame-done line is never reached. The NMI that
! ends each change returns at once.
    .text
    .global _start
_start:
    mov.l   stack_top, r15
    mov.l   vector_base, r0
    ldc     r0, vbr
    mov.l   comreg_address, r1
    mov     #0x0F, r0            ! CKCHG320
    .global main
main:
    mov.b   r0, @r1              ! taken whenever no command is under way
    bra     main
    nop

nmi:
    rte
    nop

    .align 2
stack_top:          .long 0x06003F00
vector_base:        .long vectors
comreg_address:     .long 0x2010001F

! Vectors 0 to 11; only the NMI (11) is taken.
vectors:
    .long 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nmi
