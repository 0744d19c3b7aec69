! The program whose save states are kept as fixtures under
! tests/frontend/states: the states were written by the game program
! running it from a test disc, so it changes only together with them.
!
! It keeps every part of the console busy: NBG0 scrolls and a VDP1 polygon
! moves down at every frame, one sound slot loops a sample while the 68000 runs a
! program that writes sound RAM and retunes the slot, and the CD block plays
! the disc's audio track over and over. At the V-blank in of frame
! kClockFrame it asks the BIOS for the 352-dot clock; the frame ends while
! the change is still under way.
    .include "sh2/video_macros.inc"

    .equ kClockFrame, 30

    .text
    .global _start
_start:
    grey_character

    ! Every cell of the 64 x 64 plane names the grey character.
    li 0x1001, r2
    fill_words 0x25E00000, 4096

    grey_colors

    ! VDP1 VRAM starts with a fill pattern: clear the command table's words.
    mov #0, r2
    fill_words 0x25C00000, 0x40

    ! The sample: 256 bytes of an 8-bit saw at sound RAM 0x1000.
    li 0x25A01000, r1
    mov #0, r2
    li 256, r3
saw:
    mov.b r2, @r1
    add #1, r1
    add #7, r2
    dt r3
    bf saw

    ! The 68000's program at sound RAM 0, word by word.
    li 0x25A00000, r1
    li sound_program, r2
    li (sound_program_end - sound_program) / 2, r3
copy_sound:
    mov.w @r2+, r0
    mov.w r0, @r1
    add #2, r1
    dt r3
    bf copy_sound

    bsr store_registers
    nop

    ! The 68000 starts (SMPC SNDON).
    li 0x20100063, r9      ! SF
    li 0x2010001F, r10     ! COMREG
    mov #1, r0
    mov.b r0, @r9
    mov #0x06, r0
    mov.b r0, @r10
sound_on:
    mov.b @r9, r0
    tst #1, r0
    bf sound_on

    ! The CD block plays track 2 with endless repeats (mode 0x0F).
    li 0x25890008, r1      ! HIRQ
    li 0x25890018, r2      ! CR1
    mov #0, r0
    mov.w r0, @r1
    li 0x1000, r0
    mov.w r0, @r2
    li 0x0201, r0
    mov.w r0, @(4, r2)
    li 0x0F00, r0
    mov.w r0, @(8, r2)
    li 0x0201, r0
    mov.w r0, @(12, r2)

    ! r8 counts frames; after each V-blank out NBG0 and the polygon move.
    mov #0, r8
    li 0x25F80004, r9      ! TVSTAT
frame_loop:
in_blank:
    mov.w @r9, r0
    tst #8, r0
    bt in_blank
    mov r8, r0
    cmp/eq #kClockFrame, r0
    bf out_of_blank
    ! The clock change. It clears the video registers and the BIOS leaves
    ! the display off: they are set again, now 352 dots wide.
    mov #1, r4
    bios 0x06000320
    bsr store_registers
    nop
    li 0x25F80000, r1      ! TVMD: display on, 352 x 224
    li 0x8001, r0
    mov.w r0, @r1
out_of_blank:
    mov.w @r9, r0
    tst #8, r0
    bf out_of_blank
    add #1, r8
    li frames, r1
    mov.l r8, @r1
    ! The polygon's top edge at line 40 + (frames mod 128), 16 lines tall.
    mov #127, r0
    and r8, r0
    add #40, r0
    li 0x25C00040, r1
    mov.w r0, @(14, r1)    ! YA
    mov.w r0, @(18, r1)    ! YB
    add #15, r0
    mov.w r0, @(22, r1)    ! YC
    mov.w r0, @(26, r1)    ! YD
    ! NBG0 scroll X = 5 * frames (the register keeps 11 bits).
    mov r8, r0
    shll2 r0
    add r8, r0
    li 0x25F80070, r1      ! SCXIN0
    mov.w r0, @r1
    bra frame_loop
    nop

! Registers of the three devices from the table below, the displays last.
store_registers:
    store_words words
    rts
    nop

    .align 2
! (address, word) pairs, ended by address 0.
words:
    .long 0x25E7FFFE, 0x7C00   ! back colour: pure blue
    ! VDP1 command table: clip, local coordinates, a polygon, the end
    .long 0x25C00000, 0x0009
    .long 0x25C00014, 319
    .long 0x25C00016, 223
    .long 0x25C00020, 0x000A
    .long 0x25C00040, 0x0004
    .long 0x25C00046, 0x83E0   ! green
    .long 0x25C0004C, 100      ! XA
    .long 0x25C00050, 115      ! XB
    .long 0x25C00054, 115      ! XC
    .long 0x25C00058, 100      ! XD
    .long 0x25C00060, 0x8000
    ! VDP1: erase to 0 over 320 x 224 and draw at every frame change
    .long 0x25D00000, 0x0000   ! TVMR
    .long 0x25D00002, 0x0000   ! FBCR
    .long 0x25D00006, 0x0000   ! EWDR
    .long 0x25D00008, 0x0000   ! EWLR
    .long 0x25D0000A, 0x50DF   ! EWRR
    .long 0x25D00004, 0x0002   ! PTMR
    ! Sound slot 0: the saw at 0x1000, 8-bit, looping over its 256 samples
    .long 0x25B00002, 0x1000   ! SA
    .long 0x25B00004, 0x0000   ! LSA
    .long 0x25B00006, 0x00FF   ! LEA
    .long 0x25B00008, 0x001F   ! AR 31
    .long 0x25B0000A, 0x001F   ! RR 31
    .long 0x25B0000C, 0x0000   ! TL 0
    .long 0x25B00010, 0x0000   ! OCT 0, FNS 0
    .long 0x25B00016, 0xE000   ! DISDL 7, centre
    .long 0x25B00400, 0x000F   ! MVOL 15
    .long 0x25B00000, 0x1830   ! KYONEX, KYONB, normal loop, 8-bit
    ! VDP2
    .long 0x25F80010, 0x0FFF   ! CYCA0L: NBG0 pattern names in T0
    .long 0x25F80012, 0xFFFF   ! CYCA0U
    .long 0x25F80018, 0x4FFF   ! CYCB0L: NBG0 characters in T0
    .long 0x25F8001A, 0xFFFF   ! CYCB0U
    .long 0x25F80030, 0x8008   ! PNCN0: one-word names, characters from 0x2000
    .long 0x25F800E0, 0x0020   ! SPCTL: RGB sprite pixels
    .long 0x25F800F0, 0x0005   ! PRISA: sprites priority 5
    .long 0x25F800F8, 0x0003   ! PRINA: NBG0 priority 3
    .long 0x25F800AC, 0x0003   ! BKTAU
    .long 0x25F800AE, 0xFFFF   ! BKTAL: back colour at 0x7FFFE
    .long 0x25F80020, 0x0001   ! BGON: NBG0 on
    .long 0x25F80000, 0x8000   ! TVMD: display on, 320 x 224
    .long 0

! The 68000's program, assembled from:
!         .long 0x7000, 8         | stack, entry
!         move.l #12345, %d0
!         lea 0x10000, %a0        | a 4 KiB ring in sound RAM
!         lea 0x100010, %a1       | slot 0's OCT/FNS word
!         moveq #0, %d2
! loop:   mulu.w #25173, %d0
!         add.l #13849, %d0
!         move.w %d0, 0(%a0,%d2.w)
!         addq.w #2, %d2
!         and.w #0x0FFE, %d2
!         bne.s loop
!         move.w %d0, %d1         | once round the ring: a new pitch
!         and.w #0x03FF, %d1
!         move.w %d1, (%a1)
!         addq.l #1, 0x10ffc      | and a count of the rounds
!         bra.s loop
    .align 2
sound_program:
    .word 0x0000, 0x7000, 0x0000, 0x0008, 0x203C, 0x0000, 0x3039, 0x41F9
    .word 0x0001, 0x0000, 0x43F9, 0x0010, 0x0010, 0x7400, 0xC0FC, 0x6255
    .word 0x0680, 0x0000, 0x3619, 0x3180, 0x2000, 0x5442, 0x0242, 0x0FFE
    .word 0x66EA, 0x3200, 0x0241, 0x03FF, 0x3281, 0x52B9, 0x0001, 0x0FFC
    .word 0x60DA
sound_program_end:

    .align 2
    .global frames
frames:
    .long 0
