! The interpreter benchmark's loop: loads, ALU work, stores, a compare with
! an untaken branch and a counted inner loop closed by a delayed branch.
! r7 counts inner iterations; each is 11 instructions, and every 16 of them
! the outer loop adds 4 more.
    .text
    .global _start
_start:
    mov.l buffer_at, r1
    mov #0, r0
    mov #0, r7
    mov #1, r3
outer:
    mov r1, r2
    mov #16, r9
inner:
    mov.l @r2, r4
    add r3, r4
    xor r4, r3
    mov.l r4, @r2
    add #4, r2
    cmp/eq r2, r0
    bt never
    rotl r3
    dt r9
    bf/s inner
    add #1, r7
    bra outer
    nop
never:
    bra never
    nop

    .align 2
buffer_at: .long buffer
buffer:
    .space 64
