// The effect DSP: program upload, one microprogram step per call (128 per
// sample), its delay memory in sound RAM, and the slots' send mix into it.

#include <algorithm>
#include <bit>

#include "sound/chip.h"

namespace vantor::sound {

namespace {

int32_t SignExtend(uint32_t value, unsigned bits) {
  const unsigned shift = 32 - bits;
  return static_cast<int32_t>(value << shift) >> shift;
}

uint16_t LoadWord(const uint8_t* ram, uint32_t byte) { return static_cast<uint16_t>(ram[byte] << 8 | ram[byte + 1]); }

// Delay memory holds 19-bit word addresses, of which only the first
// 512 KiB of bytes exist: reads beyond return a zero word, writes are dropped.
constexpr uint32_t kLastByte = 0x7FFFF;

void CompleteWrite(Dsp& d) {
  const uint32_t byte = 2 * d.address;
  if (byte <= kLastByte) {
    d.soundRam[byte] = static_cast<uint8_t>(d.writeValue >> 8);
    d.soundRam[byte + 1] = static_cast<uint8_t>(d.writeValue);
  }
  d.writePending = 0;
}

void RunStep(Dsp& d, uint64_t i) {
  const uint32_t TRA = i >> 56 & 0x7F;
  const bool TWT = i >> 55 & 1;
  const uint32_t TWA = i >> 48 & 0x7F;
  const bool XSEL = i >> 47 & 1;
  const uint32_t YSEL = i >> 45 & 3;
  const uint32_t IRA = i >> 38 & 0x3F;
  const bool IWT = i >> 37 & 1;
  const uint32_t IWA = i >> 32 & 0x1F;
  const bool TABLE = i >> 31 & 1;
  const bool MWT = i >> 30 & 1;
  const bool MRD = i >> 29 & 1;
  const bool EWT = i >> 28 & 1;
  const uint32_t EWA = i >> 24 & 15;
  const bool ADRL = i >> 23 & 1;
  const bool FRCL = i >> 22 & 1;
  const uint32_t SHIFT = i >> 20 & 3;
  const bool YRL = i >> 19 & 1;
  const bool NEGB = i >> 18 & 1;
  const bool ZERO = i >> 17 & 1;
  const bool BSEL = i >> 16 & 1;
  const uint32_t COEF = i >> 9 & 0x3F;
  const bool NOFL = i >> 8 & 1;
  const uint32_t MASA = i >> 2 & 0x1F;
  const bool ADREB = i >> 1 & 1;
  const uint32_t NXADR = i & 1;

  if (IRA < 32)
    d.INPUTS = d.MEMS[IRA];
  else if (IRA < 48)
    d.INPUTS = static_cast<int32_t>(static_cast<uint32_t>(d.MIXS[((IRA & 15) | d.bank) ^ 16]) << 4);
  else if (IRA < 50)
    d.INPUTS = d.EXTS[IRA & 1] * 256;

  const int32_t T = d.TEMP[(TRA + d.MDEC_CT) & 127];
  const int32_t X = XSEL ? d.INPUTS : T;

  uint32_t y = 0;
  switch (YSEL) {
  case 0: y = d.FRC & 0x1FFF; break;
  case 1: y = d.COEF[COEF] & 0x1FFF; break;
  case 2: y = (d.Y >> 11) & 0x1FFF; break;
  default: y = (d.Y & 0xFFFF) >> 4; break;
  }
  const int32_t Y = SignExtend(y, 13);
  if (YRL)
    d.Y = static_cast<uint32_t>(d.INPUTS) & 0xFFFFFF;

  int32_t S = SignExtend(d.ACC, 26);
  if (SHIFT == 1 || SHIFT == 2)
    S *= 2;
  if (SHIFT < 2)
    S = std::clamp(S, -0x800000, 0x7FFFFF);
  else
    S = SignExtend(static_cast<uint32_t>(S), 24);

  if (FRCL)
    d.FRC = static_cast<uint16_t>(SHIFT == 3 ? S & 0xFFF : (S >> 11) & 0x1FFF);

  int64_t B = 0;
  if (!ZERO) {
    B = BSEL ? static_cast<int64_t>(d.ACC) : T;
    if (NEGB)
      B = -B;
  }
  d.ACC = static_cast<uint32_t>(B + ((static_cast<int64_t>(X) * Y) >> 12)) & 0x3FFFFFF;

  if (EWT)
    d.EFREG[EWA] = static_cast<int16_t>(S >> 8);
  if (TWT)
    d.TEMP[(TWA + d.MDEC_CT) & 127] = S;
  if (IWT)
    d.MEMS[IWA] = SignExtend(d.memValue, 24);

  // The access issued by the previous step completes now.
  if (d.readPending) {
    const uint32_t byte = 2 * d.address;
    const uint16_t w = byte <= kLastByte ? LoadWord(d.soundRam, byte) : 0;
    d.memValue = d.readNofl ? static_cast<uint32_t>(w) << 8 : DspFloatToInt(w);
    d.readPending = d.readNofl = 0;
  } else if (d.writePending) {
    CompleteWrite(d);
  }

  uint16_t a = static_cast<uint16_t>(d.MADRS[MASA] + NXADR);
  if (ADREB)
    a = static_cast<uint16_t>(a + SignExtend(d.ADRS, 12));
  if (!TABLE)
    a = static_cast<uint16_t>((a + d.MDEC_CT) & d.rblMask);
  d.address = (a + d.rbpBase) & 0x7FFFF;

  if (MRD) {
    d.readPending = 1;
    d.readNofl = NOFL;
  }
  if (MWT) {
    d.writePending = 1;
    d.writeValue = NOFL ? static_cast<uint16_t>(S >> 8) : DspIntToFloat(S);
  }
  if (ADRL)
    d.ADRS = static_cast<uint16_t>(SHIFT == 3 ? (S >> 12) & 0xFFF : (d.INPUTS >> 16) & 0xFFF);
}

} // namespace

uint32_t DspFloatToInt(uint16_t w) {
  const int32_t sign = (w & 0x8000) ? static_cast<int32_t>(0xC0000000u) : 0;
  const uint32_t exponent = (w >> 11) & 15;
  const uint32_t mantissa = w & 0x7FF;
  if (exponent <= 11)
    return static_cast<uint32_t>((sign ^ static_cast<int32_t>((mantissa | 0x800) << 19)) >> (exponent + 8)) & 0xFFFFFF;
  return static_cast<uint32_t>((sign ^ static_cast<int32_t>(mantissa << 19)) >> 19) & 0xFFFFFF;
}

uint16_t DspIntToFloat(int32_t value) {
  const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value) << 8);
  const uint32_t bits = (static_cast<uint32_t>((v >> 31) ^ v) << 1) | 0x80000;
  const uint32_t zeros = static_cast<uint32_t>(std::countl_zero(bits));
  const uint32_t shift = 19 - zeros + (zeros == 12 ? 1 : 0);
  return static_cast<uint16_t>(zeros << 11 | (static_cast<uint32_t>(v >> shift) & 0x87FF));
}

void Dsp::Reset() {
  uint8_t* const ram = soundRam;
  *this = Dsp{};
  soundRam = ram;
  // 24 idle steps, so that step 0 lines up with the first DSP call of Step(6).
  step = 104;
  rblMask = 0x1FFF;
  freshMask = 0xFFFF;
}

void Dsp::SetRingBuffer() {
  rbpBase = static_cast<uint32_t>(RBP) * 4096;
  rblMask = (0x2000u << RBL) - 1;
}

void Dsp::UpdateProgramLength(uint8_t written) {
  if (MPRO[written] != 0) {
    if (written >= length)
      length = static_cast<uint8_t>(written + 1);
  } else if (written + 1 == length) {
    while (length > 0 && MPRO[length - 1] == 0)
      --length;
    if (length == 0) {
      length = 1;
      return;
    }
  }
  if (length < 128)
    ++length;
}

void Chip::Effects() {
  Dsp& d = dsp;
  const uint8_t current = d.step;
  if (current >= d.length) {
    if (d.writePending)
      CompleteWrite(d);
  } else {
    RunStep(d, d.MPRO[current]);
  }
  if (current == 127) {
    d.step = 0;
    d.freshMask = 0xFFFF;
    d.bank ^= 16;
    --d.MDEC_CT;
  } else {
    d.step = static_cast<uint8_t>(current + 1);
  }
}

void Chip::SendMix(const Slot& s) {
  Dsp& d = dsp;
  const uint32_t i = d.bank | s.ISEL;
  const uint16_t bit = static_cast<uint16_t>(1u << s.ISEL);
  const bool fresh = d.freshMask & bit;
  d.freshMask &= static_cast<uint16_t>(~bit);
  if (s.IMXL != 0) {
    const int32_t v = (s.output * 16) >> (7 - s.IMXL);
    d.MIXS[i] = fresh ? v : d.MIXS[i] + v;
  } else if (fresh) {
    d.MIXS[i] = 0;
  }
}

} // namespace vantor::sound
