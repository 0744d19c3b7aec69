! Routines the tests call with operands in registers; each returns to end.
!
! add64, sub64, neg64: 64-bit arithmetic on r1:r0 (high:low) with r3:r2
! through ADDC, SUBC and NEGC chains; the final T goes to r4.
! udiv32, sdiv32: r1 / r0 into r1 through DIV0U or DIV0S and 32 DIV1 steps.
! udiv64: r1:r2 / r0 into r2 (r1 below r0).
! div1_self: one DIV1 R2,R2 with Q, M and T as the test set them.
! macw, macl, macw_self, macl_self: one MAC step over @r4+ and @r5+ (or
! @r4+ twice) with MACH, MACL and S as the test set them.
    .include "sh2/interp_macros.inc"
    .text
    .global _start
_start:
add64:
    clrt
    addc r2, r0
    addc r3, r1
    bra done
    movt r4

sub64:
    clrt
    subc r2, r0
    subc r3, r1
    bra done
    movt r4

neg64:
    clrt
    negc r0, r0
    negc r1, r1
    bra done
    movt r4

udiv32:
    mov #0, r2
    div0u
    .rept 32
    rotcl r1
    div1 r0, r2
    .endr
    bra done
    rotcl r1

! Sign-extend the dividend into r2:r1, take it to one's complement when
! negative, divide, and round the quotient back to two's complement.
sdiv32:
    mov r1, r3
    rotcl r3
    subc r2, r2
    xor r3, r3
    subc r3, r1
    div0s r0, r2
    .rept 32
    rotcl r1
    div1 r0, r2
    .endr
    rotcl r1
    bra done
    addc r3, r1

udiv64:
    div0u
    .rept 32
    rotcl r2
    div1 r0, r1
    .endr
    bra done
    rotcl r2

div1_self:
    bra done
    div1 r2, r2

macw:
    bra done
    mac.w @r4+, @r5+
macl:
    bra done
    mac.l @r4+, @r5+
macw_self:
    bra done
    mac.w @r4+, @r4+
macl_self:
    bra done
    mac.l @r4+, @r4+

done:
    finish

    .align 2
operands:
    .space 16
