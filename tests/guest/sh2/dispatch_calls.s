! A program whose routines the dispatcher tests translate by hand (their
! addresses are fixed with .org): caller calls leaf and adds up its results,
! looper calls spin, which counts r1 down in a loop, and done loops on
! itself. The main part, run by discovery, calls caller, loads a new
! version of leaf's second instruction the way the game loads an overlay,
! calls caller again, then looper, then the BIOS semaphore service twice.
    .text
    .global _start
_start:
    mov.l stack, r15
    mov.l results, r14
    mov #0, r8
    mov.l caller_p, r9
    jsr @r9
    nop
    mov.l r0, @r14
    mov.l leaf_p, r1
    mov.w patch, r0
    mov.w r0, @(2, r1)      ! add #1,r0 in place of add r0,r0
    jsr @r9
    nop
    mov.l r0, @(4, r14)
    mov.l looper_p, r9
    jsr @r9
    nop
    mov.l r0, @(8, r14)
    mov.l semaphore_p, r9
    mov #3, r4
    jsr @r9
    nop
    mov.l r0, @(12, r14)
    jsr @r9
    mov #3, r4
    mov.l r0, @(16, r14)
    bra done
    nop

    .align 2
stack:
    .long 0x060FFF00
results:
    .long result_area
caller_p:
    .long caller
leaf_p:
    .long leaf
looper_p:
    .long looper
semaphore_p:
    .long 0x0000103C
patch:
    .word 0x7001

    .org 0x180
    .global done
done:
    bra done
    nop

    .org 0x200
    .global caller
caller:
    sts.l pr, @-r15
    mov #5, r4
    bsr leaf
    nop
    .global caller_back
caller_back:
    add r0, r8
    mov r8, r0
    lds.l @r15+, pr
    rts
    nop

    .org 0x300
    .global leaf
leaf:
    mov r4, r0
    add r0, r0
    rts
    nop

    .org 0x400
    .global looper
looper:
    sts.l pr, @-r15
    mov #100, r1
    bsr spin
    nop
    .global looper_back
looper_back:
    mov r2, r0
    lds.l @r15+, pr
    rts
    nop

    .org 0x500
    .global spin
spin:
    mov #0, r2
    .global spin_loop
spin_loop:
    add #1, r2
    dt r1
    bf spin_loop
    rts
    nop

    .org 0x700
    .global result_area
result_area:
    .space 32
