| Status-register, stack-pointer, bit and exchange instructions; each
| result is stored in the data area, and the program ends in STOP.
    .include "m68k/m68k_boot.inc"

start:
    | MOVEP reads every other byte back into a register
    lea spread,%a0
    movep.l 0(%a0),%d0
    move.l %d0,gathered
    movep.w 1(%a0),%d1
    move.w %d1,gathered_odd

    | status register: logic on it, then read it back
    andi.w #0xf8ff,%sr      | mask 0
    ori.w #0x0300,%sr       | mask 3
    eori.b #0x1f,%ccr       | all five condition codes set
    move.w %sr,status

    | RTR restores the condition codes and returns
    pea after_rtr
    move.w #0x0004,-(%sp)
    rtr
after_rtr:
    move.w %sr,status_rtr

    | TAS sets bit 7 after testing the byte
    tas flag
    smi tas_minus
    tas flag
    smi tas_minus_again

    | the user stack pointer from supervisor mode
    lea 0x6000,%a1
    move.l %a1,%usp
    move.l %usp,%a2
    move.l %a2,usp_copy

    | bits: set, test, change, clear
    moveq #0,%d2
    bset #31,%d2
    move.l %d2,bits
    btst #31,%d2
    seq bit_clear          | 0: the bit was set
    moveq #5,%d3
    bchg %d3,bit_byte      | bit 5 of a memory byte
    bclr #0,bit_byte

    | the three exchange forms
    move.l #0x11111111,%d4
    move.l #0x22222222,%d5
    lea 0x3333,%a3
    lea 0x4444,%a4
    exg %d4,%d5
    exg %a3,%a4
    exg %d4,%a3
    movem.l %d4-%d5/%a3-%a4,exchanged

    | two-word add through predecrement with X, compared with CMPM
    lea wide_a+4,%a0
    lea wide_b+4,%a1
    move.w #0,%ccr
    addx.w -(%a1),-(%a0)
    addx.w -(%a1),-(%a0)
    lea wide_a,%a0
    lea wide_sum,%a1
    cmpm.l (%a0)+,(%a1)+
    seq wide_equal

    stop #0x2700

spread:         .byte 0xaa, 0x55, 0xbb, 0x66, 0xcc, 0x77, 0xdd, 0x88
gathered:       .long 0
gathered_odd:   .word 0
status:         .word 0
status_rtr:     .word 0
flag:           .byte 0x01
tas_minus:      .byte 0
tas_minus_again: .byte 0
bit_clear:      .byte 0
bit_byte:       .byte 0x01
    .even
usp_copy:       .long 0
bits:           .long 0
exchanged:      .fill 16, 1, 0
wide_a:         .long 0x0001ffff
wide_b:         .long 0x00020001
wide_sum:       .long 0x00040000
wide_equal:     .byte 0
