| One instruction per label: the flag tests point PC at a label, set the
| registers and the condition codes, and run a single step.
    .text
    .global _start
_start:
add_b:      add.b %d1,%d0
add_w:      add.w %d1,%d0
add_l:      add.l %d1,%d0
addx_b:     addx.b %d1,%d0
addx_l:     addx.l %d1,%d0
sub_b:      sub.b %d1,%d0
sub_l:      sub.l %d1,%d0
subx_w:     subx.w %d1,%d0
cmp_b:      cmp.b %d1,%d0
cmp_l:      cmp.l %d1,%d0
cmpa_w:     cmpa.w %d1,%a0
neg_b:      neg.b %d0
neg_l:      neg.l %d0
negx_b:     negx.b %d0
addq_w:     addq.w #1,%d0
subq_b:     subq.b #1,%d0
addi_w:     addi.w #0x7fff,%d0
cmpi_b:     cmpi.b #0x80,%d0
clr_w:      clr.w %d0
not_b:      not.b %d0
and_w:      and.w %d1,%d0
or_b:       or.b %d1,%d0
eor_l:      eor.l %d1,%d0
ext_w:      ext.w %d0
ext_l:      ext.l %d0
swap_d0:    swap %d0
tst_w:      tst.w %d0
abcd_r:     abcd %d1,%d0
sbcd_r:     sbcd %d1,%d0
nbcd_r:     nbcd %d0
mulu_w:     mulu.w %d1,%d0
muls_w:     muls.w %d1,%d0
divu_w:     divu.w %d1,%d0
divs_w:     divs.w %d1,%d0
asl_b:      asl.b %d1,%d0
asr_b:      asr.b %d1,%d0
lsl_b:      lsl.b %d1,%d0
lsr_w:      lsr.w %d1,%d0
lsl_l:      lsl.l %d1,%d0
lsr_l:      lsr.l %d1,%d0
roxl_b:     roxl.b %d1,%d0
roxr_b:     roxr.b %d1,%d0
rol_b:      rol.b %d1,%d0
ror_b:      ror.b %d1,%d0
rol_l:      rol.l %d1,%d0
ror_w:      ror.w %d1,%d0
asr_l_8:    asr.l #8,%d0
lsl_w_1:    lsl.w #1,%d0
asl_mem:    asl.w (%a0)
roxr_mem:   roxr.w (%a0)
