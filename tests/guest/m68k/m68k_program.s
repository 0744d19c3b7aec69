| A small driver-like program over the instruction groups: string copy,
| an indexed table sum, a recursive subroutine with a stack frame, a
| multi-byte decimal add, a jump table, byte pushes through A7 and MOVEP.
| Its results land in the data area after the code; it ends in STOP.
    .include "m68k/m68k_boot.inc"

start:
    | string copy until the terminating zero
    lea (message,%pc),%a0
    lea copy,%a1
1:  move.b (%a0)+,(%a1)+
    bne.s 1b

    | sum of eight words through d8(A0,D1.W), counting down with DBRA
    lea numbers,%a0
    moveq #0,%d0
    moveq #14,%d1
    moveq #7,%d2
2:  add.w 0(%a0,%d1.w),%d0
    subq.w #2,%d1
    dbra %d2,2b
    move.w %d0,sum

    | 6! through a recursive subroutine that keeps its registers on the stack
    moveq #6,%d0
    bsr.w factorial
    move.l %d0,fact

    | 4-byte decimal add, lowest byte first from the end
    lea bcd_a+4,%a0
    lea bcd_b+4,%a1
    moveq #3,%d2
    move.w #4,%ccr          | Z set, X clear: the chain clears Z on any non-zero byte
3:  abcd -(%a1),-(%a0)
    dbra %d2,3b
    scs carry
    seq zero

    | a jump table indexed by D3
    moveq #2,%d3
    add.w %d3,%d3
    move.w (table,%pc,%d3.w),%d4
    jmp (table,%pc,%d4.w)
table:
    .word case0-table, case1-table, case2-table
case0:
    moveq #10,%d5
    bra.s joined
case1:
    moveq #11,%d5
    bra.s joined
case2:
    moveq #12,%d5
joined:
    move.b %d5,picked

    | byte pushes and pops move A7 by a word
    move.l %sp,%a2
    move.b #0x5a,-(%sp)
    move.l %sp,%d6
    move.b (%sp)+,%d7
    sub.l %d6,%a2
    move.l %a2,pushed
    move.b %d7,popped

    | MOVEP spreads a long over every other byte
    move.l #0x11223344,%d0
    lea spread,%a0
    movep.l %d0,0(%a0)
    stop #0x2700

| d0 = d0!, keeping d1 and a0 (which it uses) intact
factorial:
    link %a6,#0
    movem.l %d1/%a0,-(%sp)
    move.l %d0,%d1
    cmpi.l #1,%d0
    bls.s 4f
    subq.l #1,%d0
    jsr factorial
    mulu.w %d1,%d0
4:  movem.l (%sp)+,%d1/%a0
    unlk %a6
    rts

message:    .asciz "sound driver"
    .even
numbers:    .word 1, 2, 3, 4, 5, 6, 7, 0x8000
bcd_a:      .byte 0x12, 0x34, 0x56, 0x78
bcd_b:      .byte 0x87, 0x65, 0x43, 0x22
copy:       .fill 16, 1, 0
sum:        .word 0
fact:       .long 0
carry:      .byte 0
zero:       .byte 0
picked:     .byte 0
popped:     .byte 0
pushed:     .long 0
spread:     .fill 8, 1, 0
