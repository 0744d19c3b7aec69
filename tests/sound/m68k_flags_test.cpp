// Results and condition codes of single instructions, table by table. Each
// case points PC at one assembled instruction, sets D0, D1 and the condition
// codes, runs one step and compares D0 and the codes under a mask (the
// 68000 leaves some flags undefined for some instructions).

#include "m68k_harness.h"

namespace m68k_test {
namespace {

// D0 is given and checked as a full 32-bit register, so byte and word cases also prove that the
// upper bits survive: add_b on 0xAABBCC7F plus 1 must give 0xAABBCC80.
struct FlagCase {
  const char* label;
  uint32_t d0, d1;
  uint8_t ccrIn;
  uint32_t expectD0;
  uint8_t expectCcr;
  // Bits outside this mask are dropped from both the actual and the expected codes. The default
  // compares all five.
  uint8_t compared = 0x1F;
};

// A new Rig for each case keeps registers, flags and memory of one row from reaching the next.
void RunFlagCases(const std::vector<FlagCase>& cases) {
  for (const FlagCase& test : cases) {
    Rig rig("m68k_alu");
    // Reset is not called here, so the mode and the stack pointer are set by hand.
    rig.cpu.s = 1;
    rig.cpu.a[7] = 0x8000;
    rig.cpu.pc = rig.At(test.label);
    rig.cpu.d[0] = test.d0;
    rig.cpu.d[1] = test.d1;
    rig.cpu.SetCCR(test.ccrIn);
    rig.cpu.Step();
    // The cast to int matters: a uint8_t would be streamed as a character. The trace covers the
    // checks below it, up to the end of the loop body.
    SCOPED_TRACE(testing::Message() << test.label << " d0=" << std::hex << test.d0
                                    << " d1=" << test.d1 << " ccr=" << int(test.ccrIn));
    EXPECT_EQ(rig.cpu.d[0], test.expectD0);
    EXPECT_EQ(rig.Ccr() & test.compared, test.expectCcr & test.compared)
        << "ccr " << std::hex << int(rig.Ccr());
  }
}

TEST(M68KFlags, AddSubtractCompareAndNegate) {
  // V marks signed overflow and C an unsigned carry or borrow: 0x7F + 1 = 0x80 sets V without C,
  // 0xFF + 1 = 0x00 sets C without V. The two addx_b rows on 0xFF differ only in the Z they start
  // with. Both give 0x00, and Z must come out as it went in, because a zero result leaves it
  // alone. Rows whose instruction has no D1 operand pass 0 for it.
  RunFlagCases({
      {"add_b", 0xAABBCC7F, 0x01, 0, 0xAABBCC80, kN | kV},
      {"add_b", 0x000000FF, 0x01, 0, 0x00000000, kX | kZ | kC},
      {"add_w", 0xFFFF8000, 0x8000, 0, 0xFFFF0000, kX | kZ | kV | kC},
      {"add_l", 0xFFFFFFFF, 0x02, 0, 0x00000001, kX | kC},
      {"add_l", 0x7FFFFFFF, 0x01, kX, 0x80000000, kN | kV},
      // ADDX and SUBX add X in, and can only clear Z.
      {"addx_b", 0x10, 0x20, kX | kZ, 0x31, 0},
      {"addx_b", 0xFF, 0x00, kX | kZ, 0x00, kX | kZ | kC},
      {"addx_b", 0xFF, 0x00, kX, 0x00, kX | kC},
      {"addx_l", 0x7FFFFFFF, 0, kX, 0x80000000, kN | kV},
      {"sub_b", 0x00, 0x01, 0, 0xFF, kX | kN | kC},
      {"sub_b", 0x80, 0x01, 0, 0x7F, kV},
      {"sub_l", 5, 5, kX, 0, kZ},
      {"subx_w", 0x0000, 0x0000, kX | kZ, 0xFFFF, kX | kN | kC},
      {"subx_w", 0x0001, 0x0000, kX | kZ, 0x0000, kZ},
      // CMP keeps X whatever the borrow.
      {"cmp_b", 0x01, 0x02, kX, 0x01, kX | kN | kC},
      {"cmp_b", 0x01, 0x02, 0, 0x01, kN | kC},
      {"cmp_b", 0x40, 0x40, 0, 0x40, kZ},
      {"cmp_l", 0x80000000, 1, 0, 0x80000000, kV},
      {"cmpi_b", 0x00, 0, kX, 0x00, kX | kN | kV | kC},
      {"neg_b", 0x80, 0, 0, 0x80, kX | kN | kV | kC},
      {"neg_b", 0x00, 0, kX, 0x00, kZ},
      {"neg_l", 1, 0, 0, 0xFFFFFFFF, kX | kN | kC},
      {"negx_b", 0x00, 0, kX | kZ, 0xFF, kX | kN | kC},
      {"negx_b", 0x00, 0, kZ, 0x00, kZ},
      {"addq_w", 0x7FFF, 0, kX, 0x8000, kN | kV},
      {"subq_b", 0x00, 0, 0, 0xFF, kX | kN | kC},
      {"addi_w", 0x0001, 0, 0, 0x8000, kN | kV},
  });
}

TEST(M68KFlags, LogicKeepsXAndClearsVC) {
  // N and Z follow the result at the size of the operation, not the whole register: clr_w leaves
  // 0xFFFF0000 in D0 and still sets Z. ext_w turns the byte 0x80 into 0xFF80 and must leave the
  // upper word 0x1234 as it is.
  RunFlagCases({
      {"clr_w", 0xFFFFFFFF, 0, kX | kN | kV | kC, 0xFFFF0000, kX | kZ},
      {"not_b", 0x0F, 0, kX | kV | kC, 0xF0, kX | kN},
      {"and_w", 0xFFFF00FF, 0x0000FF0F, 0x1F, 0xFFFF000F, kX},
      {"or_b", 0x00, 0x80, kV | kC, 0x80, kN},
      {"eor_l", 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, kZ},
      {"ext_w", 0x12345680, 0, 0, 0x1234FF80, kN},
      {"ext_l", 0x00008000, 0, kC, 0xFFFF8000, kN},
      {"swap_d0", 0x00008000, 0, 0, 0x80000000, kN},
      {"tst_w", 0xFFFF0000, 0, kV | kC, 0xFFFF0000, kZ},
  });
}

// N and V are undefined after decimal arithmetic; X, Z and C are what a
// multi-byte chain relies on.
TEST(M68KFlags, DecimalArithmetic) {
  const uint8_t kDecimalFlags = kX | kZ | kC;
  // Z can only be cleared here, so a chain that starts with Z set ends with it set only if every
  // byte was zero. X is the carry in: 99 + 99 + 1 = 199 stores 0x99 and sets X and C. A borrow
  // wraps at one hundred: 5 - 10 stores 0x95, and negating 25 stores 0x75.
  RunFlagCases({
      {"abcd_r", 0x45, 0x38, kZ, 0x83, 0, kDecimalFlags},
      {"abcd_r", 0x09, 0x01, 0, 0x10, 0, kDecimalFlags},
      {"abcd_r", 0x99, 0x01, kZ, 0x00, kX | kZ | kC, kDecimalFlags},
      {"abcd_r", 0x99, 0x99, kX | kZ, 0x99, kX | kC, kDecimalFlags},
      {"abcd_r", 0x11223350, 0x50, 0, 0x11223300, kX | kC, kDecimalFlags},
      {"sbcd_r", 0x00, 0x01, kZ, 0x99, kX | kC, kDecimalFlags},
      {"sbcd_r", 0x10, 0x01, 0, 0x09, 0, kDecimalFlags},
      {"sbcd_r", 0x45, 0x45, kX | kZ, 0x99, kX | kC, kDecimalFlags},
      {"sbcd_r", 0x45, 0x45, kZ, 0x00, kZ, kDecimalFlags},
      {"sbcd_r", 0x05, 0x10, 0, 0x95, kX | kC, kDecimalFlags},
      {"nbcd_r", 0x01, 0, kZ, 0x99, kX | kC, kDecimalFlags},
      {"nbcd_r", 0x25, 0, 0, 0x75, kX | kC, kDecimalFlags},
      {"nbcd_r", 0x00, 0, kZ, 0x00, kZ, kDecimalFlags},
      {"nbcd_r", 0x00, 0, kX | kZ, 0x99, kX | kC, kDecimalFlags},
  });
}

TEST(M68KFlags, ShiftsAndRotates) {
  // C holds the last bit shifted out, so lsl_l of 1 by 32 sets C and by 33 clears it. ASL sets V
  // if the sign bit changed at any step, not just between start and end: 0x01 shifted by 8 passes
  // through 0x80 and ends at 0 with V set. Rotates by more than the operand's width go round
  // again, so ror_w by 17 moves the word as a rotate by 1 does.
  RunFlagCases({
      {"asl_b", 0x40, 1, 0, 0x80, kN | kV},
      {"asl_b", 0x81, 1, 0, 0x02, kX | kV | kC},
      {"asl_b", 0x01, 8, 0, 0x00, kX | kZ | kV | kC},
      {"asl_b", 0x01, 9, kX, 0x00, kZ | kV},
      {"asr_b", 0x81, 1, 0, 0xC0, kX | kN | kC},
      {"asr_b", 0x80, 10, 0, 0xFF, kX | kN | kC},
      {"lsr_w", 0x8001, 1, 0, 0x4000, kX | kC},
      // A count of 0 moves nothing, keeps X and clears C.
      {"lsl_b", 0x80, 0, kX | kC, 0x80, kX | kN},
      {"lsl_b", 0x80, 64, kX | kC, 0x80, kX | kN}, // the count is taken modulo 64
      {"lsl_l", 1, 31, 0, 0x80000000, kN},
      {"lsl_l", 1, 32, 0, 0, kX | kZ | kC},
      {"lsl_l", 1, 33, 0, 0, kZ},
      {"lsl_l", 0xFFFFFFFF, 63, kX, 0, kZ},
      {"lsr_l", 0x80000000, 32, 0, 0, kX | kZ | kC},
      {"lsr_l", 0x80000000, 31, 0, 1, 0},
      // ROXx with count 0 copies X into C.
      {"roxl_b", 0x00, 0, kX, 0x00, kX | kZ | kC},
      {"roxl_b", 0x80, 1, 0, 0x00, kX | kZ | kC},
      {"roxl_b", 0x80, 1, kX, 0x01, kX | kC},
      {"roxl_b", 0x01, 9, 0, 0x01, 0}, // nine bits with X: back where it started
      {"roxr_b", 0x01, 1, kX, 0x80, kX | kN | kC},
      // ROx leave X alone.
      {"rol_b", 0x81, 1, kX, 0x03, kX | kC},
      {"ror_b", 0x01, 1, 0, 0x80, kN | kC},
      {"rol_l", 0x80000001, 32, 0, 0x80000001, kN | kC},
      {"ror_w", 0xFFFF0001, 17, 0, 0xFFFF8000, kN | kC},
      {"asr_l_8", 0x80000000, 0, 0, 0xFF800000, kN},
      {"lsl_w_1", 0x12348000, 0, 0, 0x12340000, kX | kZ | kC},
  });
}

TEST(M68KFlags, MultiplyAndDivide) {
  const uint8_t kOverflowFlags = kX | kV | kC; // N and Z are undefined on overflow
  // A quotient goes in the low word and the remainder in the high word: 100 / 7 gives 14 and 2, or
  // 0x0002000E. N comes from bit 15 of the quotient, even for DIVU. A quotient that does not fit
  // in 16 bits, such as 0x10000 / 1, sets V, clears C and leaves D0 unchanged.
  RunFlagCases({
      {"mulu_w", 0xABCDFFFF, 0xFFFF, kX, 0xFFFE0001, kX | kN},
      {"mulu_w", 0x1234, 0, kV | kC, 0, kZ},
      {"muls_w", 0xFFFF, 0x0002, 0, 0xFFFFFFFE, kN},
      {"muls_w", 0x8000, 0x8000, 0, 0x40000000, 0},
      {"muls_w", 0xFFFF, 0, 0, 0, kZ},
      {"divu_w", 100, 7, kX, 0x0002000E, kX},
      {"divu_w", 0xFFFE0001, 0xFFFF, 0, 0x0000FFFF, kN},
      {"divu_w", 0x00010000, 1, kC, 0x00010000, kV, kOverflowFlags},
      {"divu_w", 0xFFFFFFFF, 0xFFFF, 0, 0xFFFFFFFF, kV, kOverflowFlags},
      {"divs_w", 0xFFFFFFF9, 2, 0, 0xFFFFFFFD, kN},  // -7 / 2 = -3 remainder -1
      {"divs_w", 7, 0xFFFE, 0, 0x0001FFFD, kN},      // 7 / -2 = -3 remainder 1
      {"divs_w", 0xFFFF8000, 1, 0, 0x00008000, kN},  // -32768 still fits
      {"divs_w", 0x00008000, 1, 0, 0x00008000, kV, kOverflowFlags},
      {"divs_w", 0x80000000, 0xFFFF, 0, 0x80000000, kV, kOverflowFlags}, // would trap a host
      {"divs_w", 0, 5, kN | kV | kC, 0, kZ},
  });
}

TEST(M68KFlags, AddressCompareUsesTheWholeRegister) {
  Rig rig("m68k_alu");
  rig.cpu.pc = rig.At("cmpa_w");
  rig.cpu.a[0] = 0xFFFFFFFF;
  // With zero extension the difference would be 0xFFFF0000, which sets N instead of Z.
  rig.cpu.d[1] = 0xFFFF; // sign-extends to -1
  rig.cpu.Step();
  EXPECT_EQ(rig.Ccr(), kZ);
}

TEST(M68KFlags, MemoryShiftsMoveOneBit) {
  struct Case {
    const char* label;
    uint16_t before;
    uint8_t ccrIn;
    uint16_t after;
    uint8_t ccr;
  };
  // ASL turns 0x4000 into 0x8000: the sign changes, so V is set, and the bit shifted out is 0.
  // ROXR moves bit 0 into X and C while the old X enters at bit 15.
  for (const Case& test : {Case{"asl_mem", 0x4000, 0, 0x8000, kN | kV},
                           Case{"roxr_mem", 0x0001, kX, 0x8000, kX | kN | kC}}) {
    Rig rig("m68k_alu");
    rig.cpu.pc = rig.At(test.label);
    rig.cpu.a[0] = 0x2000;
    rig.bus.SetWord(0x2000, test.before);
    rig.cpu.SetCCR(test.ccrIn);
    // Step returns the cycles spent: 8 for a memory shift plus 4 for reaching the word through the
    // address register.
    EXPECT_EQ(rig.cpu.Step(), 12u) << test.label;
    EXPECT_EQ(rig.bus.Word(0x2000), test.after) << test.label;
    EXPECT_EQ(rig.Ccr(), test.ccr) << test.label;
  }
}

} // namespace
} // namespace m68k_test
