! Sets up a one-cell background on NBG0 as a game would: a 16-colour
! character, its pattern name in the top-left cell, eight palette colours, a
! back-screen colour and the VDP2 registers that show it, then waits.
    .include "sh2/video_macros.inc"

    .text
    .global _start
_start:
    grey_character
    ! The top-left cell names it with palette 1.
    li 0x25E00000, r1
    li 0x1001, r2
    mov.w r2, @r1
    ! The back-screen colour: pure blue.
    li 0x25E7FFFE, r1
    li 0x7C00, r2
    mov.w r2, @r1
    grey_colors
    ! The registers, display on last.
    li registers, r1
    li 0x25F80000, r5
next:
    mov.w @r1+, r0
    cmp/eq #-1, r0
    bt done
    extu.w r0, r0
    mov.w @r1+, r3
    add r5, r0
    mov.w r3, @r0
    bra next
    nop
done:
    .global idle
idle:
    bra idle
    nop

    .align 2
registers:
    .short 0x0010, 0x0FFF   ! CYCA0L: NBG0 pattern names in T0
    .short 0x0012, 0xFFFF   ! CYCA0U
    .short 0x0018, 0x4FFF   ! CYCB0L: NBG0 characters in T0
    .short 0x001A, 0xFFFF   ! CYCB0U
    .short 0x0030, 0x8008   ! PNCN0: one-word names, characters from 0x2000
    .short 0x00F8, 0x0003   ! PRINA: NBG0 priority 3
    .short 0x00AC, 0x0003   ! BKTAU
    .short 0x00AE, 0xFFFF   ! BKTAL: back colour at 0x7FFFE
    .short 0x0020, 0x0001   ! BGON: NBG0 on
    .short 0x0000, 0x8000   ! TVMD: display on, 320 x 224
    .short 0xFFFF
