! A program whose cycle count is known by hand: every multi-cycle kind of
! the decode table, a counted loop, taken and untaken conditional branches,
! a call, a TRAPA with its RTE. The tests enter with VBR at vectors.
    .include "sh2/interp_macros.inc"
    .text
    .global _start
_start:
    mova data, r0            ! 1
    mov r0, r4               ! 1
    mov r0, r5               ! 1
first_mac:
    mac.w @r4+, @r5+         ! 3
    mac.l @r4+, @r5+         ! 3
    dmuls.l r1, r2           ! 2
    dmulu.l r1, r2           ! 2
    mul.l r1, r2             ! 2
    mov r0, r6               ! 1
    add #16, r6              ! 1
    ldc.l @r6+, gbr          ! 3
    stc.l gbr, @-r6          ! 3
    lds.l @r6+, pr           ! 1
    sts.l pr, @-r6           ! 1
    tas.b @r6                ! 4
    mov #0, r0               ! 1
    and.b #1, @(r0,gbr)      ! 3
    tst.b #1, @(r0,gbr)      ! 3
    mov #3, r1               ! 1
loop:
    dt r1                    ! 1, three times
    bf loop                  ! 2, taken twice and not taken once
    bt/s over                ! 2, taken
    nop                      ! 1
    nop
over:
    bf next                  ! 2, not taken
next:
bsr_at:
    bsr sub                  ! 2
    nop                      ! 1
    trapa #0x21              ! 1
    bra end                  ! 2
    nop                      ! 1
sub:
    rts                      ! 2
    nop                      ! 1
h_trap:
    rte                      ! 4
    nop                      ! 1
    finish

    .align 2
data:
    .long 0x00010002, 0x00030004, 0x00000005, 0x00000006
    .long data               ! loaded into GBR
    .long 0

    .balign 1024
vectors:
    .rept 0x21
    .long end
    .endr
    .long h_trap             ! 0x21
