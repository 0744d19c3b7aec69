! Starts VDP1 draws without end, as a program that polls nothing might:
! the command table holds four small polygons and a textured sprite, and the loop
! changes one texel in VDP1 VRAM and writes PTMR = 1, over and over. The
! display shows a back colour only.
    .include "sh2/bios_macros.inc"

    .text
    .global _start
_start:
    ! The command table's words, from address 0.
    li table, r1
    li 0x25C00000, r2
    li (table_end - table) / 2, r3
copy:
    mov.w @r1+, r0
    mov.w r0, @r2
    add #2, r2
    dt r3
    bf copy

    ! The texture at VDP1 VRAM 0x1000: 8 RGB dots.
    li 0x25C01000, r1
    li 0x801F, r2
    mov #8, r3
texels:
    mov.w r2, @r1
    add #2, r1
    dt r3
    bf texels

    li 0x25F80000, r1      ! TVMD: display on, 320 x 224
    li 0x8000, r2
    mov.w r2, @r1

    li 0x25C01000, r4      ! the texel the loop changes
    li 0x25D00004, r5      ! PTMR
    mov #1, r6
    li 0x8000, r7
    .global draw_loop
draw_loop:
    mov.w r7, @r4
    add #1, r7
    mov.w r6, @r5
    bra draw_loop
    nop

    .align 2
! One 32-byte entry per command: CTRL, LINK, PMOD, COLR, SRCA, SIZE,
! XA, YA, XB, YB, XC, YC, XD, YD, GRDA, unused.
table:
    .short 0x0009, 0, 0, 0, 0, 0, 0, 0, 0, 0, 319, 223, 0, 0, 0, 0
    .short 0x0004, 0, 0, 0x83E0, 0, 0, 10, 10, 11, 10, 11, 11, 10, 11, 0, 0
    .short 0x0004, 0, 0, 0x801F, 0, 0, 20, 10, 21, 10, 21, 11, 20, 11, 0, 0
    .short 0x0004, 0, 0, 0xFC00, 0, 0, 30, 10, 31, 10, 31, 11, 30, 11, 0, 0
    .short 0x0004, 0, 0, 0xFFFF, 0, 0, 40, 10, 41, 10, 41, 11, 40, 11, 0, 0
    .short 0x0000, 0, 0x0028, 0, 0x0200, 0x0101, 200, 100, 0, 0, 0, 0, 0, 0, 0, 0
    .short 0x8000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
table_end:
