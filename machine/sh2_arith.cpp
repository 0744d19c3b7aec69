// Arithmetic: add and subtract with carry and overflow, negate, extend,
// compare, multiply and multiply-accumulate, and the division steps.

#include "machine/sh2_exec.h"

namespace vantor::machine {

namespace {

inline int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }

// Widening MACH to 64 bits first matters, because shifting a 32-bit value by 32 is undefined.
inline uint64_t Mac(const SH2& cpu) { return static_cast<uint64_t>(cpu.mach) << 32 | cpu.macl; }

inline void SetMac(SH2& cpu, uint64_t v) {
  cpu.mach = static_cast<uint32_t>(v >> 32);
  cpu.macl = static_cast<uint32_t>(v);
}

} // namespace

void Add(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] += cpu.r[FieldM(op)]; }

void AddImmediate(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] += SImm8(op); }

void Addc(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op);
  // The sum is formed in 64 bits so the carry survives in bit 32. Its largest value is
  // 0x1FFFFFFFF, so the shift below yields only 0 or 1.
  const uint64_t sum = uint64_t{cpu.r[n]} + cpu.r[FieldM(op)] + (cpu.sr & kSrT);
  cpu.r[n] = static_cast<uint32_t>(sum);
  SetT(cpu, sum >> 32);
}

void Addv(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op);
  const uint32_t a = cpu.r[n], b = cpu.r[FieldM(op)], sum = a + b;
  cpu.r[n] = sum;
  // Signed overflow shows as a result whose sign differs from both operands: 0x7FFFFFFF + 1 gives
  // 0x80000000 and sets T. The copies a and b keep the test right when n = m.
  SetT(cpu, ((a ^ sum) & (b ^ sum)) >> 31);
}

void Neg(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] = 0u - cpu.r[FieldM(op)]; }

// The borrow of 0 - Rm - T is set unless both Rm and T are zero.
void Negc(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t m = cpu.r[FieldM(op)], t = cpu.sr & kSrT;
  cpu.r[FieldN(op)] = 0u - m - t;
  SetT(cpu, t || m != 0);
}

void Sub(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] -= cpu.r[FieldM(op)]; }

void Subc(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op);
  const uint64_t difference = uint64_t{cpu.r[n]} - cpu.r[FieldM(op)] - (cpu.sr & kSrT);
  cpu.r[n] = static_cast<uint32_t>(difference);
  // A borrow wraps the 64-bit difference and fills its upper half with ones, so one bit of it is
  // enough: 0 - 1 with T clear leaves 0xFFFFFFFF in Rn and sets T.
  SetT(cpu, difference >> 32 & 1);
}

void Subv(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op);
  const uint32_t a = cpu.r[n], b = cpu.r[FieldM(op)], difference = a - b;
  cpu.r[n] = difference;
  // Subtraction overflows only when the operands differ in sign and the result's sign is not Rn's:
  // 0x80000000 - 1 gives 0x7FFFFFFF and sets T.
  SetT(cpu, ((a ^ b) & (a ^ difference)) >> 31);
}

void Dt(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op);
  // A count of 0 wraps to 0xFFFFFFFF and leaves T clear, so only a step from 1 to 0 sets it.
  SetT(cpu, --cpu.r[n] == 0);
}

void ExtuByte(SH2& cpu, uint32_t op, ExecStep&) { cpu.r[FieldN(op)] = cpu.r[FieldM(op)] & 0xFF; }

void ExtuWord(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[FieldN(op)] = cpu.r[FieldM(op)] & 0xFFFF;
}

void ExtsByte(SH2& cpu, uint32_t op, ExecStep&) {
  // The narrowing cast drops the upper 24 bits and widening copies bit 7 upwards: 0x80 becomes
  // 0xFFFFFF80.
  cpu.r[FieldN(op)] = static_cast<uint32_t>(static_cast<int8_t>(cpu.r[FieldM(op)]));
}

void ExtsWord(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.r[FieldN(op)] = static_cast<uint32_t>(static_cast<int16_t>(cpu.r[FieldM(op)]));
}

// The immediate is sign-extended before the comparison, so 0xFF matches R0 = 0xFFFFFFFF, not 0xFF.
void CmpEqImmediate(SH2& cpu, uint32_t op, ExecStep&) { SetT(cpu, cpu.r[0] == SImm8(op)); }

void CmpEq(SH2& cpu, uint32_t op, ExecStep&) {
  SetT(cpu, cpu.r[FieldN(op)] == cpu.r[FieldM(op)]);
}

void CmpGe(SH2& cpu, uint32_t op, ExecStep&) {
  SetT(cpu, Signed(cpu.r[FieldN(op)]) >= Signed(cpu.r[FieldM(op)]));
}

void CmpGt(SH2& cpu, uint32_t op, ExecStep&) {
  SetT(cpu, Signed(cpu.r[FieldN(op)]) > Signed(cpu.r[FieldM(op)]));
}

// Unsigned, unlike CmpGt: 0xFFFFFFFF is above 1 here but counts as -1 there.
void CmpHi(SH2& cpu, uint32_t op, ExecStep&) {
  SetT(cpu, cpu.r[FieldN(op)] > cpu.r[FieldM(op)]);
}

void CmpHs(SH2& cpu, uint32_t op, ExecStep&) {
  SetT(cpu, cpu.r[FieldN(op)] >= cpu.r[FieldM(op)]);
}

void CmpPl(SH2& cpu, uint32_t op, ExecStep&) { SetT(cpu, Signed(cpu.r[FieldN(op)]) > 0); }

void CmpPz(SH2& cpu, uint32_t op, ExecStep&) { SetT(cpu, Signed(cpu.r[FieldN(op)]) >= 0); }

void CmpStr(SH2& cpu, uint32_t op, ExecStep&) {
  // XOR turns each matching byte into zero. 0x11223344 against 0xAA22BBCC gives 0xBB008888, and
  // the zero second byte sets T.
  const uint32_t x = cpu.r[FieldN(op)] ^ cpu.r[FieldM(op)];
  SetT(cpu, (x & 0xFF000000) == 0 || (x & 0xFF0000) == 0 || (x & 0xFF00) == 0 || (x & 0xFF) == 0);
}

// Rn is read and stepped before Rm, so with n = m the two operands are
// consecutive words.
void MacWord(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op), m = FieldM(op);
  const int16_t a = static_cast<int16_t>(cpu.Read16(cpu.r[n]));
  cpu.r[n] += 2;
  const int16_t b = static_cast<int16_t>(cpu.Read16(cpu.r[m]));
  cpu.r[m] += 2;
  const int64_t product = int64_t{a} * b;
  if (!(cpu.sr & kSrS)) {
    // Added as unsigned, so an accumulator overflow wraps modulo 2^64 instead of being undefined.
    SetMac(cpu, Mac(cpu) + static_cast<uint64_t>(product));
    return;
  }
  // Saturating: a 32-bit accumulator in MACL; MACH bit 0 records the overflow.
  const int64_t sum = int64_t{Signed(cpu.macl)} + product;
  // With MACL at 0x7FFFFFF0, a product of 0x20 passes the limit and MACL stops at 0x7FFFFFFF. MACH
  // bit 0 is only ever set here, so it still shows an earlier overflow after later sums that fit.
  if (sum > 0x7FFFFFFF) {
    cpu.macl = 0x7FFFFFFF;
    cpu.mach |= 1;
  } else if (sum < -0x80000000LL) {
    cpu.macl = 0x80000000;
    cpu.mach |= 1;
  } else {
    cpu.macl = static_cast<uint32_t>(sum);
  }
}

void MacLong(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op), m = FieldM(op);
  // As in MacWord, Rn steps before Rm is read, so n = m takes two consecutive longwords and moves
  // the register by 8.
  const int32_t a = Signed(cpu.Read32(cpu.r[n]));
  cpu.r[n] += 4;
  const int32_t b = Signed(cpu.Read32(cpu.r[m]));
  cpu.r[m] += 4;
  const int64_t product = int64_t{a} * b;
  if (!(cpu.sr & kSrS)) {
    SetMac(cpu, Mac(cpu) + static_cast<uint64_t>(product));
    return;
  }
  // Saturating to 48 bits. The exact sum can exceed 64 bits (a large
  // accumulator plus a large product), so it is formed in 128 bits.
  constexpr __int128 kMax = 0x00007FFFFFFFFFFFLL;
  constexpr __int128 kMin = -0x0000800000000000LL;
  __int128 sum = static_cast<__int128>(static_cast<int64_t>(Mac(cpu))) + product;
  if (sum > kMax)
    sum = kMax;
  else if (sum < kMin)
    sum = kMin;
  // The clamped sum fits 64 bits, and MACH receives its sign extension: the lower limit is stored
  // as MACH 0xFFFF8000, MACL 0.
  SetMac(cpu, static_cast<uint64_t>(static_cast<int64_t>(sum)));
}

// The low 32 bits of a product are the same for signed and unsigned operands, so one form serves
// both. MACH keeps its value.
void MulLong(SH2& cpu, uint32_t op, ExecStep&) { cpu.macl = cpu.r[FieldN(op)] * cpu.r[FieldM(op)]; }

void MulsWord(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.macl = static_cast<uint32_t>(int32_t{static_cast<int16_t>(cpu.r[FieldN(op)])} *
                                   int32_t{static_cast<int16_t>(cpu.r[FieldM(op)])});
}

void MuluWord(SH2& cpu, uint32_t op, ExecStep&) {
  cpu.macl = (cpu.r[FieldN(op)] & 0xFFFF) * (cpu.r[FieldM(op)] & 0xFFFF);
}

void DmulsLong(SH2& cpu, uint32_t op, ExecStep&) {
  // Both factors are widened before multiplying; a 32-bit product would lose the half meant for
  // MACH.
  SetMac(cpu, static_cast<uint64_t>(int64_t{Signed(cpu.r[FieldN(op)])} *
                                    Signed(cpu.r[FieldM(op)])));
}

void DmuluLong(SH2& cpu, uint32_t op, ExecStep&) {
  SetMac(cpu, uint64_t{cpu.r[FieldN(op)]} * cpu.r[FieldM(op)]);
}

void Div0s(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t q = cpu.r[FieldN(op)] >> 31, m = cpu.r[FieldM(op)] >> 31;
  // Q and M take the signs of Rn and Rm, and T records whether they differ. Equal signs make the
  // first Div1 subtract, different signs make it add.
  cpu.sr = (cpu.sr & ~(kSrQ | kSrM | kSrT)) | q << 8 | m << 9 | (q ^ m);
}

void Div0u(SH2& cpu, uint32_t, ExecStep&) { cpu.sr &= ~(kSrQ | kSrM | kSrT); }

// One step of non-restoring division. Rn shifts before Rm is added or
// subtracted, so DIV1 Rn,Rn uses the shifted value.
void Div1(SH2& cpu, uint32_t op, ExecStep&) {
  const uint32_t n = FieldN(op);
  const uint32_t oldQ = cpu.sr >> 8 & 1, mBit = cpu.sr >> 9 & 1;
  const uint32_t oldTop = cpu.r[n] >> 31;
  // T enters at the bottom while the bit shifted out is kept in oldTop, which the new Q needs.
  const uint32_t shifted = cpu.r[n] << 1 | (cpu.sr & kSrT);
  cpu.r[n] = shifted;
  const uint32_t divisor = cpu.r[FieldM(op)];
  uint32_t carry;
  if (oldQ == mBit) {
    cpu.r[n] = shifted - divisor;
    carry = shifted < divisor;
  } else {
    cpu.r[n] = shifted + divisor;
    // An unsigned sum smaller than one of its operands has wrapped, which is the carry out.
    carry = cpu.r[n] < shifted;
  }
  // Q tells the next step whether to subtract or add back, and T is the quotient bit. With Q, M
  // and T clear and Rm = 5, Rn = 3 shifts to 6 and leaves 1, Q = 0, T = 1; Rn = 1 shifts to 2,
  // borrows, and gives Q = 1, T = 0.
  const uint32_t q = mBit ^ oldTop ^ carry;
  cpu.sr = (cpu.sr & ~(kSrQ | kSrT)) | q << 8 | static_cast<uint32_t>(q == mBit);
}

} // namespace vantor::machine
