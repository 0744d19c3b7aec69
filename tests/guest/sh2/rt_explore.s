! A small call graph for static discovery: calls through literals, BSR,
! conditional branches, jumps that must not be followed, a block that stops
! at SLEEP and a run of filled memory.
    .text
    .global _start
_start:
    mov.l fn_c_at, r1
    jsr @r1
    nop
    .global after_call
after_call:
    bsr sub_b
    nop
    .global after_bsr
after_bsr:
    bt stopper
    bf/s filled
    nop
    bra tail
    nop
    .global sub_b
sub_b:
    rts
    nop
    .global fn_c
fn_c:
    mov #1, r0
    rts
    nop
    .global stopper
stopper:
    nop
    sleep
    .global past_stopper
past_stopper:
    rts
    nop
    .global filled
filled:
    .rept 48
    nop
    .endr
    .global tail
tail:
    mov.l low_at, r2          ! low work RAM: not followed
    jsr @r2
    nop
    .global tail2
tail2:
    mov.l never_at, r5
    mov #0, r5                ! r5 changed after the load: not followed
    jsr @r5
    nop
    .global tail3
tail3:
    mov.l cached_at, r6       ! cache-through address: followed
    jmp @r6
    nop
    .global fn_e
fn_e:
    rts
    nop
    .global never
never:
    rts
    nop
    .align 2
fn_c_at:
    .long fn_c
low_at:
    .long never - 0x06000000 + 0x00200000
never_at:
    .long never
cached_at:
    .long fn_e + 0x20000000
