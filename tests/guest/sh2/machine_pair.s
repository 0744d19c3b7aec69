! Two counting loops, one per processor: each adds 1 to its own counter in
! high work RAM for ever. The master starts at _start, the slave at
! slave_start.
    .text
    .global _start
_start:
    mov.l   master_counter_address, r1
master_loop:
    mov.l   @r1, r0
    add     #1, r0
    bra     master_loop
    mov.l   r0, @r1
    .global master_loop_end
master_loop_end:

    .align 2
master_counter_address:
    .long   master_counter

    .global slave_start
slave_start:
    mov.l   slave_counter_address, r1
slave_loop:
    mov.l   @r1, r0
    add     #1, r0
    bra     slave_loop
    mov.l   r0, @r1
    .global slave_loop_end
slave_loop_end:

    .align 2
slave_counter_address:
    .long   slave_counter

    .global master_counter
master_counter:
    .long   0
    .global slave_counter
slave_counter:
    .long   0
