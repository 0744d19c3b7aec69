! Branches: conditional branches taken and not, delayed branches with their
! slot instructions, subroutine calls and returns, PC-relative operands in a
! slot and a branch inside a slot. Each part leaves marks in the result list.
    .include "sh2/interp_macros.inc"
    .text
    .global _start
_start:
    mov.l results_at, r14

    ! BRA runs its slot, then skips to the target.
    mov #0, r1
    bra 1f
    add #1, r1               ! slot
    add #16, r1              ! skipped
1:  put r1

    ! A counted loop with a backward BF.
    mov #5, r2
    mov #0, r1
2:  add #3, r1
    dt r2
    bf 2b
    put r1

    ! BT and BF, taken and not taken; no slot for these.
    mov #0, r1
    sett
    bt 3f
    add #1, r1               ! skipped
3:  bf 4f
    add #2, r1               ! runs: T is set
4:  clrt
    bt 5f
    add #4, r1               ! runs: T is clear
5:  put r1

    ! BT/S and BF/S: the slot runs when taken; when not taken the next
    ! instruction is an ordinary one.
    mov #0, r1
    sett
    bt/s 6f
    add #1, r1               ! slot
    add #16, r1              ! skipped
6:  bf/s 7f
    add #2, r1               ! not taken: runs once, as an ordinary instruction
    add #4, r1
7:  put r1

    ! BSR and RTS: PR is the address after the slot; both slots run.
    mov #0, r1
    bsr sub_add
    add #1, r1               ! slot
bsr_return:
    put r1
    sts pr, r3
    put r3

    ! JSR and JMP through registers, BRAF and BSRF relative to the branch + 4.
    mov.l sub_at, r4
    mov #0, r1
    jsr @r4
    add #1, r1
jsr_return:
    put r1
    mov.l jmp_at, r4
    jmp @r4
    mov #7, r1
    mov #0, r1               ! skipped
jmp_target:
    put r1
    mov #0, r1
    mov #(braf_target - braf_base), r4
    braf r4
    add #1, r1
braf_base:
    add #16, r1              ! skipped
braf_target:
    put r1
    mov #0, r1
    mov #(sub_add - bsrf_base), r4
    bsrf r4
    add #1, r1
bsrf_base:
    put r1
    sts pr, r3
    put r3

    ! A PC-relative load in a slot counts from the branch target + 2. The
    ! slot opcodes are spelt out because the assembler would count from the
    ! slot's own address.
    bra pcrel_target
    .word 0xD201             ! mov.l @(4,pc),r2
    .align 2
    .long 0xBAD0BAD0, 0xBAD1BAD1, 0xBAD2BAD2
pcrel_target:
    bra pcrel_mova
    nop
    .long 0x600DF00D         ! (pcrel_target + 2 & ~3) + 4
pcrel_mova:
    put r2
    bra pcrel_word
    .word 0xC701             ! mova @(4,pc),r0
    .long 0xBAD3BAD3, 0xBAD4BAD4
pcrel_word:
    bra 8f
    .word 0x9302             ! mov.w @(4,pc),r3
    .word 0xBAD5, 0xBAD6, 0xBAD7
8:  bra 9f
    nop
    .word 0xBAD8
    .word 0x1234             ! the branch target + 2 + 4
9:  put r0
    put r3

    ! A branch inside a slot: execution still goes to the first target,
    ! runs one instruction there as the slot of the second branch, and then
    ! goes to the second target.
    mov #0, r1
    bra slot_first
    bra slot_second
    add #16, r1              ! skipped
slot_first:
    add #1, r1               ! slot of the second branch
    add #2, r1               ! skipped
slot_second:
    put r1
    finish

sub_add:
    rts
    add #2, r1               ! slot of the return

    .align 2
results_at: .long results
sub_at:     .long sub_add
jmp_at:     .long jmp_target
results:
    .space 128
