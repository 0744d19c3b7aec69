! An SCU interrupt through the BIOS: the game's handler for vector 0x40 is
! entered with r0 = 0x100 and pr at the exit stub, clobbers r0 to r7, pr and
! gbr, and returns with RTS; the interrupted loop must see none of it.
    .include "sh2/bios_macros.inc"
    .text
    .global _start
_start:
    li results, r14
    mov #0x40, r4
    li handler, r5
    bios 0x06000300
    li 0x06000348, r8      ! the SCU mask copy
    li 0x0000FFFE, r4       ! unmask V-blank-IN only
    bios 0x06000340
    mov #1, r1
    mov #2, r2
    mov #3, r3
    mov #4, r4
    mov #5, r5
    mov #6, r6
    mov #7, r7
    li 0x12345678, r0
    mov #0x48, r9
    ldc r9, gbr
    li 0x0BADF00D, r9
    lds r9, pr
    li count, r10
    mov #0, r9
    ldc r9, sr              ! mask 0: interrupts come in
loop:
    mov.l @r10, r9
    cmp/eq #0, r0           ! r0 must not change under the loop
    tst r9, r9
    bt loop
back:
    put r0
    put r1
    put r2
    put r3
    put r4
    put r5
    put r6
    put r7
    sts pr, r9
    put r9
    stc gbr, r9
    put r9
    stc sr, r9
    put r9
    mov.l @r8, r9
    put r9
    finish

handler:
    ! What the entry left: r0, pr, sr, the raised mask copy, the stack.
    li entry, r1
    mov.l r0, @r1
    sts pr, r2
    mov.l r2, @(4, r1)
    stc sr, r2
    mov.l r2, @(8, r1)
    li 0x06000348, r2
    mov.l @r2, r2
    mov.l r2, @(12, r1)
    mov.l r15, @(16, r1)
    ! Clobber everything the entry saved.
    mov #-1, r0
    mov #-1, r2
    mov #-1, r3
    mov #-1, r4
    mov #-1, r5
    mov #-1, r6
    mov #-1, r7
    ldc r0, gbr
    li count, r1
    mov.l @r1, r2
    add #1, r2
    mov.l r2, @r1
    mov #-1, r1
    rts
    nop

    .align 2
count:
    .long 0
entry:
    .space 20
results:
    .space 64
