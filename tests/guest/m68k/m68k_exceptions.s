| Exception and interrupt vectors, each pointing at its own handler, and
| the instructions that raise them. A handler counts its entries in D7 and
| returns; those of the encodings the CPU does not run step PC past the
| offending word first, since their frame holds its own address.
    .text
    .global _start
_start:
    .long 0x8000            | initial supervisor stack
    .long start             | initial PC
    .long 0, 0
    .long on_illegal        | 4
    .long on_zero_divide    | 5
    .long on_chk            | 6
    .long on_trapv          | 7
    .long 0, 0
    .long on_line_a         | 10
    .long on_line_f         | 11
    .fill 12, 4, 0
    .long 0                 | 24 spurious
    .long on_level1, on_level2, on_level3, on_level4
    .long on_level5, on_level6, on_level7
    .fill 5, 4, 0           | traps 0-4
    .long on_trap5          | 37
    .fill 10, 4, 0

start:
    moveq #0,%d7
    stop #0x2700

trap_site:      trap #5
trap_next:      moveq #1,%d6
chk_site:       chk.w %d1,%d0
chk_next:       moveq #1,%d6
trapv_site:     trapv
trapv_next:     moveq #1,%d6
divu_site:      divu.w %d1,%d0
divu_next:      moveq #1,%d6
divs_site:      divs.w (%a0),%d0
divs_next:      moveq #1,%d6
illegal_site:   illegal
illegal_next:   moveq #1,%d6
line_a_site:    .word 0xa123
line_a_next:    moveq #1,%d6
line_f_site:    .word 0xf200
line_f_next:    moveq #1,%d6
rtd_site:       .word 0x4e74        | a later CPU's RTD: unused here
rtd_next:       moveq #1,%d6
moves_site:     .word 0x0e00        | a later CPU's MOVES
moves_next:     moveq #1,%d6

stop_site:      stop #0x2000
stop_next:      moveq #1,%d6
stop_mask1:     stop #0x2100
stop_mask1_next: moveq #1,%d6
nops:           nop
                nop
                nop
                nop
nops_end:       nop

skip_word:
    addq.l #2,2(%sp)
    addq.l #1,%d7
    rte
on_illegal:     bra.s skip_word
on_line_a:      bra.s skip_word
on_line_f:      bra.s skip_word
on_trap5:
    addq.l #1,%d7
    rte
on_zero_divide:
    addq.l #1,%d7
    rte
on_chk:
    addq.l #1,%d7
    rte
on_trapv:
    addq.l #1,%d7
    rte
on_level1:
    addq.l #1,%d7
    rte
on_level2:
    addq.l #1,%d7
    rte
on_level3:
    addq.l #1,%d7
    rte
on_level4:
    addq.l #1,%d7
    rte
on_level5:
    addq.l #1,%d7
    rte
on_level6:
    addq.l #1,%d7
    rte
on_level7:
    addq.l #1,%d7
    rte
