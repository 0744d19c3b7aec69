// The slots: register decoding, the envelope rate table and the key-on and
// key-off of stage 0. The stages themselves are inline in slot_stages.h.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "sound/chip.h"

namespace vantor::sound {

namespace {

// Row sums are 4, 5, 6 and 7 in eight steps, and those of kFast 8, 10, 12 and 14, so the fast rows
// carry on where these end.
constexpr uint8_t kPatterns[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}};
constexpr uint8_t kFast[4][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {2, 1, 2, 1, 2, 1, 2, 1}, {1, 2, 2, 2, 1, 2, 2, 2}};

// Four neighbouring rates share a shift and differ by pattern row. Rate 43 gets shift 2 and mask
// 3; from 44 the shift stays at 1, so from 48 speed comes from larger increments instead. Rate 57
// takes row 1 of kFast shifted left by 2: 4, 4, 4, 8, repeated.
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

uint64_t g_keyOnLogCount = 0;
constexpr uint64_t kKeyOnLogLimit = 500;

} // namespace

const std::array<EnvelopeRate, 64> kRates = BuildRates();

// Only index and egOut outlive the reset. The values set after it match zeroed registers: a zero
// word 8 also decodes to frequency 1024.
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
  // With KRS 10 and OCT -2, k is 8, so AR 24 sets the flag and AR 23 does not. As k stops at 15,
  // an AR of 16 or less never sets it.
  attackBug = k + AR > 31;
}

// The lowest set bit among bits 7 to 10 of LEA decides: LEA 0x300 gives 0xFF. With none set, the
// mask stays all ones.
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

// Expects words[word] to hold the new value already. The two flags tell which bytes were written,
// so that side effects follow only from a write to the byte holding their field.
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
    // D1R straddles both bytes, so either write refreshes the rate; D2R lies wholly in the high
    // byte.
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
    // Sign-extends four bits: 15 becomes -1, 8 becomes -8 and 7 stays 7.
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
  // Key-off changes just state and rate; level and position carry on from where they were.
  if (!s.KYONB) {
    s.egState = kRelease;
    s.egRate = s.RR;
    return true;
  }
  s.playing = 1;
  s.egState = kAttack;
  s.egRate = s.AR;
  // Must come before the next line, which picks the starting level by attackBug.
  s.CheckAttackBug();
  s.egLevel = s.egOut = s.attackBug ? 0 : 640;
  s.position = s.phase = s.accumulator = 0;
  s.modulation = 0;
  s.reverse = s.loopReached = 0;
  s.sampleA = s.sampleB = s.output = 0;
  // The count is shared by all chips in the process, and logging stops after 500 key-ons.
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

} // namespace vantor::sound
