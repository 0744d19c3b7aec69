! Stores into two 64-byte lines of high work RAM, one of them also through
! the cache-through mirror, then waits in a loop.
    .text
    .global _start
_start:
    mov.l   code_line_address, r1
    mov.l   other_line_address, r2
    mov.l   code_line_through_address, r3
    mov     #1, r0
    mov.l   r0, @r2
    mov.l   r0, @r1
    mov.w   r0, @r2
    mov.b   r0, @r3
    .global done
done:
    bra     done
    nop

    .align 2
code_line_address:
    .long   code_line
other_line_address:
    .long   other_line
code_line_through_address:
    .long   code_line + 0x20000010

    .align 6
    .global code_line
code_line:
    .long   0
    .align 6
    .global other_line
other_line:
    .long   0
