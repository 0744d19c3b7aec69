#pragma once
// The slot pipeline stages: 0-3 (pitch, sample position, sample fetch,
// interpolation with the envelope and the LFO), 4 and 5 (level and
// attenuation), and of stage 6 the DSP send and the mixer; inline: the step schedule
// runs them 1,411,200 times per second of machine time.

#include <algorithm>
#include <cstdint>

#include "sound/chip.h"

namespace vantor::sound {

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

inline void Chip::Pitch(Slot& s) {
  noise = (((noise ^ (noise >> 5)) << 16) & 0x10000) | (noise >> 1);
  // Key-on requests of all 32 slots take effect together, from slot 0 on.
  if (s.index == 0) {
    keyOnExecuting = keyOnPending;
    keyOnPending = 0;
  }
  if (keyOnExecuting)
    Trigger(s);

  // The pitch LFO only bends a playing slot's step.
  int32_t f = 0;
  if (s.PLFOS != 0 && s.playing) {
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

inline void Chip::Advance(Slot& s) {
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

inline void Chip::ReadModulation(Slot& s, bool y) {
  if (s.MDL <= 4)
    return;
  if (y)
    s.modY = static_cast<int16_t>(stack[(stackPosition + s.MDYSL - 1) & 63]);
  else
    s.modX = static_cast<int16_t>(stack[(stackPosition + s.MDXSL - 1) & 63]);
}

inline void Chip::FetchFirst(Slot& s) {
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
inline void Chip::Fetch(Slot& s) {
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

// Stage 3's sample: the two fetched samples interpolated, or the noise or
// constant source as it is.
inline int16_t Chip::Interpolated(const Slot& s) const {
  if (s.SSCTL != 0 || !interpolation)
    return s.sampleA;
  const int32_t fraction = static_cast<int32_t>((Fraction(s) + 2 * static_cast<uint32_t>(s.modulation)) & 63);
  return static_cast<int16_t>(s.sampleA + ((fraction * (s.sampleB - s.sampleA)) >> 6));
}

[[gnu::always_inline]] inline void Chip::Envelope(Slot& s) {
  s.output = Interpolated(s);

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

  // A released slot at the silent level stays there whatever the rate: only
  // its output follows the level, and the check below. (The one-at-a-time
  // reference takes the whole way.)
  if (s.egState == kRelease && s.egLevel == 1023 && !s.envBypass && !oneAtATime) {
    const uint16_t previousOut = s.egOut;
    s.egOut = 1023;
    if (previousOut > 959)
      s.playing = s.reverse = s.loopReached = 0;
    return;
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

// Stage 6b: the slot's send into the DSP's MIXS bank being filled.
inline void Chip::SendMix(const Slot& s) {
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

// Stages 4 and 5, and the mixer of stage 6.
[[gnu::always_inline]] inline void Chip::Level(Slot& s) {
  if (s.SSCTL != 0 || s.playing)
    s.totalLevel = std::min<int32_t>(1023, s.egOut + s.alfo + 4 * s.TL);
}

[[gnu::always_inline]] inline void Chip::Attenuate(Slot& s) {
  if (s.SSCTL == 0 && !s.playing) {
    s.output = s.egOut <= 959 ? static_cast<int16_t>(s.xorValue) : 0;
    return;
  }
  if (!s.SDIR) {
    const int32_t level = s.totalLevel;
    s.output = static_cast<int16_t>((s.output * (127 - (level & 63))) >> (7 + (level >> 6)));
  }
}

[[gnu::always_inline]] inline void Chip::Mix(int sample, uint8_t level, uint8_t pan) {
  // A silent sample adds nothing to either side.
  if (level == 0 || sample == 0)
    return;
  int32_t v = (sample * 16384) >> (7 - level);
  int32_t a = 0;
  if ((pan & 15) != 15) {
    a = v >> ((pan & 15) >> 1);
    if (pan & 1)
      a -= a >> 2;
  }
  a >>= 14;
  v >>= 14;
  if (pan & 16) {
    mixLeft += v;
    mixRight += a;
  } else {
    mixLeft += a;
    mixRight += v;
  }
}

} // namespace vantor::sound
