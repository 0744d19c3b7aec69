! Starts the slave through the SMPC, waits until it counts, stops it again
! and then asks the SMPC for an NMI, whose handler marks that it ran.
    .include "sh2/smpc_macros.inc"
    .text
    .global _start
_start:
    smpc_registers
    mov.l   vectors_address, r0
    ldc     r0, vbr
    smpc_command 0x02            ! slave on
    mov.l   counter_address, r1
wait_count:
    mov.l   @r1, r0
    tst     r0, r0
    bt      wait_count
    smpc_command 0x03            ! slave off
    smpc_command 0x18            ! NMI
    mov.l   nmi_taken_address, r1
wait_nmi:
    mov.l   @r1, r0
    tst     r0, r0
    bt      wait_nmi
    smpc_finish

nmi_handler:
    mov.l   nmi_taken_address, r1
    mov     #1, r0
    mov.l   r0, @r1
    rte
    nop

! Where the slave's reset leads.
    .global slave_start
slave_start:
    mov.l   counter_address, r1
slave_loop:
    mov.l   @r1, r0
    add     #1, r0
    bra     slave_loop
    mov.l   r0, @r1

    smpc_register_pool
vectors_address:
    .long   vectors
counter_address:
    .long   counter
nmi_taken_address:
    .long   nmi_taken
done_address:
    .long   done

    .align 2
    .global counter
counter:
    .long   0
    .global nmi_taken
nmi_taken:
    .long   0
    .global done
done:
    .long   0
vectors:
    .space  44
    .long   nmi_handler          ! vector 11
