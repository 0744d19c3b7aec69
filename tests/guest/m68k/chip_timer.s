| The sound driver's timer pattern: timer A interrupts at level 5, the
| handler counts the interrupts and acknowledges them through SCIRE, and
| the CPU waits in STOP in between.
    .text
    .global _start
_start:
    .long 0x7000            | initial supervisor stack
    .long start             | initial PC
    .fill 27, 4, 0
    .long on_timer_a        | 29: level 5
    .fill 34, 4, 0

    .equ CHIP, 0x100000
start:
    move.w  #0x0040, CHIP+0x424     | SCILV0: bit 6
    move.w  #0x0000, CHIP+0x426     | SCILV1
    move.w  #0x0040, CHIP+0x428     | SCILV2: bit 6, so level 5
    move.w  #0x0040, CHIP+0x41E     | SCIEB: timer A
    move.w  #0x00F0, CHIP+0x418     | timer A: a tick per sample, preset 0xF0
idle:
    stop    #0x2000
    bra     idle

on_timer_a:
    addq.l  #1, count
    move.w  #0x0040, CHIP+0x422     | SCIRE: timer A
    rte

    .balign 4
count:
    .long   0
