| The sound CPU marks sound RAM once and stops to wait for an interrupt
| that never comes. The instructions before the stop take 22 cycles, so a
| stopped CPU that went on counting 4 cycles a step would overrun its
| sample by 2.
    .text
    .global _start
vectors:
    .long   0x00001000          | initial supervisor stack
    .long   _start              | initial program counter
    .org    0x400
_start:
    move.w  #0x1234, 0x2000
    exg     %d0, %d1
    stop    #0x2700
    bra     _start
