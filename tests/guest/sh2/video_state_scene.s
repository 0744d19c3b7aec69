! A moving picture for the video save-state tests. NBG0 is a cell layer
! with line scroll from a table and a vertical zoom; the VDP1 draws a
! polygon and a 16 x 8 RGB sprite at every frame change. After each V-blank
! in the program scrolls NBG0 and moves both VDP1 shapes.
    .include "sh2/video_macros.inc"

    .text
    .global _start
_start:
    grey_character

    ! Every cell of the 64 x 64 plane names it with palette 1.
    li 0x1001, r2
    fill_words 0x25E00000, 4096

    ! Line scroll table at VRAM 0x30000: entry n scrolls by (5n & 63) dots.
    li 0x25E30000, r1
    mov #0, r2
    li 256, r3
scroll_table:
    mov r2, r0
    and #63, r0
    shll16 r0
    mov.l r0, @r1
    add #4, r1
    add #5, r2
    dt r3
    bf scroll_table

    grey_colors

    ! The sprite's texture at VDP1 VRAM 0x1000: 128 RGB dots.
    li 0x25C01000, r1
    li 0x8000, r2
    li 0x0111, r4
    li 128, r3
texels:
    mov.w r2, @r1
    add #2, r1
    add r4, r2
    li 0x8000, r5
    or r5, r2
    dt r3
    bf texels

    ! VDP1 VRAM starts with a fill pattern: clear the command table's words.
    mov #0, r2
    fill_words 0x25C00000, 0x50

    ! Back colour, command table and registers, the displays last.
    store_words words

    ! r8 counts frames; after each V-blank in the shapes and NBG0 move.
    mov #0, r8
    li 0x25F80004, r9      ! TVSTAT
frame_loop:
in_blank:
    mov.w @r9, r0
    tst #8, r0
    bf in_blank
out_of_blank:
    mov.w @r9, r0
    tst #8, r0
    bt out_of_blank
    add #1, r8
    ! Polygon X from 2 * frames (mod 256), 16 dots wide.
    mov r8, r0
    shll r0
    extu.b r0, r2
    li 0x25C00040, r1
    mov r2, r0
    mov.w r0, @(12, r1)    ! XA
    mov.w r0, @(24, r1)    ! XD
    add #15, r0
    mov.w r0, @(16, r1)    ! XB
    mov.w r0, @(20, r1)    ! XC
    ! Sprite X = 300 - polygon X.
    li 300, r3
    sub r2, r3
    mov r3, r0
    li 0x25C00060, r1
    mov.w r0, @(12, r1)    ! XA
    ! NBG0 scroll X = 3 * frames.
    mov r8, r0
    shll r0
    add r8, r0
    li 0x7FF, r3
    and r3, r0
    li 0x25F80070, r1      ! SCXIN0
    mov.w r0, @r1
    bra frame_loop
    nop

    .align 2
! (address, word) pairs, ended by address 0.
words:
    .long 0x25E7FFFE, 0x7C00   ! back colour: pure blue
    ! VDP1 command table
    .long 0x25C00000, 0x0009   ! system clip
    .long 0x25C00014, 319
    .long 0x25C00016, 223
    .long 0x25C00020, 0x000A   ! local coordinates 0, 0
    .long 0x25C00040, 0x0004   ! polygon
    .long 0x25C00046, 0x83E0   ! green
    .long 0x25C0004E, 40       ! YA
    .long 0x25C00052, 40       ! YB
    .long 0x25C00056, 55       ! YC
    .long 0x25C0005A, 55       ! YD
    .long 0x25C00060, 0x0000   ! normal sprite
    .long 0x25C00064, 0x0028   ! RGB texels
    .long 0x25C00068, 0x0200   ! texture at 0x1000
    .long 0x25C0006A, 0x0208   ! 16 x 8
    .long 0x25C0006E, 100      ! YA
    .long 0x25C00080, 0x8000   ! end
    ! VDP1: erase to 0 over 320 x 224 and draw at every frame change
    .long 0x25D00000, 0x0000   ! TVMR
    .long 0x25D00002, 0x0000   ! FBCR
    .long 0x25D00006, 0x0000   ! EWDR
    .long 0x25D00008, 0x0000   ! EWLR
    .long 0x25D0000A, 0x50DF   ! EWRR
    .long 0x25D00004, 0x0002   ! PTMR
    ! VDP2
    .long 0x25F80010, 0x0FFF   ! CYCA0L: NBG0 pattern names in T0
    .long 0x25F80012, 0xFFFF   ! CYCA0U
    .long 0x25F80018, 0x4FFF   ! CYCB0L: NBG0 characters in T0
    .long 0x25F8001A, 0xFFFF   ! CYCB0U
    .long 0x25F80030, 0x8008   ! PNCN0: one-word names, characters from 0x2000
    .long 0x25F8007E, 0xC000   ! ZMYDN0: vertical zoom 0.75
    .long 0x25F8009A, 0x0002   ! SCRCTL: NBG0 line scroll X every line
    .long 0x25F800A0, 0x0001   ! LSTA0U: table at 0x30000
    .long 0x25F800A2, 0x8000   ! LSTA0L
    .long 0x25F800E0, 0x0020   ! SPCTL: RGB sprite pixels
    .long 0x25F800F0, 0x0005   ! PRISA: sprites priority 5
    .long 0x25F800F8, 0x0003   ! PRINA: NBG0 priority 3
    .long 0x25F800AC, 0x0003   ! BKTAU
    .long 0x25F800AE, 0xFFFF   ! BKTAL: back colour at 0x7FFFE
    .long 0x25F80020, 0x0001   ! BGON: NBG0 on
    .long 0x25F80000, 0x8000   ! TVMD: display on, 320 x 224
    .long 0
