#include "sound/m68k.h"

namespace vantor::sound {

uint32_t M68K::Add(uint32_t dst, uint32_t src, unsigned size, bool withX, bool keepZ) {
  uint32_t m = kMask[size];
  uint64_t sum = uint64_t{dst & m} + (src & m) + (withX ? x : 0);
  uint32_t r = static_cast<uint32_t>(sum) & m;
  c = x = sum > m;
  v = ((~(dst ^ src) & (dst ^ r)) & kSign[size]) != 0;
  n = (r & kSign[size]) != 0;
  z = keepZ ? (z && r == 0) : r == 0;
  return r;
}

uint32_t M68K::Sub(uint32_t dst, uint32_t src, unsigned size, bool withX, bool keepZ, bool setX) {
  uint32_t m = kMask[size];
  uint64_t taken = uint64_t{src & m} + (withX ? x : 0);
  uint32_t r = static_cast<uint32_t>((dst & m) - taken) & m;
  c = taken > (dst & m);
  if (setX)
    x = c;
  v = (((dst ^ src) & (dst ^ r)) & kSign[size]) != 0;
  n = (r & kSign[size]) != 0;
  z = keepZ ? (z && r == 0) : r == 0;
  return r;
}

void M68K::Logic(uint32_t r, unsigned size) {
  n = (r & kSign[size]) != 0;
  z = (r & kMask[size]) == 0;
  c = v = 0;
}

// kind: 0 arithmetic, 1 logical, 2 rotate through X, 3 rotate. Done a bit
// at a time, so counts of the operand's width or more need no special case.
uint32_t M68K::Shift(unsigned kind, bool left, uint32_t value, unsigned count, unsigned size) {
  uint32_t m = kMask[size];
  uint32_t sign = kSign[size];
  value &= m;
  v = 0;
  c = kind == 2 ? x : 0;
  for (unsigned i = 0; i < count; ++i) {
    uint32_t out;
    uint32_t in;
    uint32_t next;
    if (left) {
      out = (value & sign) != 0;
      in = kind <= 1 ? 0 : kind == 2 ? x : out;
      next = ((value << 1) & m) | in;
      if (kind == 0 && ((next ^ value) & sign))
        v = 1;
    } else {
      out = value & 1;
      in = kind == 1 ? 0 : kind == 0 ? (value & sign) != 0 : kind == 2 ? x : out;
      next = (value >> 1) | (in ? sign : 0);
    }
    if (kind <= 2)
      x = static_cast<uint8_t>(out);
    c = static_cast<uint8_t>(out);
    value = next;
  }
  n = (value & sign) != 0;
  z = value == 0;
  return value;
}

// Decimal arithmetic on two packed digits. Z only ever clears, so a
// multi-byte chain ends with Z set only when every byte was zero. N follows
// the result's top bit and V the top bit the decimal correction changed.
uint8_t M68K::DecimalAdd(uint8_t dst, uint8_t src) {
  unsigned binary = dst + src + x;
  unsigned r = binary;
  if ((dst & 0x0F) + (src & 0x0F) + x > 9)
    r += 6;
  bool carry = r > 0x99;
  if (carry)
    r += 0x60;
  c = x = carry;
  v = (~binary & r & 0x80) != 0;
  n = (r & 0x80) != 0;
  if (r & 0xFF)
    z = 0;
  return static_cast<uint8_t>(r);
}

uint8_t M68K::DecimalSubtract(uint8_t dst, uint8_t src) {
  int binary = dst - src - x;
  int r = binary;
  if ((dst & 0x0F) - (src & 0x0F) - x < 0)
    r -= 6;
  bool borrow = binary < 0;
  if (borrow)
    r -= 0x60;
  c = x = borrow;
  v = (binary & ~r & 0x80) != 0;
  n = (r & 0x80) != 0;
  if (r & 0xFF)
    z = 0;
  return static_cast<uint8_t>(r);
}

} // namespace vantor::sound
