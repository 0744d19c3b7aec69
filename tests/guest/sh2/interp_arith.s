! Arithmetic: add, subtract and negate with their flags, DT, extensions,
! compares and multiplies. Values (and T through MOVT) go to the result list.
    .include "sh2/interp_macros.inc"
    .text
    .global _start
_start:
    mov.l results_at, r14
    mov.l big, r1            ! 0x7FFFFFFF
    mov #1, r2
    mov #-1, r3

    mov r1, r4
    add r2, r4
    put r4
    mov #10, r4
    add #-3, r4
    put r4
    ! ADDV: positive overflow, then no overflow.
    mov r1, r4
    addv r2, r4
    movt r5
    put r5
    mov r3, r4
    addv r2, r4
    movt r5
    put r5
    ! SUBV: most negative minus one overflows; 5 - 7 does not.
    mov r1, r4
    add #1, r4               ! 0x80000000
    subv r2, r4
    movt r5
    put r5
    put r4
    mov #5, r4
    mov #7, r6
    subv r6, r4
    movt r5
    put r5
    put r4
    mov #5, r4
    sub r6, r4
    put r4
    neg r2, r4
    put r4
    ! DT: T only when the count reaches zero.
    mov #2, r4
    dt r4
    movt r5
    put r5
    dt r4
    movt r5
    put r5
    ! Extensions.
    mov.l mixed, r6          ! 0x1234F680
    extu.b r6, r4
    put r4
    extu.w r6, r4
    put r4
    exts.b r6, r4
    put r4
    exts.w r6, r4
    put r4

    ! Compares: signed and unsigned views of -1 against 1.
    cmp/eq r2, r2
    movt r5
    put r5
    cmp/ge r2, r3            ! -1 >= 1 signed: no
    movt r5
    put r5
    cmp/gt r3, r2            ! 1 > -1 signed: yes
    movt r5
    put r5
    cmp/hi r2, r3            ! 0xFFFFFFFF > 1 unsigned: yes
    movt r5
    put r5
    cmp/hs r3, r2            ! 1 >= 0xFFFFFFFF unsigned: no
    movt r5
    put r5
    cmp/hs r2, r2
    movt r5
    put r5
    cmp/pl r3
    movt r5
    put r5
    mov #0, r4
    cmp/pz r4
    movt r5
    put r5
    cmp/pl r4
    movt r5
    put r5
    mov #-128, r0
    cmp/eq #-128, r0         ! immediate is sign-extended
    movt r5
    put r5
    mov.l str_a, r4
    mov.l str_b, r6
    cmp/str r4, r6           ! one equal byte
    movt r5
    put r5
    mov.l str_c, r6
    cmp/str r4, r6           ! no equal byte
    movt r5
    put r5

    ! Multiplies.
    mov.l mixed, r6          ! 0x1234F680
    mov #-3, r7
    mul.l r6, r7
    sts macl, r4
    put r4
    lds r3, mach             ! MACH must survive the 16-bit multiplies
    muls.w r6, r7            ! 0xF680 * -3, signed
    sts macl, r4
    put r4
    mulu.w r6, r7            ! 0xF680 * 0xFFFD, unsigned
    sts macl, r4
    put r4
    sts mach, r4
    put r4
    dmuls.l r6, r7
    sts mach, r4
    put r4
    sts macl, r4
    put r4
    dmulu.l r6, r7
    sts mach, r4
    put r4
    sts macl, r4
    put r4
    clrmac
    sts mach, r4
    put r4
    sts macl, r4
    put r4
    finish

    .align 2
results_at: .long results
big:        .long 0x7FFFFFFF
mixed:      .long 0x1234F680
str_a:      .long 0x41424344
str_b:      .long 0x11421122
str_c:      .long 0x11223355
results:
    .space 256
