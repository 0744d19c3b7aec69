! The slave's video interrupts as the slave sees them. The slave unmasks
! every level and waits; each handler appends one word to the log,
! (vector << 16) | VCNT read on entry, and returns. The master only spins.
    .text
    .global _start
_start:
    bra _start
    nop

    .global slave_start
slave_start:
    mov.l stack_top, r15
    mov.l vectors_address, r0
    ldc r0, vbr
    mov #0, r0
    ldc r0, sr
slave_wait:
    bra slave_wait
    nop

! Each handler saves what log_entry uses and passes its vector in r2.
    .macro handler name, vector
\name:
    mov.l r0, @-r15
    mov.l r1, @-r15
    mov.l r2, @-r15
    bra log_entry
    mov #\vector, r2
    .endm

    handler hblank_in, 0x41
    handler vblank_out, 0x42
    handler vblank_in, 0x43

! r2 = the vector of the handler.
log_entry:
    mov.l vcnt_address, r0
    mov.w @r0, r1
    extu.w r1, r1
    shll16 r2
    or r2, r1
    mov.l cursor_address, r0
    mov.l @r0, r2
    mov.l r1, @r2
    add #4, r2
    mov.l r2, @r0
    mov.l @r15+, r2
    mov.l @r15+, r1
    mov.l @r15+, r0
    rte
    nop

    .align 2
stack_top:
    .long stack_end
vectors_address:
    .long vectors
vcnt_address:
    .long 0x25F8000A
cursor_address:
    .long cursor

    .global cursor
cursor:
    .long log
    .global log
log:
    .space 4096
    .global log_end
log_end:

stack:
    .space 256
stack_end:

    .balign 1024
vectors:
    .space 4 * 0x41
    .long hblank_in          ! 0x41
    .long vblank_out         ! 0x42
    .long vblank_in          ! 0x43
