! The BIOS services that the game calls through the work area: SCU interrupt
! handlers, processor vectors, semaphores, SCU masks and an entry with no
! service behind it. Started by the boot as the disc's start-up program.
    .include "sh2/bios_macros.inc"
    .text
    .global _start
_start:
    li results, r14
    ! SCU interrupt handler of vector 0x41: set, read back, restore.
    mov #0x41, r4
    li handler, r5
    bios 0x06000300
    mov #0x41, r4
    bios 0x06000304
    put r0
    mov #0x41, r4
    mov #0, r5
    bios 0x06000300
    mov #0x41, r4
    bios 0x06000304
    put r0
    ! Processor vector 0x20: set, read back, restore the default; then the
    ! default of vector 75.
    mov #0x20, r4
    li handler, r5
    bios 0x06000310
    mov #0x20, r4
    bios 0x06000314
    put r0
    mov #0x20, r4
    mov #0, r5
    bios 0x06000310
    mov #0x20, r4
    bios 0x06000314
    put r0
    mov #75, r4
    mov #0, r5
    bios 0x06000310
    mov #75, r4
    bios 0x06000314
    put r0
    ! Semaphore 3: taken, refused, cleared, taken again.
    mov #3, r4
    bios 0x06000330
    put r0
    movt r1
    put r1
    mov #3, r4
    bios 0x06000330
    put r0
    movt r1
    put r1
    mov #3, r4
    bios 0x06000334
    mov #3, r4
    bios 0x06000330
    put r0
    ! SCU masks: set, then change (keep the bits of r4, add those of r5).
    li 0x00008001, r4
    bios 0x06000340
    li 0x06000348, r1
    mov.l @r1, r2
    put r2
    li 0xFFFFFFFE, r4
    mov #0x10, r5
    bios 0x06000344
    mov.l @r1, r2
    put r2
    ! An entry without a service, twice: r0 comes back 0 each time.
    bios 0x06000268
    put r0
    bios 0x06000268
    put r0
    finish

handler:
    rts
    nop

    .align 2
results:
    .space 64
