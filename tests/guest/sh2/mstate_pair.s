! Busy work on both processors for the save-state tests: each runs its own
! pseudo-random sequence and scatters it over several memories, so that a
! state restored wrongly shows up in the bytes a few frames later.
!
! The master takes the SCU's timer 0 interrupt on line 10 of every frame,
! counts it and signals the slave (which opens a close-interleave window).
! Its loop writes low work RAM and VDP2 VRAM; the slave's loop writes high
! work RAM, sound RAM and colour RAM.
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
    mov.l   r0, @(16, r1)        ! IMS: timer 0 only
    mov     #0, r0
    ldc     r0, sr

    mov.l   master_seed, r2
    mov.l   low_ring, r3
    mov.l   vdp2_ring, r4
    mov.l   ring_mask, r5
    mov     #0, r6
    .global master_loop
master_loop:
    mov.l   lcg_a, r0
    mul.l   r0, r2
    sts     macl, r2
    mov.l   lcg_c, r0
    add     r0, r2
    mov     r3, r0
    mov.l   r2, @(r0, r6)
    mov     r4, r0
    mov.l   r2, @(r0, r6)
    add     #4, r6
    bra     master_loop
    and     r5, r6

h_timer0:
    mov.l   r0, @-r15
    mov.l   r1, @-r15
    mov.l   timer0_count_address, r1
    mov.l   @r1, r0
    add     #1, r0
    mov.l   r0, @r1
    mov.l   slave_trigger, r1
    mov.w   r0, @r1              ! signal the slave
    mov.l   t0c_address, r1
    mov.l   ims_value, r0
    mov.l   r0, @(16, r1)        ! taking the interrupt masked every source
    mov.l   @r15+, r1
    mov.l   @r15+, r0
    rte
    nop

    .global slave_start
slave_start:
    mov.l   slave_seed, r2
    mov.l   high_ring, r3
    mov.l   sound_ring, r4
    mov.l   color_ring, r7
    mov.l   ring_mask, r5
    mov.l   color_mask, r8
    mov     #0, r6
    .global slave_loop
slave_loop:
    mov     r2, r0
    shll2   r2
    add     r0, r2
    add     #77, r2              ! r2 = 5 r2 + 77
    mov     r3, r0
    mov.l   r2, @(r0, r6)
    mov     r4, r0
    mov.l   r2, @(r0, r6)
    mov     r6, r9
    and     r8, r9
    mov     r7, r0
    mov.w   r2, @(r0, r9)
    add     #4, r6
    bra     slave_loop
    and     r5, r6

    .align 2
stack_top:              .long 0x06003F00
vector_base:            .long scu_vectors - 0x100
t0c_address:            .long 0x25FE0090
ims_value:              .long 0xBFFF & ~(1 << 3)
slave_trigger:          .long 0x21000000
timer0_count_address:   .long timer0_count
master_seed:            .long 0x13579BDF
slave_seed:             .long 0x2468ACE0
lcg_a:                  .long 1103515245
lcg_c:                  .long 12345
ring_mask:              .long 0x3FFC
color_mask:             .long 0x0FFC
low_ring:               .long 0x20210000
vdp2_ring:              .long 0x25E10000
high_ring:              .long 0x26080000
sound_ring:             .long 0x25A40000
color_ring:             .long 0x25F00000

! Vectors 0x40 to 0x4D: only timer 0 is unmasked.
scu_vectors:
    .long h_timer0, h_timer0, h_timer0, h_timer0
    .long h_timer0, h_timer0, h_timer0, h_timer0
    .long h_timer0, h_timer0, h_timer0, h_timer0
    .long h_timer0, h_timer0

    .global timer0_count
timer0_count:   .long 0
