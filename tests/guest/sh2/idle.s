! The master's wait for tests that run the machine's devices without a
! program: a branch to itself.
    .text
    .global _start
_start:
    bra     _start
    nop
