! System control and exceptions: the control and MAC register moves in all
! their forms, TRAPA and RTE, and undefined opcodes in and out of a delay
! slot. The tests enter each part at its label with VBR at vectors.
    .include "sh2/interp_macros.inc"
    .text
    .global _start
_start:
control:
    mov.l results_at, r14
    mov #-1, r1
    stc vbr, r8              ! keep the vector base
    ldc r1, sr               ! only the existing bits stay
    stc sr, r2
    put r2
    mov #0, r0
    ldc r0, sr
    ldc r1, gbr
    stc gbr, r2
    put r2
    mov #0x55, r2
    ldc r2, vbr
    stc vbr, r2
    put r2
    ldc r8, vbr
    lds r1, mach
    sts mach, r2
    put r2
    mov #0x33, r2
    lds r2, macl
    sts macl, r2
    put r2
    mov #0x44, r2
    lds r2, pr
    sts pr, r2
    put r2
    ! Loads with post-increment from frame_in, stores with pre-decrement
    ! into frame_out.
    mov.l frame_in_at, r3
    ldc.l @r3+, gbr
    ldc.l @r3+, sr
    stc sr, r2
    put r2
    mov #0, r0
    ldc r0, sr
    lds.l @r3+, mach
    lds.l @r3+, macl
    lds.l @r3+, pr
    ldc.l @r3+, vbr
    stc vbr, r2
    put r2
    ldc r8, vbr
    put r3
    mov.l frame_out_at, r4
    add #24, r4
    stc.l gbr, @-r4
    sts.l mach, @-r4
    sts.l macl, @-r4
    sts.l pr, @-r4
    stc.l vbr, @-r4
    stc.l sr, @-r4
    put r4
    finish

! TRAPA pushes SR and the address after it; the handler returns with RTE.
trap:
    mov #0x10, r0
    ldc r0, sr               ! mask 1, T clear
    trapa #0x20
after_trap:
    bra end
    nop

! RTE takes PC and SR from the stack and runs its slot first.
rte_part:
    rte
    add #1, r1
    add #16, r1              ! skipped
rte_dest:
    bra end
    nop

illegal:
    .word 0xFFFF
    bra end
    nop

illegal_slot:
    bra end
    .word 0xFFFF

h_illegal:
    mov #4, r9
    bra h_record
    nop
h_slot:
    mov #6, r9
    bra h_record
    nop
h_trap:
    mov #0x20, r9
    stc sr, r12
    mov.l @r15, r10
    mov.l @(4,r15), r11
    rte
    nop
h_record:
    mov.l @r15, r10
    bra end
    mov.l @(4,r15), r11
h_none:
    bra h_none
    nop

    .align 2
results_at:   .long results
frame_in_at:  .long frame_in
frame_out_at: .long frame_out
frame_in:
    .long 0x11111111         ! GBR
    .long 0xFFFFFF0D         ! SR: only 0x3F3 stays
    .long 0x22222222         ! MACH
    .long 0x33333333         ! MACL
    .long 0x44444444         ! PR
    .long 0x55555554         ! VBR
frame_out:
    .space 24
results:
    .space 128

    .balign 1024
vectors:
    .rept 4
    .long h_none
    .endr
    .long h_illegal          ! 4: undefined opcode
    .long h_none
    .long h_slot             ! 6: undefined opcode in a delay slot
    .rept 0x20 - 7
    .long h_none
    .endr
    .long h_trap             ! 0x20
