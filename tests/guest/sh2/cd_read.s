! Reads the disc's first two sectors as a game does: plays FAD 150 for two
! sectors, waits for the play's end, asks for the buffered sectors, copies
! them from the data port with long-word reads, ends the transfer and keeps
! the CD block's answer (CR1, CR2) and its sector count afterwards.

! A command whose CR2 and CR3 are 0: CR1 from a word at label; r0 is 0 after
! it, and the caller writes CR4.
    .macro command label
    mov.w   \label, r0
    mov.w   r0, @r9
    mov     #0, r0
    mov.w   r0, @(4, r9)
    mov.w   r0, @(8, r9)
    .endm

    .text
    .global _start
_start:
    mov.l   hirq_address, r8
    mov.l   cr1_address, r9
    mov.l   data_address, r10
    mov.l   buffer_address, r11
    mov.l   result_address, r12
    mov     #0, r0
    mov.w   r0, @r8                 ! clear every flag

    ! play: start FAD 150, two sectors
    mov.w   play_cr1, r0
    mov.w   r0, @r9
    mov.w   play_cr2, r0
    mov.w   r0, @(4, r9)
    mov.w   play_cr3, r0
    mov.w   r0, @(8, r9)
    mov     #2, r0
    mov.w   r0, @(12, r9)
    mov.w   pend, r1
wait_pend:
    mov.w   @r8, r0
    tst     r1, r0
    bt      wait_pend

    ! get sector data: offset 0, partition 0, two sectors
    command get_cr1
    mov     #2, r0
    mov.w   r0, @(12, r9)
    mov     #2, r1                  ! DRDY
wait_drdy:
    mov.w   @r8, r0
    tst     r1, r0
    bt      wait_drdy

    mov.w   long_words, r2
copy:
    mov.l   @r10, r0
    mov.l   r0, @r11
    dt      r2
    bf/s    copy
    add     #4, r11

    ! end data transfer
    command end_cr1
    mov.w   r0, @(12, r9)
    mov.w   ehst, r1
wait_ehst:
    mov.w   @r8, r0
    tst     r1, r0
    bt      wait_ehst
    mov.w   @r9, r0
    mov.w   r0, @r12
    mov.w   @(4, r9), r0
    mov.w   r0, @(2, r12)
    mov.w   @(12, r9), r0           ! CR4 last: the response is read

    ! get sector number: the plain get keeps both sectors
    command number_cr1
    mov.w   r0, @(12, r9)
    mov.w   @(12, r9), r0
    mov.w   r0, @(4, r12)

    .global done
done:
    bra     done
    nop

    .align 1
play_cr1:   .word 0x1080
play_cr2:   .word 150
play_cr3:   .word 0x0080
get_cr1:    .word 0x6100
end_cr1:    .word 0x0600
number_cr1: .word 0x5100
pend:       .word 0x0010
ehst:       .word 0x0080
long_words: .word 1024

    .align 2
hirq_address:   .long 0x25890008
cr1_address:    .long 0x25890018
data_address:   .long 0x25818000
buffer_address: .long buffer
result_address: .long result

    .align 2
    .global result
result:
    .space 8
    .global buffer
buffer:
    .space 4096
