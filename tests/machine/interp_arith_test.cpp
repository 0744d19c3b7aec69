// Arithmetic instructions: a guest program over the simple forms, and guest
// routines for 64-bit chains, the division steps and multiply-accumulate,
// called with tables of operands and compared with C++ arithmetic.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "interp_rig.h"

using namespace interp_test;

namespace {

// Bit 7 of the low byte and bit 15 of the low word are both set, so sign and zero extension give
// different results: 0x80 becomes 0xFFFFFF80 or 0x80, and 0xF680 becomes 0xFFFFF680 or 0xF680.
constexpr uint32_t kMixed = 0x1234F680;
constexpr uint32_t kMinus3 = 0xFFFFFFFD;

uint32_t Hi(uint64_t v) { return static_cast<uint32_t>(v >> 32); }
uint32_t Lo(uint64_t v) { return static_cast<uint32_t>(v); }

// Calls one routine of interp_wide with the registers the test set.
struct Wide : GuestRig {
  Wide() : GuestRig("interp_wide") {}
  // Only pc is set here, so operands, SR and MAC registers keep what the test stored before the
  // call. A failed ASSERT_TRUE leaves Call alone, not the test that called it.
  void Call(const char* routine) {
    cpu().pc = At(routine);
    ASSERT_TRUE(RunTo("end"));
  }
};

} // namespace

TEST(InterpArith, SimpleFormsLeaveExpectedValuesAndFlags) {
  GuestRig rig("interp_arith");
  ASSERT_TRUE(rig.RunTo("end"));
  // The product is 0xFFFFFFFFC9611C80. The unsigned product below is 0x1234F67FC9611C80: the low
  // halves agree, so only the high word tells DMULS.L from DMULU.L.
  const uint64_t signedProduct = static_cast<uint64_t>(int64_t{int32_t(kMixed)} * -3);
  // One factor must be widened before the multiplication, or the product would be cut to 32 bits
  // and its high word lost.
  const uint64_t unsignedProduct = uint64_t{kMixed} * kMinus3;
  // Rows are matched to the guest's result list by position, so a row added or moved here needs
  // the same change in the guest program.
  const Expect results[] = {
      {"add", 0x80000000},
      {"add #-3", 7},
      {"addv overflow", 1},
      {"addv no overflow", 0},
      {"subv overflow", 1},
      {"subv result", 0x7FFFFFFF},
      {"subv no overflow", 0},
      {"subv result", 0xFFFFFFFE},
      {"sub", 0xFFFFFFFE},
      {"neg", 0xFFFFFFFF},
      {"dt 2 -> 1", 0},
      {"dt 1 -> 0", 1},
      {"extu.b", 0x80},
      {"extu.w", 0xF680},
      {"exts.b", 0xFFFFFF80},
      {"exts.w", 0xFFFFF680},
      {"cmp/eq", 1},
      {"cmp/ge -1,1", 0},
      {"cmp/gt 1,-1", 1},
      {"cmp/hi", 1},
      {"cmp/hs", 0},
      {"cmp/hs equal", 1},
      {"cmp/pl -1", 0},
      {"cmp/pz 0", 1},
      {"cmp/pl 0", 0},
      {"cmp/eq #-128", 1},
      {"cmp/str one equal byte", 1},
      {"cmp/str no equal byte", 0},
      {"mul.l", kMixed * kMinus3},
      {"muls.w", static_cast<uint32_t>(int16_t(0xF680) * -3)},
      {"mulu.w", 0xF680u * 0xFFFDu},
      {"mach kept by 16-bit multiplies", 0xFFFFFFFF},
      {"dmuls.l high", Hi(signedProduct)},
      {"dmuls.l low", Lo(signedProduct)},
      {"dmulu.l high", Hi(unsignedProduct)},
      {"dmulu.l low", Lo(unsignedProduct)},
      {"clrmac mach", 0},
      {"clrmac macl", 0},
  };
  ExpectResults(rig, results);
}

TEST(InterpArith, CarryChainsDoSixtyFourBitArithmetic) {
  // The values sit on both sides of the 32-bit and 64-bit edges: 0xFFFFFFFF + 1 must carry from
  // the low register into the high one, and 0xFFFFFFFFFFFFFFFF + 1 must carry out of the pair.
  const uint64_t values[] = {0,
                             1,
                             0xFFFFFFFF,
                             0x100000000,
                             0x7FFFFFFFFFFFFFFF,
                             0x8000000000000000,
                             0xFFFFFFFFFFFFFFFF,
                             0x123456789ABCDEF0};
  Wide rig;
  SH2& cpu = rig.cpu();
  for (uint64_t a : values) {
    for (uint64_t b : values) {
      // Each 64-bit operand is a register pair with the low word in the lower register: R1:R0
      // holds a and R3:R2 holds b.
      cpu.r[0] = Lo(a), cpu.r[1] = Hi(a), cpu.r[2] = Lo(b), cpu.r[3] = Hi(b);
      rig.Call("add64");
      EXPECT_EQ(uint64_t{cpu.r[1]} << 32 | cpu.r[0], a + b) << std::hex << a << " + " << b;
      // An unsigned sum that wrapped is smaller than either operand: 0xFFFFFFFFFFFFFFFF + 1 gives
      // 0, so the carry is 1, while a + 0 equals a and gives 0.
      EXPECT_EQ(cpu.r[4], a + b < a ? 1u : 0u) << "carry of " << std::hex << a << " + " << b;

      // The operands are loaded again because add64 left its sum in R1:R0.
      cpu.r[0] = Lo(a), cpu.r[1] = Hi(a), cpu.r[2] = Lo(b), cpu.r[3] = Hi(b);
      rig.Call("sub64");
      EXPECT_EQ(uint64_t{cpu.r[1]} << 32 | cpu.r[0], a - b) << std::hex << a << " - " << b;
      EXPECT_EQ(cpu.r[4], a < b ? 1u : 0u) << "borrow of " << std::hex << a << " - " << b;
    }
    cpu.r[0] = Lo(a), cpu.r[1] = Hi(a);
    rig.Call("neg64");
    EXPECT_EQ(uint64_t{cpu.r[1]} << 32 | cpu.r[0], 0 - a) << "-" << std::hex << a;
    // Negation is 0 - a, which borrows for every value but zero.
    EXPECT_EQ(cpu.r[4], a != 0 ? 1u : 0u) << "borrow of -" << std::hex << a;
  }
}

TEST(InterpArith, DivisionStepsMatchIntegerDivision) {
  Wide rig;
  SH2& cpu = rig.cpu();
  const uint32_t unsignedValues[] = {0, 1, 2, 3, 7, 100, 12345, 0x10000,
                                     0x7FFFFFFF, 0x80000000, 0x89ABCDEF, 0xFFFFFFFE, 0xFFFFFFFF};
  for (uint32_t n : unsignedValues) {
    for (uint32_t d : unsignedValues) {
      if (d == 0)
        continue;
      cpu.r[1] = n, cpu.r[0] = d;
      rig.Call("udiv32");
      EXPECT_EQ(cpu.r[1], n / d) << std::hex << n << " / " << d << " unsigned";
    }
  }

  const int32_t signedValues[] = {0, 1, -1, 2, -2, 3, -3, 7, -7, 100, -100, 0x12345678,
                                  INT_MAX, INT_MIN, INT_MIN + 1};
  for (int32_t n : signedValues) {
    for (int32_t d : signedValues) {
      // INT_MIN / -1 would be 2147483648, one above INT_MAX, and evaluating it in C++ is
      // undefined, just like dividing by zero.
      if (d == 0 || (n == INT_MIN && d == -1))
        continue; // no quotient to compare with
      cpu.r[1] = static_cast<uint32_t>(n), cpu.r[0] = static_cast<uint32_t>(d);
      rig.Call("sdiv32");
      // C++ division truncates toward zero, so the guest routine has to as well: -7 / 2 must give
      // -3, not -4.
      EXPECT_EQ(static_cast<int32_t>(cpu.r[1]), n / d) << n << " / " << d << " signed";
    }
  }

  // 64-bit dividends with a high word below the divisor.
  const uint64_t dividends[] = {0, 1, 0xFFFFFFFF, 0x100000000, 0x123456789ABCDEF0,
                                0x7FFFFFFEFFFFFFFF};
  const uint32_t divisors[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x12345679};
  for (uint64_t n : dividends) {
    for (uint32_t d : divisors) {
      // The quotient fits 32 bits only while the high word is below the divisor.
      // 0x123456789ABCDEF0 with 0x12345679 just passes; 0x7FFFFFFEFFFFFFFF with that divisor is
      // skipped, but with 0x7FFFFFFF it yields the largest quotient, 0xFFFFFFFF.
      if (Hi(n) >= d)
        continue;
      cpu.r[1] = Hi(n), cpu.r[2] = Lo(n), cpu.r[0] = d;
      rig.Call("udiv64");
      EXPECT_EQ(cpu.r[2], n / d) << std::hex << n << " / " << d;
    }
  }
}

// DIV1 R2,R2 shifts R2 first and then subtracts or adds the shifted value.
TEST(InterpArith, Div1WithOneRegisterUsesTheShiftedValue) {
  // In SR, T is 0x001, Q is 0x100 and M is 0x200. Equal Q and M subtract, different ones add. In
  // the first row 5 shifts to 11 with T entering at the bottom; subtracting the old value would
  // leave 6 instead of 0.
  struct Case {
    uint32_t r2, sr;
    uint32_t wantR2, wantSr;
  } const cases[] = {
      {5, 0x001, 0, 0x001},          // Q = M = 0, T 1: 11 - 11, no borrow: Q 0, T 1
      {5, 0x100, 20, 0x001},         // Q 1, M 0: 10 + 10, no carry: Q 0, T 1
      {0x80000001, 0x300, 0, 0x200}, // Q = M = 1, top bit out: 2 - 2: Q 0, T 0
      {0xC0000000, 0x200, 0, 0x301}, // Q 0, M 1, top bit out: 0x80000000 twice carries: Q 1, T 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r2);
    Wide rig;
    SH2& cpu = rig.cpu();
    cpu.r[2] = c.r2;
    cpu.sr = c.sr;
    rig.Call("div1_self");
    EXPECT_EQ(cpu.r[2], c.wantR2);
    // The mask keeps M, Q and T, and in each row T ends up as Q == M.
    EXPECT_EQ(cpu.sr & 0x301, c.wantSr);
  }
}

namespace {

struct MacCase {
  const char* what;
  const char* routine;
  bool saturate;
  uint32_t mach, macl;
  uint32_t first, second; // operands at @r4 and @r5 (or both at @r4)
  uint32_t wantMach, wantMacl;
};

} // namespace

TEST(InterpArith, MultiplyAccumulateWithAndWithoutSaturation) {
  // A saturating MAC.W clamps MACL alone and sets bit 0 of MACH on overflow, so 0x1230 becomes
  // 0x1231. A saturating MAC.L clamps to 48 bits, 0x00007FFFFFFFFFFF or 0xFFFF800000000000. The
  // two exact-sum rows would wrap in 64-bit arithmetic and clamp to the wrong end, so the overflow
  // must be seen before the clamp.
  const MacCase cases[] = {
      {"mac.w plain carry into mach", "macw", false, 0, 0x7FFFFFFF, 1, 1, 0, 0x80000000},
      {"mac.w plain negative product", "macw", false, 0, 5, 0xFFFD, 4, 0xFFFFFFFF, 0xFFFFFFF9},
      {"mac.w saturates high", "macw", true, 0, 0x7FFFFFFF, 1, 1, 1, 0x7FFFFFFF},
      {"mac.w saturates low", "macw", true, 0x1230, 0x80000000, 0xFFFF, 1, 0x1231, 0x80000000},
      {"mac.w saturating in range keeps mach", "macw", true, 0xABCD, 0xFFFFFFFB, 3, 4, 0xABCD, 7},
      {"mac.w saturating uses macl only", "macw", true, 0x7FFF, 0x10, 0x8000, 2, 0x7FFF,
       0xFFFF0010},
      {"mac.l plain wraps", "macl", false, 0x7FFFFFFF, 0xFFFFFFFF, 1, 1, 0x80000000, 0},
      {"mac.l plain negative product", "macl", false, 0, 0, 0x7FFFFFFF, 0x80000000, 0xC0000000,
       0x80000000},
      {"mac.l saturates the product", "macl", true, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFF,
       0xFFFFFFFF},
      {"mac.l exact sum above 64 bits", "macl", true, 0x7FFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF,
       0x7FFFFFFF, 0x7FFF, 0xFFFFFFFF},
      {"mac.l exact sum below 64 bits", "macl", true, 0x80000000, 0, 0x7FFFFFFF, 0x80000000,
       0xFFFF8000, 0},
      {"mac.l saturating in range", "macl", true, 0x1234, 0, 2, 3, 0x1234, 6},
      {"mac.l saturating negative in range", "macl", true, 0, 0, 0xFFFFFFFE, 3, 0xFFFFFFFF,
       0xFFFFFFFA},
      {"mac.w n = m takes consecutive words", "macw_self", false, 0, 0, 3, 5, 0, 15},
      {"mac.l n = m takes consecutive longs", "macl_self", false, 0, 0, 3, 5, 0, 15},
  };
  for (const MacCase& c : cases) {
    Wide rig;
    SH2& cpu = rig.cpu();
    // The fourth letter of the routine name gives the operand size, so new routines must keep the
    // macw or macl prefix.
    const bool word = c.routine[3] == 'w';
    const uint32_t size = word ? 2 : 4;
    const uint32_t a = rig.At("operands");
    const bool self = std::string(c.routine).ends_with("self");
    // With one register for both operands the second fetch uses the already incremented address,
    // so the second operand must follow the first directly.
    const uint32_t b = self ? a + size : a + 8;
    // Guest memory is big-endian. A word operand takes only the low 16 bits of the value, so
    // 0xFFFD is read as -3.
    auto put = [&](uint32_t at, uint32_t v) {
      if (word) {
        rig.Host(at)[0] = static_cast<uint8_t>(v >> 8);
        rig.Host(at)[1] = static_cast<uint8_t>(v);
      } else {
        rig.SetLong(at, v);
      }
    };
    put(a, c.first);
    put(b, c.second);
    cpu.r[4] = a;
    cpu.r[5] = b;
    cpu.mach = c.mach;
    cpu.macl = c.macl;
    // 0x2 is the S bit, which switches MAC to saturation.
    cpu.sr = c.saturate ? 0x2 : 0;
    rig.Call(c.routine);
    EXPECT_EQ(cpu.mach, c.wantMach) << c.what;
    EXPECT_EQ(cpu.macl, c.wantMacl) << c.what;
    // A shared pointer is incremented once per operand: 4 bytes in all for words, 8 for longs.
    if (self) {
      EXPECT_EQ(cpu.r[4], a + 2 * size) << c.what;
    } else {
      EXPECT_EQ(cpu.r[4], a + size) << c.what;
      EXPECT_EQ(cpu.r[5], b + size) << c.what;
    }
  }
}
