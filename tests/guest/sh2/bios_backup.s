! The backup library as the game uses it: set up through the work area,
! then every service through the library's own table (r13 + 4 + 4 x i).
    .include "sh2/bios_macros.inc"

    .macro bup index
    mov.l @(4 + 4 * \index, r13), r0
    jsr @r0
    nop
    .endm

    .text
    .global _start
_start:
    li results, r14
    li table, r13
    li library, r4
    mov r13, r5
    li devices, r6
    bios 0x06000358
    put r0
    mov #0, r4
    bup 0                   ! select partition
    put r0
    mov #0, r4
    bup 1                   ! format
    put r0
    mov #0, r4
    li 100, r5
    li status, r6
    bup 2                   ! status for a 100-byte save
    put r0
    ! Writes: a new save, the same name without replacing, two more.
    mov #0, r4
    li save_a, r5
    li data_a, r6
    mov #0, r7
    bup 3
    put r0
    mov #0, r4
    li save_a, r5
    li data_b, r6
    mov #1, r7
    bup 3
    put r0
    mov #0, r4
    li save_b, r5
    li data_b, r6
    mov #0, r7
    bup 3
    put r0
    mov #0, r4
    li save_c, r5
    li data_b, r6
    mov #0, r7
    bup 3
    put r0
    ! Directory of "SKY": room for one record, then for four.
    mov #0, r4
    li prefix, r5
    mov #1, r6
    li directory_1, r7
    bup 6
    put r0
    mov #0, r4
    li prefix, r5
    mov #4, r6
    li directory_4, r7
    bup 6
    put r0
    ! Read back, verify against the same and against other data.
    mov #0, r4
    li save_a, r5
    li read_back, r6
    bup 4
    put r0
    mov #0, r4
    li save_a, r5
    li data_a, r6
    bup 7
    put r0
    mov #0, r4
    li save_a, r5
    li data_b, r6
    bup 7
    put r0
    ! Delete, delete again, read the deleted save.
    mov #0, r4
    li save_c, r5
    bup 5
    put r0
    mov #0, r4
    li save_c, r5
    bup 5
    put r0
    mov #0, r4
    li save_c, r5
    li read_back, r6
    bup 4
    put r0
    ! Device 1 does not exist.
    mov #1, r4
    li save_c, r5
    li data_b, r6
    mov #0, r7
    bup 3
    put r0
    ! Dates: day 60 of 1980 at 13:45, and back.
    li 86400 + 13 * 60 + 45, r4
    li date, r5
    bup 8
    put r0                  ! untouched: the stub's address
    li date, r4
    bup 9
    put r0
    finish

    .align 2
! Save descriptions: name (11 bytes) and a zero, comment (10) and a zero,
! language, date, data size.
save_a:
    .ascii "SKYREND_A"
    .byte 0, 0, 0
    .ascii "FIRST"
    .byte 0, 0, 0, 0, 0, 0
    .byte 3
    .long 0x00A1B2C3
    .long 100
save_b:
    .ascii "SKYREND_B"
    .byte 0, 0, 0
    .ascii "0123456789"
    .byte 0
    .byte 0
    .long 7
    .long 40
save_c:
    .ascii "OTHER"
    .byte 0, 0, 0, 0, 0, 0, 0
    .byte 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
    .byte 1
    .long 0
    .long 1
prefix:
    .asciz "SKY"
    .align 2
data_a:
    .rept 100
    .byte 0x5A
    .endr
data_b:
    .rept 100
    .byte 0xC3
    .endr
library:
    .space 64
table:
    .space 44
devices:
    .space 12
status:
    .space 24
directory_1:
    .space 72
directory_4:
    .space 144
read_back:
    .space 100
date:
    .space 8
results:
    .space 96
