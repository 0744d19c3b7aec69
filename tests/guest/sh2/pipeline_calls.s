! A start-up program for the translated-against-interpreted comparison: a
! main loop of subroutine calls (BSR, JSR through a register, a nested call
! that saves PR on the stack, RTS) over loops that write and read both work
! RAMs and VDP2 VRAM, and two SCU interrupt handlers (V-blank in, timer 0)
! that record how far the main loop had come. Whatever the loop computes is
! seeded by those counts, so an interrupt taken one instruction early or late
! shows in the RAM image.
    .include "sh2/pipeline_routines.inc"
    .text
    .global _start
_start:
    pipeline_start 20

    .global main
main:
    ! Low work RAM: 32 longs seeded by the V-blank count and the pass.
    mov.l   @(0, r14), r4
    mov.l   @(12, r14), r0
    xor     r0, r4
    mov.l   low_buffer, r5
    bsr     fill_longs
    mov     #32, r6
    ! Their checksum, through a register call with a nested call inside.
    mov.l   low_buffer, r4
    mov.l   sum_function, r1
    jsr     @r1
    mov     #32, r5
    mov.l   r0, @(8, r14)
    ! Through VDP2 VRAM and back into high work RAM.
    bsr     vram_round_trip
    nop
    ! Count the pass; the interrupt handlers copy this count.
    mov.l   @(12, r14), r0
    add     #1, r0
    bra     main
    mov.l   r0, @(12, r14)

! r4 = first value, r5 = address, r6 = count: r5[i] = r4 + i * (r6 + ...).
fill_longs:
    mov.l   r4, @r5
    add     #4, r5
    add     r6, r4
    dt      r6
    bf      fill_longs
    rts
    nop

! The low buffer's longs as words into VRAM, every second one also as a
! long, then the words read back into high work RAM.
vram_round_trip:
    mov.l   low_buffer, r4
    mov.l   vram_area, r5
    mov     #32, r6
vram_write:
    mov.l   @r4+, r0
    mov.w   r0, @r5
    tst     #1, r0
    bt/s    vram_skip
    add     #2, r5
    mov.l   r0, @(60, r5)
vram_skip:
    dt      r6
    bf      vram_write
    mov.l   vram_area, r4
    mov.l   high_copy, r5
    mov     #48, r6
vram_read:
    mov.w   @r4+, r0
    mov.w   r0, @r5
    dt      r6
    bf/s    vram_read
    add     #2, r5
    rts
    nop

! Handler entry: save r0 and r1, r1 = the state block.
    .macro enter
    mov.l   r0, @-r15
    mov.l   r1, @-r15
    mov.l   handler_state, r1
    .endm

h_vblank:
    enter
    mov.l   @(0, r1), r0
    add     #1, r0
    mov.l   r0, @(0, r1)
    mov.l   @(12, r1), r0        ! how far the main loop came
    mov.l   r0, @(16, r1)
    mov.l   vram_frame, r1
    bra     rearm
    mov.l   r0, @r1              ! and into VRAM

h_timer0:
    enter
    mov.l   @(4, r1), r0
    add     #1, r0
    mov.l   r0, @(4, r1)
    mov.l   @(12, r1), r0
    mov.l   r0, @(20, r1)
    mov.l   @(8, r1), r0         ! the last checksum
    mov.l   r0, @(24, r1)
    ! on into rearm

    pipeline_routines

h_unexpected:
    enter
    mov.l   @(28, r1), r0
    add     #1, r0
    bra     rearm
    mov.l   r0, @(28, r1)

    .align 2
stack_top:      .long 0x06003F00
vector_base:    .long scu_vectors - 0x100
state_address:  .long state
handler_state:  .long state
t0c_address:    .long 0x25FE0090
ims_value:      .long 0xBFFF & ~(1 << 0 | 1 << 3)
ims_value_h:    .long 0xBFFF & ~(1 << 0 | 1 << 3)
low_buffer:     .long 0x00204000
high_copy:      .long 0x06040000
vram_area:      .long 0x25E01000
vram_frame:     .long 0x25E02000
sum_function:   .long sum_longs

! Vectors 0x40 to 0x4D.
scu_vectors:
    .long h_vblank, h_unexpected, h_unexpected, h_timer0
    .long h_unexpected, h_unexpected, h_unexpected, h_unexpected
    .long h_unexpected, h_unexpected, h_unexpected, h_unexpected
    .long h_unexpected, h_unexpected

! V-blank count, timer 0 count, last checksum, passes, passes at V-blank,
! passes at timer 0, checksum at timer 0, unexpected interrupts.
    .balign 64
    .global state
state:  .long 0, 0, 0, 0, 0, 0, 0, 0
