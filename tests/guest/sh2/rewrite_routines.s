! Routines that the rewrite tests replace with native code. The main part
! calls sum3 (r0 = r4 + r5 + r6, also stored in VDP2 VRAM and in sum_out),
! then scale (r0 = twice r4 plus one, through a call of twice), and stores
! both results. pick takes one of two ways by r4; spin and hang never
! return.
    .text
    .global _start
_start:
    mov.l stack, r15
    mov.l results, r14
    mov #2, r4
    mov #3, r5
    mov #4, r6
    mov.l sum3_p, r9
    jsr @r9
    nop
    mov.l r0, @r14
    mov #7, r4
    mov.l scale_p, r9
    jsr @r9
    nop
    mov.l r0, @(4, r14)
    .global done
done:
    bra done
    nop

    .align 2
stack:
    .long 0x060FFF00
results:
    .long result_area
sum3_p:
    .long sum3
scale_p:
    .long scale

! Lies below scale, so its words are outside scale's range.
    .org 0x100
    .global twice
twice:
    mov r4, r0
    rts
    add r0, r0              ! in the delay slot

    .org 0x200
    .global sum3
sum3:
    mov r4, r0
    add r5, r0
    add r6, r0
    mov.l vram_p, r1
    mov.l r0, @r1           ! a hardware write
    mov.l sum_out_p, r1
    mov.l r0, @r1
    rts
    nop
    .global sum3_end
sum3_end:
    .align 2
vram_p:
    .long 0x25E00000
sum_out_p:
    .long sum_out

    .org 0x300
    .global scale
scale:
    sts.l pr, @-r15
    mov.l twice_p, r1
    jsr @r1
    nop
    add #1, r0
    lds.l @r15+, pr
    rts
    nop
    .global scale_end
scale_end:
    .align 2
twice_p:
    .long twice

    .org 0x400
    .global pick
pick:
    tst r4, r4
    bt pick_zero
    mov #1, r0
    rts
    nop
pick_zero:
    mov #0, r0
    rts
    nop
    .global pick_end
pick_end:

    .org 0x480
    .global spin
spin:
    bra spin
    nop
    .global spin_end
spin_end:

! Waits for ever and has no rewrite.
    .org 0x490
    .global hang
hang:
    bra hang
    nop

    .org 0x500
    .global sum_out
sum_out:
    .long 0
    .global text
text:
    .asciz "HELLO"

    .org 0x600
    .global result_area
result_area:
    .space 16
