// The slots: register decoding and the pipeline stages 0-3 (pitch, sample
// position, sample fetch, interpolation with the envelope and the LFO).

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sound/chip.h"

namespace vantor::sound {

namespace {

constexpr uint8_t kPatterns[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}};
constexpr uint8_t kFast[4][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {2, 1, 2, 1, 2, 1, 2, 1}, {1, 2, 2, 2, 1, 2, 2, 2}};

constexpr std::array<EnvelopeRate, 64> BuildRates() {
  std::array<EnvelopeRate, 64> rates{};
  for (uint32_t i = 0; i < 64; ++i) {
    EnvelopeRate& e = rates[i];
    e.shift = i < 44 ? 12 - i / 4 : 1;
    e.mask = (1u << e.shift) - 1;
    for (uint32_t n = 0; n < 8; ++n) {
      if (i < 2)
        e.increments[n] = 0;
      else if (i < 48)
        e.increments[n] = kPatterns[i % 4][n];
      else if (i < 60)
        e.increments[n] = static_cast<uint8_t>(kFast[i % 4][n] << ((i - 48) / 4));
      else
        e.increments[n] = 8;
    }
  }
  return rates;
}

// Key rate scaling as the envelope applies it: a negative sum counts as 0.
inline uint32_t ScaledRate(const Slot& s) {
  if (s.KRS == 15)
    return s.egRate;
  return s.egRate + static_cast<uint32_t>(std::clamp(s.KRS + s.OCT, 0, 15));
}

// The interpolation fraction runs backwards while the slot plays in reverse.
inline uint32_t Fraction(const Slot& s) { return (s.reverse ? ~s.phase : s.phase) >> 8; }

// A 17-bit signed sample offset from SA.
inline int32_t SampleOffset(const Slot& s, uint16_t base) {
  const uint32_t carry = ((Fraction(s) & 63) + ((static_cast<uint32_t>(s.modulation) * 2) & 0x3E)) >> 6;
  const uint32_t offset = (base + static_cast<uint32_t>(s.modulation >> 5) + carry) & s.offsetMask;
  return static_cast<int32_t>(offset << 15) >> 15;
}

inline int16_t ReadSample(const uint8_t* ram, const Slot& s, int32_t offset) {
  uint16_t raw;
  if (s.PCM8B) {
    const int8_t byte = static_cast<int8_t>(ram[(s.SA + static_cast<uint32_t>(offset)) & 0x7FFFF]);
    raw = static_cast<uint16_t>(byte * 256);
  } else {
    const uint32_t a = ((s.SA & ~1u) + 2 * static_cast<uint32_t>(offset)) & 0x7FFFF;
    raw = static_cast<uint16_t>(ram[a] << 8 | ram[a + 1]);
  }
  return static_cast<int16_t>(raw ^ s.xorValue);
}

uint64_t g_keyOnLogCount = 0;
constexpr uint64_t kKeyOnLogLimit = 500;

} // namespace

const std::array<EnvelopeRate, 64> kRates = BuildRates();

void Slot::Reset() {
  const uint32_t keptIndex = index;
  const uint16_t keptOut = egOut;
  *this = Slot{};
  index = keptIndex;
  egOut = keptOut;
  frequency = 1024;
  offsetMask = ~0u;
  lfoInterval = kLfoStepIntervals[0];
  egState = kRelease;
  egLevel = 1023;
}

void Slot::CheckAttackBug() {
  if (KRS == 15) {
    attackBug = 0;
    return;
  }
  // A negative KRS + OCT wraps as a byte and so counts as 15.
  const uint8_t k = std::min<uint8_t>(static_cast<uint8_t>(KRS + OCT), 15);
  attackBug = k + AR > 31;
}

void Slot::UpdateMask() {
  offsetMask = ~0u;
  if (!maskEnable)
    return;
  for (uint32_t bit = 7; bit <= 10; ++bit) {
    if (LEA & (1u << bit)) {
      offsetMask = (1u << bit) - 1;
      return;
    }
  }
}

void Slot::Written(uint32_t word, bool lowWritten, bool highWritten) {
  const uint16_t w = words[word];
  switch (word) {
  case 0:
    SA = (SA & 0xFFFF) | (w & 0xFu) << 16;
    PCM8B = w >> 4 & 1;
    LPCTL = w >> 5 & 3;
    SSCTL = w >> 7 & 3;
    if (highWritten) {
      KYONB = w >> 11 & 1;
      xorValue = kSampleXOR[w >> 9 & 3];
    }
    break;
  case 1: SA = (SA & 0xF0000) | w; break;
  case 2: LSA = w; break;
  case 3:
    LEA = w;
    UpdateMask();
    break;
  case 4:
    AR = w & 31;
    EGHOLD = w >> 5 & 1;
    D1R = w >> 6 & 31;
    D2R = w >> 11 & 31;
    if (lowWritten) {
      CheckAttackBug();
      if (egState == kAttack) {
        egRate = AR;
        break;
      }
    }
    if (egState == kDecay1)
      egRate = D1R;
    else if (egState == kDecay2 && highWritten)
      egRate = D2R;
    break;
  case 5:
    RR = w & 31;
    DL = w >> 5 & 31;
    KRS = w >> 10 & 15;
    LPSLNK = w >> 14 & 1;
    envBypass = w >> 15;
    if (lowWritten && egState == kRelease)
      egRate = RR;
    if (highWritten)
      CheckAttackBug();
    break;
  case 6:
    TL = w & 0xFF;
    SDIR = w >> 8 & 1;
    STWINH = w >> 9 & 1;
    break;
  case 7:
    MDYSL = w & 63;
    MDXSL = w >> 6 & 63;
    MDL = w >> 12;
    break;
  case 8:
    frequency = (w & 0x7FF) ^ 0x400;
    OCT = static_cast<int8_t>(((w >> 11 & 15) ^ 8) - 8);
    maskEnable = w >> 15;
    if (highWritten) {
      UpdateMask();
      CheckAttackBug();
    }
    break;
  case 9:
    ALFOS = w & 7;
    ALFOWS = w >> 3 & 3;
    PLFOS = w >> 5 & 7;
    PLFOWS = w >> 8 & 3;
    LFOF = w >> 10 & 31;
    LFORE = w >> 15;
    lfoInterval = kLfoStepIntervals[LFOF];
    break;
  case 10:
    IMXL = w & 7;
    ISEL = w >> 3 & 15;
    break;
  case 11:
    EFPAN = w & 31;
    EFSDL = w >> 5 & 7;
    DIPAN = w >> 8 & 31;
    DISDL = w >> 13;
    break;
  default: break;
  }
}

uint16_t Slot::Read(uint32_t word) const { return word < 12 ? words[word] & kKept[word] : 0; }

bool Chip::Trigger(Slot& s) {
  // Only a released slot is keyed on, and only a sounding one is released.
  if ((s.KYONB != 0) == (s.egState != kRelease))
    return false;
  if (!s.KYONB) {
    s.egState = kRelease;
    s.egRate = s.RR;
    return true;
  }
  s.playing = 1;
  s.egState = kAttack;
  s.egRate = s.AR;
  s.CheckAttackBug();
  s.egLevel = s.egOut = s.attackBug ? 0 : 640;
  s.position = s.phase = s.accumulator = 0;
  s.modulation = 0;
  s.reverse = s.loopReached = 0;
  s.sampleA = s.sampleB = s.output = 0;
  if (switches.scspLog.set && g_keyOnLogCount < kKeyOnLogLimit) {
    ++g_keyOnLogCount;
    std::fprintf(stderr,
                 "scsp: key on #%llu sample %llu voice %u start %05X level %03X pitch %u octave %u src %u "
                 "loop %u pcm8 %d\n",
                 static_cast<unsigned long long>(g_keyOnLogCount), static_cast<unsigned long long>(sampleCount),
                 s.index, s.SA, s.TL, s.frequency, static_cast<unsigned>(s.OCT & 15), s.SSCTL, s.LPCTL, s.PCM8B);
  }
  return true;
}

void Chip::Pitch(Slot& s) {
  noise = (((noise ^ (noise >> 5)) << 16) & 0x10000) | (noise >> 1);
  // Key-on requests of all 32 slots take effect together, from slot 0 on.
  if (s.index == 0) {
    keyOnExecuting = keyOnPending;
    keyOnPending = 0;
  }
  if (keyOnExecuting)
    Trigger(s);

  int32_t f = 0;
  if (s.PLFOS != 0) {
    const uint32_t p = s.lfoPosition;
    int32_t w = 0;
    switch (s.PLFOWS) {
    case 0: w = static_cast<int8_t>(p & 0xFE); break;
    case 1: w = p < 128 ? 126 : -128; break;
    case 2: {
      const int32_t l = static_cast<int32_t>((p + 64) & 255);
      w = l < 128 ? 2 * l - 128 : 382 - 2 * l;
      break;
    }
    default: w = static_cast<int32_t>(noise & 0xFE) - 128; break;
    }
    f = ((w >> (7 - s.PLFOS)) * (s.frequency >> 4)) >> 6;
  }

  if (++s.lfoCounter >= s.lfoInterval) {
    ++s.lfoPosition;
    s.lfoCounter = 0;
  }
  if (s.LFORE)
    s.lfoPosition = 0;

  if (s.playing) {
    s.phase = s.accumulator;
    const int32_t step = ((static_cast<int32_t>(s.frequency) + f) << (s.OCT + 8)) >> 4;
    s.accumulator = static_cast<uint32_t>(step) + (s.accumulator & 0x3FFF);
  } else {
    s.phase = 0;
  }
}

void Chip::Advance(Slot& s) {
  if (s.SSCTL == 0 && !s.playing)
    return;
  s.position += s.phase >> 14;
  if (!s.loopReached) {
    if (s.LSA < static_cast<uint16_t>(s.position + 1)) {
      s.loopReached = 1;
      if (s.LPCTL == 2) {
        s.reverse = 1;
        s.position -= s.LSA + s.LEA;
      }
    }
    return;
  }
  const uint16_t cur = s.reverse ? static_cast<uint16_t>(-s.position) : static_cast<uint16_t>(s.position + 1);
  const uint16_t bound = s.reverse && s.LPCTL >= 2 ? s.LSA : s.LEA;
  if ((bound < cur) == (s.reverse != 0))
    return;
  switch (s.LPCTL) {
  case 0: s.playing = s.reverse = s.loopReached = 0; break;
  case 1:
    if (s.reverse)
      s.position += s.LEA - s.LSA;
    else
      s.position -= s.LEA - s.LSA;
    break;
  case 2: s.position += s.LSA - s.LEA; break;
  default:
    s.reverse ^= 1;
    if (s.reverse)
      s.position -= 2u * s.LEA;
    else
      s.position += 2u * s.LSA;
    break;
  }
}

void Chip::ReadModulation(Slot& s, bool y) {
  if (s.MDL <= 4)
    return;
  if (y)
    s.modY = static_cast<int16_t>(stack[(stackPosition + s.MDYSL - 1) & 63]);
  else
    s.modX = static_cast<int16_t>(stack[(stackPosition + s.MDXSL - 1) & 63]);
}

void Chip::FetchFirst(Slot& s) {
  if (s.SSCTL != 0 || !s.playing)
    return;
  if (s.MDL <= 5) {
    s.modulation = 0;
  } else {
    const uint32_t sum = (static_cast<uint32_t>(s.modX + s.modY) << 5) & 0x07FFFFC0;
    s.modulation = static_cast<int16_t>(sum >> (16 - s.MDL));
  }
  const uint16_t base = static_cast<uint16_t>(s.reverse ? ~s.position : s.position);
  s.sampleA = ReadSample(soundRam, s, SampleOffset(s, base));
}

// The noise of the other sources is the register as this call's stage 0 left it.
void Chip::Fetch(Slot& s) {
  switch (s.SSCTL) {
  case 0:
    if (s.playing) {
      const uint16_t base = static_cast<uint16_t>(s.reverse ? -s.position : s.position + 1);
      s.sampleB = ReadSample(soundRam, s, SampleOffset(s, base));
    }
    break;
  case 1: s.sampleA = static_cast<int16_t>(((noise & 0xFF) << 8) ^ s.xorValue); break;
  default: s.sampleA = static_cast<int16_t>(s.xorValue); break;
  }
}

void Chip::Envelope(Slot& s) {
  if (s.SSCTL == 0 && interpolation) {
    const int32_t fraction = static_cast<int32_t>((Fraction(s) + 2 * static_cast<uint32_t>(s.modulation)) & 63);
    s.output = static_cast<int16_t>(s.sampleA + ((fraction * (s.sampleB - s.sampleA)) >> 6));
  } else {
    s.output = s.sampleA;
  }

  s.alfo = 0;
  if (s.ALFOS != 0) {
    const uint32_t p = s.lfoPosition;
    const uint32_t shift = 7u - s.ALFOS;
    switch (s.ALFOWS) {
    case 0: s.alfo = static_cast<uint8_t>((p & 0xFE) >> shift); break;
    case 1: s.alfo = static_cast<uint8_t>(p < 128 ? 0 : 0xFEu >> shift); break;
    case 2: s.alfo = static_cast<uint8_t>(((p < 128 ? p : 255 - p) * 2) >> shift); break;
    default: s.alfo = static_cast<uint8_t>((noise & 0xFE) >> shift); break;
    }
  }

  const EnvelopeRate& e = kRates[std::min<uint32_t>(63, 2 * ScaledRate(s))];
  const uint32_t c = static_cast<uint32_t>(sampleCount + 1);
  const uint32_t inc = (c & e.mask) == 0 ? e.increments[(c >> e.shift) & 7] : 0;

  const uint16_t previousOut = s.egOut;
  if (s.envBypass || (s.egState == kAttack && s.EGHOLD))
    s.egOut = 0;
  else
    s.egOut = s.egLevel;

  const uint8_t rate = s.egRate;
  switch (s.egState) {
  case kAttack: {
    bool applied = false;
    if (!s.attackBug && s.egLevel != 0 && rate != 0 && inc != 0) {
      // Falls by a fraction of the level, and by at least 1.
      s.egLevel = static_cast<uint16_t>(s.egLevel + ((~static_cast<int32_t>(s.egLevel) * static_cast<int32_t>(inc)) >> 4));
      applied = true;
    }
    const bool done = s.LPSLNK ? s.loopReached != 0 : (!applied && s.egLevel == 0);
    if (done) {
      s.egState = kDecay1;
      s.egRate = s.D1R;
    }
    break;
  }
  case kDecay1:
    if ((s.egLevel >> 5) == s.DL) {
      s.egState = kDecay2;
      s.egRate = s.D2R;
    }
    [[fallthrough]];
  default:
    if (rate != 0)
      s.egLevel = static_cast<uint16_t>(std::min<uint32_t>(1023, s.egLevel + inc));
    break;
  }

  if (previousOut > 959 && !s.envBypass)
    s.playing = s.reverse = s.loopReached = 0;
}

} // namespace vantor::sound
