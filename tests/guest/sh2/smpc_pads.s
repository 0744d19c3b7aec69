! Reads the console's status and both pads the way a game does: status
! first with pad data asked to follow at the frame's fixed point, then a
! continue request for the pads. Each report is copied out with SR after it.
    .include "sh2/smpc_macros.inc"
    .text
    .global _start
_start:
    smpc_registers
    mov.l   results_address, r14
    smpc_wait
    mov     #1, r0
    mov.b   r0, @r9              ! SF: busy
    mov.b   r0, @r11             ! IREG0: status wanted
    mov     #0x08, r0
    mov.b   r0, @(2, r11)        ! IREG1: pad data enabled, wait for the frame point
    mov     #-16, r0
    mov.b   r0, @(4, r11)        ! IREG2: 0xF0
    mov     #0x10, r0
    mov.b   r0, @r10             ! COMREG: interrupt back
    smpc_wait
    smpc_copy 16
    mov     #-128, r0
    mov.b   r0, @r11             ! IREG0: continue
    smpc_wait
    smpc_copy 8
    smpc_finish

    smpc_register_pool
results_address:
    .long   results
done_address:
    .long   done

    .align 2
    .global done
done:
    .long   0
    .global results
results:
    .space  32
