// The effect DSP: program upload and its decoding, one microprogram step per
// call (128 per sample) or four around a slot's sample fetches, and its
// delay memory in sound RAM. The slots' send mix into it is inline in
// slot_stages.h.

#include <algorithm>
#include <bit>
#include <cstring>

#include "sound/chip.h"
#include "sound/slot_stages.h"

namespace vantor::sound {

namespace {

int32_t SignExtend(uint32_t value, unsigned bits) {
  const unsigned shift = 32 - bits;
  return static_cast<int32_t>(value << shift) >> shift;
}

uint16_t LoadWord(const uint8_t* ram, uint32_t byte) {
  uint16_t word;
  std::memcpy(&word, ram + byte, 2);
  return std::endian::native == std::endian::big ? word : __builtin_bswap16(word);
}

// Float words of delay memory to 24-bit integers and back; inline, as the
// steps that read or write delay memory convert on every access.
[[gnu::always_inline]] inline uint32_t FloatToInt(uint16_t w) {
  const int32_t sign = (w & 0x8000) ? static_cast<int32_t>(0xC0000000u) : 0;
  const uint32_t exponent = (w >> 11) & 15;
  // Exponents 12-15 shift as 11 does, without the hidden bit; no branch, as
  // every float read of delay memory comes here.
  const uint32_t mantissa = (w & 0x7FF) | (exponent <= 11 ? 0x800 : 0);
  const uint32_t shift = std::min(exponent, 11u) + 8;
  return static_cast<uint32_t>((sign ^ static_cast<int32_t>(mantissa << 19)) >> shift) & 0xFFFFFF;
}

[[gnu::always_inline]] inline uint16_t IntToFloat(int32_t value) {
  const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value) << 8);
  const uint32_t bits = (static_cast<uint32_t>((v >> 31) ^ v) << 1) | 0x80000;
  const uint32_t zeros = static_cast<uint32_t>(std::countl_zero(bits));
  const uint32_t shift = 19 - zeros + (zeros == 12 ? 1 : 0);
  return static_cast<uint16_t>(zeros << 11 | (static_cast<uint32_t>(v >> shift) & 0x87FF));
}

// Delay memory holds 19-bit word addresses, of which only the first
// 512 KiB of bytes exist: reads beyond return a zero word, writes are dropped.
constexpr uint32_t kLastByte = 0x7FFFF;

// The registers that nearly every step reads and writes, taken out of the
// record into a local for a run of steps so that they stay in host
// registers between steps instead of going through memory. The rarely used
// ones (FRC, Y, ADRS, the value to write) stay in the
// record, which keeps the locals few enough for the host's registers.
struct DspRegs {
  int32_t inputs;
  uint32_t acc;
  uint16_t mdec;
  uint8_t readPending;
  uint8_t readNofl;
  uint8_t writePending;
  uint32_t memValue;
  uint32_t address;
};

// Each register of the record with its local copy, for `move` to copy one
// way or the other.
template <typename Move> void EachReg(Dsp& d, DspRegs& r, Move move) {
  move(d.INPUTS, r.inputs);
  move(d.ACC, r.acc);
  move(d.MDEC_CT, r.mdec);
  move(d.readPending, r.readPending);
  move(d.readNofl, r.readNofl);
  move(d.writePending, r.writePending);
  move(d.memValue, r.memValue);
  move(d.address, r.address);
}

DspRegs LoadRegs(Dsp& d) {
  DspRegs r;
  EachReg(d, r, [](const auto& field, auto& local) { local = field; });
  return r;
}

void StoreRegs(Dsp& d, DspRegs& r) {
  EachReg(d, r, [](auto& field, const auto& local) { field = local; });
}

void CompleteWrite(Dsp& d, DspRegs& r) {
  const uint32_t byte = 2 * r.address;
  if (byte <= kLastByte) {
    d.soundRam[byte] = static_cast<uint8_t>(d.writeValue >> 8);
    d.soundRam[byte + 1] = static_cast<uint8_t>(d.writeValue);
  }
  r.writePending = 0;
}

// The form of a step that fixes nothing: every field is tested as the word
// has it. The one-at-a-time schedule, the reference the grouped one is
// checked against, runs it.
constexpr unsigned kGeneric = 128;

// One step as the decoded word asks, in the form `kShape` fixes: the input
// source, the Y selection, the SHIFT mode and whether the rare flags are
// tested at all are constants in forms 0-127, so a step pays only for the
// tests its own word still leaves open. The fields are read from the step as
// they are needed: copying them all out first costs more than the step.
template <unsigned kShape> [[gnu::always_inline]] inline void RunStep(Dsp& d, DspRegs& r, const DspStep& st) {
  constexpr bool kFixed = kShape != kGeneric;
  const unsigned input = kFixed ? kShape & 3 : unsigned{st.input};
  const unsigned ysel = kFixed ? kShape >> 2 & 3 : st.YSEL;
  const unsigned shift = kFixed ? kShape >> 4 & 3 : st.SHIFT;
  const uint32_t f = st.flags;
  const auto rare = [f](uint32_t flag) { return (!kFixed || (kShape >> 6 & 1) != 0) && (f & flag) != 0; };

  int32_t inputs = r.inputs;
  switch (input) {
  case DspStep::kMems: inputs = d.MEMS[st.inputIndex]; break;
  case DspStep::kMixs:
    inputs = static_cast<int32_t>(static_cast<uint32_t>(d.MIXS[(st.inputIndex | d.bank) ^ 16]) << 4);
    break;
  case DspStep::kExts: inputs = d.EXTS[st.inputIndex] * 256; break;
  default: break;
  }
  r.inputs = inputs;

  const uint16_t mdec = r.mdec;
  const int32_t T = d.TEMP[(st.TRA + mdec) & 127];
  const int32_t X = (f & DspStep::kXSEL) ? inputs : T;

  uint32_t y;
  switch (ysel) {
  case 0: y = d.FRC & 0x1FFF; break;
  case 1: y = d.COEF[st.COEF] & 0x1FFF; break;
  case 2: y = (d.Y >> 11) & 0x1FFF; break;
  default: y = (d.Y & 0xFFFF) >> 4; break;
  }
  const int32_t Y = SignExtend(y, 13);
  if (rare(DspStep::kYRL))
    d.Y = static_cast<uint32_t>(inputs) & 0xFFFFFF;

  const uint32_t acc = r.acc;
  int32_t S = SignExtend(acc, 26);
  if (shift == 1 || shift == 2)
    S *= 2;
  if (shift < 2)
    S = std::min(std::max(S, -0x800000), 0x7FFFFF);
  else
    S = SignExtend(static_cast<uint32_t>(S), 24);

  if (rare(DspStep::kFRCL))
    d.FRC = static_cast<uint16_t>(shift == 3 ? S & 0xFFF : (S >> 11) & 0x1FFF);

  int64_t B = 0;
  if (!(f & DspStep::kZERO)) {
    B = (f & DspStep::kBSEL) ? static_cast<int64_t>(acc) : T;
    if (f & DspStep::kNEGB)
      B = -B;
  }
  r.acc = static_cast<uint32_t>(B + ((static_cast<int64_t>(X) * Y) >> 12)) & 0x3FFFFFF;

  if (f & DspStep::kEWT)
    d.EFREG[st.EWA] = static_cast<int16_t>(S >> 8);
  if (f & DspStep::kTWT)
    d.TEMP[(st.TWA + mdec) & 127] = S;
  if (f & DspStep::kIWT)
    d.MEMS[st.IWA] = SignExtend(r.memValue, 24);

  // The access issued by the previous step completes now.
  if (r.readPending) {
    const uint32_t byte = 2 * r.address;
    const uint16_t w = byte <= kLastByte ? LoadWord(d.soundRam, byte) : 0;
    r.memValue = r.readNofl ? static_cast<uint32_t>(w) << 8 : FloatToInt(w);
    r.readPending = 0;
    r.readNofl = 0;
  } else if (r.writePending) {
    CompleteWrite(d, r);
  }

  uint16_t a = static_cast<uint16_t>(d.MADRS[st.MASA] + st.NXADR);
  if (rare(DspStep::kADREB))
    a = static_cast<uint16_t>(a + SignExtend(d.ADRS, 12));
  if (!rare(DspStep::kTABLE))
    a = static_cast<uint16_t>((a + mdec) & d.rblMask);
  r.address = (a + d.rbpBase) & 0x7FFFF;

  if (f & DspStep::kMRD) {
    r.readPending = 1;
    r.readNofl = (f & DspStep::kNOFL) != 0;
  }
  if (f & DspStep::kMWT) {
    r.writePending = 1;
    d.writeValue = (f & DspStep::kNOFL) ? static_cast<uint16_t>(S >> 8) : IntToFloat(S);
  }
  if (rare(DspStep::kADRL))
    d.ADRS = static_cast<uint16_t>(shift == 3 ? (S >> 12) & 0xFFF : (inputs >> 16) & 0xFFF);
}

// The form a decoded step runs in: one of 128 (a number below 128 by its
// seven bits), each a case of the switch below.
uint8_t ShapeOf(const DspStep& st) {
  return static_cast<uint8_t>(st.input | st.YSEL << 2 | st.SHIFT << 4 | ((st.flags & DspStep::kRare) != 0 ? 64 : 0));
}

// Step `current` of the program in its own form (or in the generic one), or
// an idle step past its end that only finishes an outstanding write. The
// step counter is the caller's. One switch over the forms: each caller has a
// single place that runs steps, so that the forms are laid out once per
// caller.
template <bool kGenericForm = false>
[[gnu::always_inline]] inline void RunOrIdle(Dsp& d, DspRegs& r, const DspStep* steps, uint8_t current) {
  if (current >= d.length) {
    if (r.writePending)
      CompleteWrite(d, r);
    return;
  }
  const DspStep& st = steps[current];
  if constexpr (kGenericForm) {
    RunStep<kGeneric>(d, r, st);
  } else {
#define VANTOR_DSP_SHAPE(k)                                                                                       \
  case k: RunStep<k>(d, r, st); break;
#define VANTOR_DSP_SHAPES8(k)                                                                                     \
  VANTOR_DSP_SHAPE(k) VANTOR_DSP_SHAPE(k + 1) VANTOR_DSP_SHAPE(k + 2) VANTOR_DSP_SHAPE(k + 3)                     \
  VANTOR_DSP_SHAPE(k + 4) VANTOR_DSP_SHAPE(k + 5) VANTOR_DSP_SHAPE(k + 6) VANTOR_DSP_SHAPE(k + 7)
#define VANTOR_DSP_SHAPES32(k)                                                                                    \
  VANTOR_DSP_SHAPES8(k) VANTOR_DSP_SHAPES8(k + 8) VANTOR_DSP_SHAPES8(k + 16) VANTOR_DSP_SHAPES8(k + 24)
  switch (st.shape) {
    VANTOR_DSP_SHAPES32(0)
    VANTOR_DSP_SHAPES32(32)
    VANTOR_DSP_SHAPES32(64)
    VANTOR_DSP_SHAPES32(96)
  default: __builtin_unreachable();
  }
  }
#undef VANTOR_DSP_SHAPES32
#undef VANTOR_DSP_SHAPES8
#undef VANTOR_DSP_SHAPE
}

// After step 127: the next sample's first step, MIXS bank and ring buffer
// position.
void TurnSample(Dsp& d, DspRegs& r) {
  d.step = 0;
  d.freshMask = 0xFFFF;
  d.bank ^= 16;
  --r.mdec;
}

} // namespace

DspStep DecodeDspStep(uint64_t i) {
  DspStep s;
  auto bit = [i](unsigned at, DspStep::Flag flag) { return (i >> at & 1) ? static_cast<uint32_t>(flag) : 0u; };
  s.flags = bit(55, DspStep::kTWT) | bit(47, DspStep::kXSEL) | bit(37, DspStep::kIWT) | bit(31, DspStep::kTABLE) |
            bit(30, DspStep::kMWT) | bit(29, DspStep::kMRD) | bit(28, DspStep::kEWT) | bit(23, DspStep::kADRL) |
            bit(22, DspStep::kFRCL) | bit(19, DspStep::kYRL) | bit(18, DspStep::kNEGB) | bit(17, DspStep::kZERO) |
            bit(16, DspStep::kBSEL) | bit(8, DspStep::kNOFL) | bit(1, DspStep::kADREB);
  const uint32_t IRA = i >> 38 & 0x3F;
  s.input = IRA < 32 ? DspStep::kMems : IRA < 48 ? DspStep::kMixs : IRA < 50 ? DspStep::kExts : DspStep::kKeep;
  s.inputIndex = static_cast<uint8_t>(IRA < 32 ? IRA : IRA < 48 ? IRA & 15 : IRA & 1);
  s.TRA = i >> 56 & 0x7F;
  s.TWA = i >> 48 & 0x7F;
  s.IWA = i >> 32 & 0x1F;
  s.EWA = i >> 24 & 15;
  s.COEF = i >> 9 & 0x3F;
  s.MASA = i >> 2 & 0x1F;
  s.SHIFT = i >> 20 & 3;
  s.YSEL = i >> 45 & 3;
  s.NXADR = i & 1;
  s.shape = ShapeOf(s);
  return s;
}

uint32_t DspFloatToInt(uint16_t w) { return FloatToInt(w); }

uint16_t DspIntToFloat(int32_t value) { return IntToFloat(value); }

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

void Chip::EffectStep() {
  Dsp& d = dsp;
  DspRegs r = LoadRegs(d);
  const uint8_t current = d.step;
  if (oneAtATime)
    RunOrIdle<true>(d, r, dspSteps.data(), current);
  else
    RunOrIdle(d, r, dspSteps.data(), current);
  if (current == 127)
    TurnSample(d, r);
  else
    d.step = static_cast<uint8_t>(current + 1);
  StoreRegs(d, r);
}

void Chip::EffectsAround(Slot& s) {
  Dsp& d = dsp;
  const uint8_t first = d.step;
  const DspStep* const steps = dspSteps.data();
  DspRegs r = LoadRegs(d);
  // A loop, not four calls in a row, so that the step forms are laid out
  // once: the slot's two fetches keep their places after steps 0 and 2.
#pragma GCC unroll 1
  for (uint32_t n = 0; n < 4; ++n) {
    RunOrIdle(d, r, steps, static_cast<uint8_t>(first + n));
    if (n == 0)
      FetchFirst(s);
    else if (n == 2)
      Fetch(s);
  }
  if (first == 124)
    TurnSample(d, r);
  else
    d.step = static_cast<uint8_t>(first + 4);
  StoreRegs(d, r);
}

void Chip::DecodeDspProgram() {
  for (uint32_t k = 0; k < 128; ++k)
    dspSteps[k] = DecodeDspStep(dsp.MPRO[k]);
}

} // namespace vantor::sound
