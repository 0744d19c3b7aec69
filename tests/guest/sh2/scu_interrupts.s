! The SCU from the master's view. The program points VBR at its own table of
! SCU vectors, lets timer 0 fire on the tenth H-blank-in of each frame,
! copies 16 bytes with DMA channel 0 started by register, and then spins.
! Each handler counts itself; when rearm is non-zero it writes IMS again
! before returning, since taking an SCU interrupt masks every source.
    .text
    .global _start
_start:
    mov.l   stack_top, r15
    mov.l   vector_base, r0
    ldc     r0, vbr

    mov.l   t0c_address, r1
    mov     #10, r0
    mov.l   r0, @r1              ! T0C
    mov     #1, r0
    mov.l   r0, @(8, r1)         ! T1MD: timers on
    mov.l   ims_value, r0
    mov.l   r0, @(16, r1)        ! IMS: timer 0 and DMA 0 end

    mov.l   scu_base, r2
    mov.l   pattern_address, r0
    mov.l   r0, @(0, r2)         ! D0R
    mov.l   copy_address, r0
    mov.l   r0, @(4, r2)         ! D0W
    mov     #16, r0
    mov.l   r0, @(8, r2)         ! D0C
    mov.l   step_value, r0
    mov.l   r0, @(12, r2)        ! D0AD: read +4, write +2
    mov     #7, r0
    mov.l   r0, @(20, r2)        ! D0MD: register start
    mov.l   go_value, r0
    mov.l   r0, @(16, r2)        ! D0EN: enable and go

    mov     #0, r0
    ldc     r0, sr               ! accept every level from here
    .global main
main:
    bra     main
    nop

! Handler entry: save r0 and r1, add 1 to the counter at the given address.
    .macro enter_counting counter_address
    mov.l   r0, @-r15
    mov.l   r1, @-r15
    mov.l   \counter_address, r1
    mov.l   @r1, r0
    add     #1, r0
    mov.l   r0, @r1
    .endm

h_timer0:
    enter_counting timer0_count_address
    mov.l   vcnt_address, r1
    mov.w   @r1, r0
    mov.l   timer0_line_address, r1
    bra     rearm_and_return
    mov.l   r0, @r1

h_dma0:
    enter_counting dma_count_address
    bra     rearm_and_return
    nop

h_unexpected:
    enter_counting unexpected_address

rearm_and_return:
    mov.l   rearm_address, r1
    mov.l   @r1, r0
    tst     r0, r0
    bt      restore
    mov.l   t0c_address, r1
    mov.l   ims_value, r0
    mov.l   r0, @(16, r1)        ! IMS again
restore:
    mov.l   @r15+, r1
    mov.l   @r15+, r0
    rte
    nop

    .align 2
stack_top:              .long 0x06003F00
vector_base:            .long scu_vectors - 0x100
scu_base:               .long 0x25FE0000
t0c_address:            .long 0x25FE0090
vcnt_address:           .long 0x25F8000A
ims_value:              .long 0xBFFF & ~(1 << 3 | 1 << 11)
step_value:             .long 0x101
go_value:               .long 0x101
pattern_address:        .long pattern
copy_address:           .long copy
timer0_count_address:   .long timer0_count
timer0_line_address:    .long timer0_line
dma_count_address:      .long dma_count
unexpected_address:     .long unexpected
rearm_address:          .long rearm

! Vectors 0x40 to 0x4D.
scu_vectors:
    .long h_unexpected, h_unexpected, h_unexpected, h_timer0
    .long h_unexpected, h_unexpected, h_unexpected, h_unexpected
    .long h_unexpected, h_unexpected, h_unexpected, h_dma0
    .long h_unexpected, h_unexpected

    .global timer0_count, timer0_line, dma_count, unexpected, rearm, pattern, copy
timer0_count:   .long 0
timer0_line:    .long 0
dma_count:      .long 0
unexpected:     .long 0
rearm:          .long 0
pattern:        .long 0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210
copy:           .long 0, 0, 0, 0
