! Reads the console's status and both pads the way a game does: status
! first with pad data asked to follow at the frame's fixed point, then a
! continue request for the pads. Each report is copied out with SR after it.
    .include "sh2/smpc_macros.inc"
    .text
    .global _start
_start:
    smpc_registers
    mov.l   results_address, r14
    smpc_intback_status_and_pads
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
