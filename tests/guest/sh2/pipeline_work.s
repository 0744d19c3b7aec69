! A start-up program whose results do not depend on where interrupts land:
! a fixed number of passes of subroutine calls (BSR, JSR, a recursive call
! with PR on the stack) over both work RAMs and VDP2 VRAM, under H-blank,
! V-blank and timer 0 interrupts that only count themselves. When the passes
! are done it clears the stack area (with interrupts masked, since what they
! pushed depends on where they struck), sets done and waits in a loop, so that
! from then on every run of it, however its code was run, holds the same
! machine.
    .include "sh2/pipeline_routines.inc"
    .text
    .global _start
_start:
    pipeline_start 100
    mov.l   passes, r13

    .global pass
pass:
    ! Low work RAM: 24 longs from the pass number.
    mov     r13, r4
    mov.l   low_buffer, r5
    bsr     fill_longs
    mov     #24, r6
    ! Their checksum, folded into the running one.
    mov.l   low_buffer, r4
    mov.l   sum_function, r1
    jsr     @r1
    mov     #24, r5
    mov.l   @(0, r14), r1
    xor     r0, r1
    mov.l   r1, @(0, r14)
    ! A recursive sum 1 + ... + (pass & 15).
    mov     r13, r4
    mov     #15, r0
    and     r0, r4
    bsr     triangle
    nop
    mov.l   @(4, r14), r1
    add     r0, r1
    mov.l   r1, @(4, r14)
    ! The low buffer through VDP2 VRAM into high work RAM, backwards.
    bsr     through_vram
    nop
    dt      r13
    bf      pass

    ! Done: what the interrupts pushed goes, then nothing changes but counts.
    mov.l   mask_all, r0
    ldc     r0, sr
    mov.l   stack_area, r1
    mov     #64, r2
    mov     #0, r0
clear:
    mov.l   r0, @r1
    dt      r2
    bf/s    clear
    add     #4, r1
    mov     #1, r0
    mov.l   r0, @(8, r14)        ! done
    mov     #0, r0
    ldc     r0, sr
    .global idle
idle:
    bra     idle
    nop

! r4 = first value, r5 = address, r6 = count.
fill_longs:
    mov.l   r4, @r5
    add     #4, r5
    shll    r4
    add     r6, r4
    dt      r6
    bf      fill_longs
    rts
    nop

! r0 = r4 + triangle(r4 - 1), triangle(0) = 0.
triangle:
    tst     r4, r4
    bf      triangle_step
    rts
    mov     #0, r0
triangle_step:
    sts.l   pr, @-r15
    mov.l   r4, @-r15
    bsr     triangle
    add     #-1, r4
    mov.l   @r15+, r4
    lds.l   @r15+, pr
    rts
    add     r4, r0

! The low buffer as words into VRAM, then read back from the top down.
through_vram:
    mov.l   low_buffer, r4
    mov.l   vram_area, r5
    mov     #24, r6
to_vram:
    mov.l   @r4+, r0
    mov.w   r0, @r5
    dt      r6
    bf/s    to_vram
    add     #2, r5
    mov.l   high_copy, r4
    mov     #24, r6
from_vram:
    add     #-2, r5
    mov.w   @r5, r0
    mov.w   r0, @r4
    dt      r6
    bf/s    from_vram
    add     #2, r4
    rts
    nop

! Handlers: count, then write IMS again (taking an SCU interrupt masks every
! source until it is written).
    .macro counting offset
    mov.l   r0, @-r15
    mov.l   r1, @-r15
    mov.l   handler_state, r1
    mov.l   @(\offset, r1), r0
    add     #1, r0
    bra     rearm
    mov.l   r0, @(\offset, r1)
    .endm

h_vblank:
    counting 12
h_hblank:
    counting 16
h_timer0:
    counting 20
h_unexpected:
    counting 24

    pipeline_routines

    .align 2
stack_top:      .long 0x06003F00
stack_area:     .long 0x06003E00
vector_base:    .long scu_vectors - 0x100
state_address:  .long state
handler_state:  .long state
passes:         .long 4000
mask_all:       .long 0xF0
t0c_address:    .long 0x25FE0090
ims_value:      .long 0xBFFF & ~(1 << 0 | 1 << 2 | 1 << 3)
ims_value_h:    .long 0xBFFF & ~(1 << 0 | 1 << 2 | 1 << 3)
low_buffer:     .long 0x00208000
high_copy:      .long 0x06048000
vram_area:      .long 0x25E04000
sum_function:   .long sum_longs

! Vectors 0x40 to 0x4D.
scu_vectors:
    .long h_vblank, h_unexpected, h_hblank, h_timer0
    .long h_unexpected, h_unexpected, h_unexpected, h_unexpected
    .long h_unexpected, h_unexpected, h_unexpected, h_unexpected
    .long h_unexpected, h_unexpected

! Checksum, sum of the recursive sums, done, V-blank, H-blank and timer 0
! counts, unexpected interrupts.
    .balign 64
    .global state
state:  .long 0, 0, 0, 0, 0, 0, 0
