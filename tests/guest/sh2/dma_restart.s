! DMA transfers that start their own channel again, and a table that never
! ends, written the way a C library writes its DMA calls: a helper taking
! its arguments in r4-r7 and the stack, with a frame; the SCU reached
! GBR-relative, the on-chip registers through a sign-extended base.
!   1. SCU channel 0, direct: its four bytes are a GO word written into its
!      own D0EN.
!   2. SCU channel 1, indirect: a table whose entries never carry the end
!      mark (the memory after the two written entries is zero).
!   3. SH-2 DMA channel 0: one long word, a CHCR value with DE set, copied
!      into its own CHCR.
!   4. SH-2 DMA channel 1: one long word copied into DMAOR, which starts the
!      channels again.
! After each the program counts a step; then it keeps the SCU's IST as it
! reads it and spins.
    .text
    .global _start
_start:
    mov.l   stack_top, r15
    mov.l   scu_base, r0
    ldc     r0, gbr

    ! 1. scu_start(0, go_word, D0EN, 4, register start)
    mov     #7, r0
    mov.l   r0, @-r15
    mov     #0, r4
    mov.l   go_word_address, r5
    mov.l   d0en_address, r6
    bsr     scu_start
    mov     #4, r7
    add     #4, r15
    bsr     count_step
    nop

    ! 2. scu_start(0x20, 0, table, 0, indirect, keep the table address)
    mov.l   indirect_mode, r0
    mov.l   r0, @-r15
    mov     #0x20, r4
    mov     #0, r5
    mov.l   table_address, r6
    bsr     scu_start
    mov     #0, r7
    add     #4, r15
    bsr     count_step
    nop

    ! 3. SH-2 channel 0: CHCR0 := the word that it copies into CHCR0.
    mov     #-128, r1            ! 0xFFFFFF80: SAR0
    mov     #1, r0
    mov.l   r0, @(48, r1)        ! DMAOR: DME
    mov.l   chcr_word_address, r0
    mov.l   r0, @(0, r1)         ! SAR0
    mov     #-116, r0            ! 0xFFFFFF8C: CHCR0 itself
    mov.l   r0, @(4, r1)         ! DAR0
    mov     #1, r0
    mov.l   r0, @(8, r1)         ! TCR0: one long word
    mov.l   chcr_word, r0
    mov.l   r0, @(12, r1)        ! CHCR0: start
    bsr     count_step
    nop

    ! 4. SH-2 channel 1: DMAOR := DME, which runs channel 1 again.
    mov     #-128, r1
    mov.l   dmaor_word_address, r0
    mov.l   r0, @(16, r1)        ! SAR1
    mov     #-80, r0             ! 0xFFFFFFB0: DMAOR
    mov.l   r0, @(20, r1)        ! DAR1
    mov     #1, r0
    mov.l   r0, @(24, r1)        ! TCR1
    mov.l   chcr_word, r0
    mov.l   r0, @(28, r1)        ! CHCR1: start
    bsr     count_step
    nop

    mov.l   @(0xA4, gbr), r0     ! IST
    mov.l   ist_seen_address, r1
    mov.l   r0, @r1
    .global main
main:
    bra     main
    nop

! scu_start(offset r4, read r5, write r6, count r7, mode on the stack): one
! SCU channel set up register by register, its mode last, then enabled and
! started.
scu_start:
    mov.l   r14, @-r15
    sts.l   pr, @-r15
    mov     r15, r14
    mov.l   @(8, r14), r3        ! the mode, above the saved r14 and pr
    stc     gbr, r0
    add     r4, r0               ! the channel's registers
    mov.l   r5, @(0, r0)         ! DxR
    mov.l   r6, @(4, r0)         ! DxW
    mov.l   r7, @(8, r0)         ! DxC
    mov.w   step_and_go, r1
    mov.l   r1, @(12, r0)        ! DxAD: read +4, write +2
    mov.l   r3, @(20, r0)        ! DxMD
    mov.l   r1, @(16, r0)        ! DxEN: enable and go
    mov     r14, r15
    lds.l   @r15+, pr
    rts
    mov.l   @r15+, r14

count_step:
    mov.l   steps_address, r1
    mov.l   @r1, r0
    add     #1, r0
    rts
    mov.l   r0, @r1

step_and_go:            .word 0x0101
    .align 2
stack_top:              .long 0x06003F00
scu_base:               .long 0x25FE0000
d0en_address:           .long 0x25FE0010
indirect_mode:          .long 0x01000107   ! indirect, keep the table address, register start
go_word_address:        .long go_word
table_address:          .long table
chcr_word_address:      .long chcr_word
dmaor_word_address:     .long dmaor_word
steps_address:          .long steps
ist_seen_address:       .long ist_seen
chcr_word:              .long 0x00000801   ! long units, fixed addresses, DE

    .global go_word, dmaor_word, steps, ist_seen, pattern, copy, table
go_word:        .long 0x00000101
dmaor_word:     .long 0x00000001
steps:          .long 0
ist_seen:       .long 0
pattern:        .long 0x01234567, 0x89ABCDEF
copy:           .long 0, 0
! Two entries, neither the last; zeros follow (entries of 4,096 bytes from
! the ROM area to the ROM area, where writes are ignored).
table:
    .long 4, copy, pattern
    .long 4, copy + 4, pattern + 4
