| Level 7 from the sound chip's timer A, taken once per rise: the handler
| counts itself and stays a while with the level still at 7 (so states are
| saved inside it), then acknowledges through SCIRE and returns; between
| interrupts the program counts passes with the mask at 0.
    .text
    .global _start
_start:
    .long 0x7000            | initial supervisor stack
    .long start             | initial PC
    .fill 29, 4, 0
    .long on_level7         | 31: level 7
    .fill 32, 4, 0

    .equ CHIP, 0x100000
start:
    move.w  #0x0040, CHIP+0x424     | SCILV0, SCILV1, SCILV2: bit 6 at level 7
    move.w  #0x0040, CHIP+0x426
    move.w  #0x0040, CHIP+0x428
    move.w  #0x0040, CHIP+0x41E     | SCIEB: timer A
    move.w  #0x00F0, CHIP+0x418     | timer A: a tick per sample, preset 0xF0
    move.w  #0x2000, %sr            | supervisor, mask 0
loop:
    addq.l  #1, passes
    bra.s   loop

on_level7:
    addq.l  #1, entries
    move.w  #200, %d0
wait:
    dbra    %d0, wait
    move.w  #0x0040, CHIP+0x422     | SCIRE: timer A
    rte

    .balign 4
    .global passes, entries
passes:
    .long   0
entries:
    .long   0
